/*
 * Builds the securities of a fresh market from word tables and arithmetic, with no random source.
 * listedSecurities() first copies the named securities, then generates codes in blocks and has a
 * Lister make up the names and prices. A price depends only on the code number, its range and the
 * tick, but a name depends on how many were made before it, so adding, removing or reordering
 * blocks can rename the securities after them.
 */
#include "SecurityCatalog.h"

#include <array>

namespace morlix::server {

namespace {

// A word of a listed name with the initials of its characters.
struct Word
{
    const char* text;
    const char* initials;
};

// Words chosen so that every character has one common reading.
constexpr std::array<Word, 40> kPlaces{{
    {"华东", "HD"}, {"中远", "ZY"}, {"东方", "DF"}, {"金山", "JS"}, {"海通", "HT"}, {"宏达", "HD"},
    {"天成", "TC"}, {"新华", "XH"}, {"国泰", "GT"}, {"瑞丰", "RF"}, {"鹏程", "PC"}, {"兴业", "XY"},
    {"南方", "NF"}, {"北辰", "BC"}, {"江南", "JN"}, {"安信", "AX"}, {"泰山", "TS"}, {"华夏", "HX"},
    {"鼎新", "DX"}, {"恒通", "HT"}, {"正泰", "ZT"}, {"远洋", "YY"}, {"永安", "YA"}, {"光明", "GM"},
    {"明珠", "MZ"}, {"龙腾", "LT"}, {"嘉华", "JH"}, {"三友", "SY"}, {"大众", "DZ"}, {"春晖", "CH"},
    {"汇丰", "HF"}, {"星河", "XH"}, {"云海", "YH"}, {"凯旋", "KX"}, {"锦江", "JJ"}, {"宝丰", "BF"},
    {"荣华", "RH"}, {"金桥", "JQ"}, {"飞龙", "FL"}, {"福星", "FX"},
}};

constexpr std::array<Word, 30> kTrades{{
    {"科技", "KJ"}, {"股份", "GF"}, {"实业", "SY"}, {"电子", "DZ"}, {"药业", "YY"}, {"能源", "NY"},
    {"地产", "DC"}, {"电气", "DQ"}, {"化工", "HG"}, {"钢铁", "GT"}, {"物流", "WL"}, {"传媒", "CM"},
    {"食品", "SP"}, {"证券", "ZQ"}, {"机械", "JX"}, {"材料", "CL"}, {"环保", "HB"}, {"汽车", "QC"},
    {"农业", "NY"}, {"医疗", "YL"}, {"通信", "TX"}, {"软件", "RJ"}, {"矿业", "KY"}, {"纺织", "FZ"},
    {"建设", "JS"}, {"电力", "DL"}, {"水务", "SW"}, {"航空", "HK"}, {"控股", "KG"}, {"信息", "XX"},
}};

// Names listed as they are, with their initials.
struct NamedSecurity
{
    const char* code;
    const char* name;
    const char* initials;
    // In mils; rounded down to the kind's tick when listed.
    Mils prevClose;
};

// The size must match the rows: with fewer rows the remaining entries would hold null pointers.
constexpr std::array<NamedSecurity, 33> kNamed{{
    {"600000", "浦发银行", "PFYH", 10'500},
    {"600036", "招商银行", "ZSYH", 32'180},
    {"600519", "贵州茅台", "GZMT", 988'000},
    {"601318", "中国平安", "ZGPA", 45'600},
    {"000001", "平安银行", "PAYH", 11'230},
    {"000002", "万科A", "WKA", 8'760},
    {"000858", "五粮液", "WLY", 142'300},
    {"300750", "宁德时代", "NDSD", 186'500},
    // Exchange-traded funds.
    {"510050", "五十ETF", "WSETF", 2'456},
    {"510180", "治理ETF", "ZLETF", 3'012},
    {"510300", "沪深ETF", "HSETF", 3'688},
    {"510500", "中证ETF", "ZZETF", 5'730},
    {"510880", "红利ETF", "HLETF", 2'915},
    {"159901", "深证ETF", "SZETF", 3'104},
    {"159902", "中小ETF", "ZXETF", 2'560},
    {"159915", "创业ETF", "CYETF", 1'872},
    {"159919", "三百ETF", "SBETF", 3'746},
    {"159920", "恒指ETF", "HZETF", 1'138},
    // Closed-end funds.
    {"500001", "基金金泰", "JJJT", 1'120},
    {"500002", "基金泰和", "JJTH", 1'350},
    {"500003", "基金安信", "JJAX", 1'480},
    {"500005", "基金汉兴", "JJHX", 1'060},
    {"500006", "基金裕阳", "JJYY", 980},
    {"184688", "基金开元", "JJKY", 1'210},
    {"184689", "基金普惠", "JJPH", 950},
    {"184690", "基金同益", "JJTY", 1'030},
    {"184691", "基金景宏", "JJJH", 1'170},
    {"184692", "基金裕隆", "JJYL", 1'290},
    // Shenzhen indices.
    {"399001", "深证成指", "SZCZ", 10'532'180},
    {"399005", "中小板指", "ZXBZ", 6'845'330},
    {"399006", "创业板指", "CYBZ", 2'134'560},
    {"399106", "深证综指", "SZZZ", 1'987'420},
    {"399300", "沪深300", "HS300", 3'865'710},
}};

// A price between low and high cents that depends only on the key, so that a fresh market always
// opens the same way.
Mils spreadPrice(quint32 key, Mils lowCents, Mils highCents, Mils tick)
{
    // Unsigned 32-bit arithmetic wraps the same way on every platform, which keeps the prices
    // fixed.
    quint32 h = key * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // Cents to mils. High must lie above low, as an equal pair would make the remainder below
    // divide by 0. For 300 to 6000 cents the span is 57000, so prices run from 3000 to 59999
    // before rounding down to the tick.
    const Mils span = (highCents - lowCents) * 10;
    const Mils mils = lowCents * 10 + static_cast<Mils>(h % static_cast<quint32>(span));
    return mils - mils % tick;
}

QByteArray codeText(int number)
{
    // Pads with zeros on the left: 26 becomes "000026".
    return QByteArray::number(number).rightJustified(6, '0');
}

// Collects the list. Company names and place names advance on separate counters, so using one does
// not shift the other.
class Lister
{
public:
    void addNamed(const NamedSecurity& s)
    {
        const Mils tick = tickOf(kindLetterOfCode(s.code));
        m_list.append({QByteArray(s.code), QString::fromUtf8(s.name), QByteArray(s.initials),
                       s.prevClose - s.prevClose % tick, false});
    }

    void addSuspended(const NamedSecurity& s)
    {
        addNamed(s);
        m_list.back().suspended = true;
    }

    // The next generated company name.
    void nextCompany()
    {
        const int i = m_nextName++;
        const Word& place = kPlaces[i % kPlaces.size()];
        // Each round of forty places shifts the trade word by one: number 0 pairs place 0 with
        // trade 0, number 40 pairs place 0 with trade 1. A pair comes back only after 1200 names.
        const Word& trade = kTrades[(i / kPlaces.size() + i % kPlaces.size()) % kTrades.size()];
        m_name = QString::fromUtf8(place.text) + QString::fromUtf8(trade.text);
        m_initials = QByteArray(place.initials) + trade.initials;
    }

    void addCompany(int number, const QString& prefix, const QByteArray& prefixInitials, Mils lowCents,
                    Mils highCents, char kind)
    {
        // Sets m_name and m_initials, which the next line reads.
        nextCompany();
        add(number, prefix + m_name, prefixInitials + m_initials, lowCents, highCents, kind);
    }

    void addPlace(int number, const QString& prefix, const QByteArray& prefixInitials, const QString& suffix,
                  const QByteArray& suffixInitials, Mils lowCents, Mils highCents, char kind)
    {
        // Starts over after forty names. The catalog takes 43, so the last three warrants reuse
        // the first three places and differ by their suffix.
        const Word& place = kPlaces[m_nextPlace++ % kPlaces.size()];
        add(number, prefix + QString::fromUtf8(place.text) + suffix,
            prefixInitials + place.initials + suffixInitials, lowCents, highCents, kind);
    }

    // Hands the list over and leaves the lister spent, so it is called once, at the end.
    QList<ListedSecurity> take() { return std::move(m_list); }

private:
    // The kind only picks the tick; it is not stored in the entry.
    void add(int number, const QString& name, const QByteArray& initials, Mils lowCents, Mils highCents,
             char kind)
    {
        const QByteArray code = codeText(number);
        m_list.append({code, name, initials,
                       spreadPrice(static_cast<quint32>(number), lowCents, highCents, tickOf(kind)), false});
    }

    QList<ListedSecurity> m_list;
    QString m_name;
    QByteArray m_initials;
    int m_nextName = 0;
    int m_nextPlace = 0;
};

} // namespace

QList<ListedSecurity> listedSecurities()
{
    Lister lister;
    for (const NamedSecurity& s : kNamed)
        lister.addNamed(s);

    const QString st = QStringLiteral("ST");
    // Starred names get the initials "ST" as well, without the star.
    const QString starSt = QStringLiteral("*ST");
    // Shanghai A shares; a few are under special treatment and one is newly listed.
    for (int i = 1; i <= 100; ++i) {
        // Steps of 17 run from 600017 to 601700 and miss the named codes and 600999 below, so no
        // code is listed twice.
        const int number = 600000 + i * 17;
        // Picks i = 7, 32, 57 and 82, the first being 600119; the other remainder also picks four.
        if (i % 25 == 7)
            lister.addPlace(number, st, "ST", {}, {}, 150, 600, 'A');
        else if (i % 25 == 19)
            lister.addPlace(number, starSt, "ST", {}, {}, 100, 400, 'A');
        else
            lister.addCompany(number, {}, {}, 300, 6000, 'A');
    }
    lister.addPlace(603999, QStringLiteral("N"), "N", {}, {}, 500, 2000, 'A');
    lister.addSuspended({"600999", "*ST宏图", "STHT", 2'360});
    // Shenzhen A shares.
    for (int i = 1; i <= 100; ++i) {
        // Runs from 000026 to 002303, again clear of the named codes.
        const int number = 3 + i * 23;
        if (i % 30 == 11)
            lister.addPlace(number, st, "ST", {}, {}, 150, 600, 'A');
        else if (i % 30 == 23)
            lister.addPlace(number, starSt, "ST", {}, {}, 100, 400, 'A');
        else
            lister.addCompany(number, {}, {}, 300, 6000, 'A');
    }
    // Growth board.
    for (int i = 1; i <= 40; ++i)
        lister.addCompany(300000 + i * 7, {}, {}, 800, 9000, 'C');
    // B shares: Shanghai in US dollars, Shenzhen in Hong Kong dollars.
    const QString bShare = QStringLiteral("B股");
    // The price ranges are in cents of each board's own currency.
    for (int i = 1; i <= 8; ++i)
        lister.addPlace(900900 + i * 3, {}, {}, bShare, "BG", 30, 400, 'B');
    for (int i = 1; i <= 8; ++i)
        lister.addPlace(200010 + i * 11, {}, {}, bShare, "BG", 150, 1500, 'B');
    // Warrants: three-decimal prices, no daily limit.
    const QString call = QStringLiteral("认购");
    const QString put = QStringLiteral("认沽");
    // Odd steps are calls and even ones puts, three of each per exchange.
    for (int i = 1; i <= 6; ++i)
        lister.addPlace(580000 + i * 3, {}, {}, i % 2 ? call : put, "RG", 10, 300, 'Z');
    // These numbers have five digits and rely on the padding: the first code is 030005.
    for (int i = 1; i <= 6; ++i)
        lister.addPlace(30000 + i * 5, {}, {}, i % 2 ? call : put, "RG", 10, 300, 'Z');
    return lister.take();
}

} // namespace morlix::server
