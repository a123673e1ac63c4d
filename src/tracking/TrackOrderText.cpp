/*
 * Turns an order record into the mini-HTML of a grid row or of an alert. Both builders take server
 * texts through ShownTextCache, which decodes and escapes them before any markup is put around
 * them. A filled status picks red in both, and in the alert also the deal's time and price.
 */
#include "tracking/TrackOrderText.h"

#include "common/GbkCodec.h"
#include "protocol/DefineUnit.h"

#include <QStringBuilder>

#include <algorithm>

namespace morlix {

namespace {

constexpr quint8 FilledStatus = 1;

bool isAscii(QByteArrayView text)
{
    // Where char is signed, bytes from 0x80 up are negative and would pass the comparison without
    // the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uchar>(c) < 0x80; });
}

QString escaped(QByteArrayView serverText)
{
    // Ids and codes are ASCII, which GBK leaves as it is; only names need the codec.
    return (isAscii(serverText) ? QString::fromLatin1(serverText) : fromGbk(serverText)).toHtmlEscaped();
}

// "yyyy.mm.dd hh:nn:ss", or the time alone: the wall-clock fields as they are, with no time zone
// to look up for each record.
QString formatOleDate(double oleDate, bool withDate)
{
    const QDateTime when = oleDateToDateTime(oleDate, Qt::UTC);
    // An invalid date gives an empty text: the grid cell stays empty and the alert shows "[]".
    if (!when.isValid()) {
        return {};
    }
    const QDate date = when.date();
    const QTime time = when.time();
    if (!withDate) {
        return QString::asprintf("%02d:%02d:%02d", time.hour(), time.minute(), time.second());
    }
    return QString::asprintf("%04d.%02d.%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                             time.hour(), time.minute(), time.second());
}

// Without its leading and trailing spaces and control characters.
QByteArrayView trimmedName(QByteArrayView name)
{
    // The unsigned comparison keeps GBK lead bytes, which may be negative as char, from being
    // trimmed. Trail bytes are 0x40 or higher, so no character is cut in half. A name of spaces
    // alone ends up empty.
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && static_cast<uchar>(name[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<uchar>(name[end - 1]) <= ' ')
        --end;
    // Still points into the caller's bytes, which must outlive the result.
    return name.sliced(begin, end - begin);
}

} // namespace

QString ShownTextCache::shown(QByteArrayView serverText)
{
    // ASCII texts are cheap to convert and bypass the cache, so ids and codes take no room in it.
    if (isAscii(serverText)) {
        return escaped(serverText);
    }
    const auto it = m_texts.constFind(serverText.toByteArray());
    if (it != m_texts.cend()) {
        return *it;
    }
    // Cleared before the insert, so the limit holds: with 8192 texts stored, the next new one is
    // left alone in the cache. Texts handed out earlier are copies and stay valid.
    if (m_texts.size() >= MaxEntries) {
        m_texts.clear();
    }
    return *m_texts.insert(serverText.toByteArray(), escaped(serverText));
}

QStringList trackOrderRow(const TrackOrderRecord& record, const QString& serverName,
                          const QString& serverAddress, const QString& expertPageUrl, ShownTextCache& texts)
{
    const QString open = record.Status == FilledStatus ? QStringLiteral("<FONT color=\"clRed\">")
                                                       : QStringLiteral("<FONT color=\"clBlack\">");
    const QString close = QStringLiteral("</FONT>");
    // Empty texts get no font tag, so the cell stays truly empty. The explicit QString gives both
    // branches one type.
    const auto cell = [&](const QString& text) {
        return text.isEmpty() ? text : QString(open % text % close);
    };

    // Each part is escaped before it is joined, quotes included, so none can end the href early.
    // The finished link is markup and must not be escaped again.
    const QString link = QStringLiteral("<A href=\"") % (serverAddress + expertPageUrl).toHtmlEscaped() %
                         texts.shown(record.ExpertId) % QStringLiteral("\">") %
                         texts.shown(record.ExpertName) % QStringLiteral("</A>");
    // Goes by the deal time alone, whatever the status, unlike the alert, which goes by the
    // status.
    const double shownTime = record.DealTime != 0 ? record.DealTime : record.OrderTime;

    QStringList row;
    row.reserve(TrackOrderColumns);
    // The order must match the titles set in TrackLists::ResetOrderGrid; column 0 has neither
    // title nor text.
    row << QString() << cell(serverName.toHtmlEscaped()) << cell(link)
        << cell(texts.shown(trackStockCode(record))) << cell(texts.shown(record.StockName))
        << cell(OrderKindName(record.OrderType)) << cell(formatTrackPrice(record.OrderPrice))
        << cell(QString::number(record.OrderVolume))
        << cell(record.DealPrice != 0 ? formatTrackPrice(record.DealPrice) : QString())
        << cell(formatOleDate(shownTime, true)) << cell(OrderStatusName(record.Status));
    return row;
}

QStringList trackAlertLines(const TrackOrderRecord& record, ShownTextCache& texts)
{
    const bool filled = record.Status == FilledStatus;
    // The entries are pieces of one message: the font tag opened in the third is closed by the
    // last, so their order matters. The four-argument arg call fills its places in one pass, so a
    // "%4" inside a stock name stays as text.
    return {
        QStringLiteral("<B><FONT face=\"Tahoma\" color=\"clblue\" size=\"9\">%1操作跟踪</FONT></B>")
            .arg(texts.shown(record.ExpertName)),
        QStringLiteral("<BR><BR>"),
        filled ? QStringLiteral("<FONT face=\"Tahoma\" color=\"clRed\" size=\"9\">")
               : QStringLiteral("<FONT face=\"Tahoma\" color=\"clBlack\" size=\"9\">"),
        QStringLiteral("[%1]<BR>").arg(formatOleDate(filled ? record.DealTime : record.OrderTime, false)),
        QStringLiteral("%1 %2(%3) %4股<BR>")
            .arg(OrderKindName(record.OrderType), texts.shown(trimmedName(record.StockName)),
                 texts.shown(trackStockCode(record)), QString::number(record.OrderVolume)),
        filled ? QStringLiteral("成交价格:") + formatTrackPrice(record.DealPrice)
               : QStringLiteral("委托价格:") + formatTrackPrice(record.OrderPrice),
        QStringLiteral("</FONT>"),
    };
}

} // namespace morlix
