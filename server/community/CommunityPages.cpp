/*
 * Builds the community site's HTML pages, and the advert list as JSON, from data the caller passes
 * in; no function here keeps state between calls. Small helpers make cells, rows and tables, and
 * the page functions join them and hand the result to htmlPage or popupPage. registerForm and
 * trackPageBody return a bare body, and staticPage a title with its body, leaving the wrapping to
 * the caller. Names of accounts and stocks are escaped at the point where they enter a cell or
 * paragraph, because the helpers take finished HTML.
 */
#include "community/CommunityPages.h"

#include "Contests.h"
#include "community/EquityCurve.h"
#include "community/Html.h"
#include "http/ApplicationEndpoints.h"
#include "protocol/DefineUnit.h"
#include "store/AccountKeys.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace morlix::server {

namespace {

// Takes HTML, not plain text: the caller escapes, which lets the tracking and ranking tables put a
// form or a span in a cell.
QString cell(const QString& escaped)
{
    return QStringLiteral("<td>") + escaped + QStringLiteral("</td>");
}

QString headRow(const QStringList& names)
{
    QString row = QStringLiteral("<tr>");
    for (const QString& name : names)
        row += QStringLiteral("<th>") + name + QStringLiteral("</th>");
    return row + QStringLiteral("</tr>");
}

// Gives part as a percentage of base with two decimals: 50,000 on 1,000,000 is 5.00%. A base of
// zero or less gives -- instead of a division by zero.
QString percentText(double part, double base)
{
    return base > 0 ? QString::number(part / base * 100.0, 'f', 2) + u'%' : QStringLiteral("--");
}

// The links are relative, so they work only on pages served from the same folder as home.html,
// report.html and history.html.
QString accountLinks(const Account& account)
{
    const QString key = QString::fromLatin1(accountKey(account));
    return QStringLiteral(
               "<p><a href=\"home.html?userid=%1\">个人首页</a> | <a href=\"report.html?userid=%1\">"
               "业绩报告</a> | <a href=\"history.html?userid=%1\">历史成交</a></p>")
        .arg(key);
}

QString figureTable(const Account& account, const ReportView& r)
{
    // Frozen money still belongs to the account, so it counts: 700,000 available, 100,000 frozen
    // and 250,000 in stocks make 1,050,000, a return of 5.00% on an initial 1,000,000.
    const double assets = r.available + r.frozen + r.marketValue;
    QString rows;
    const QPair<QString, QString> items[] = {
        {QStringLiteral("比赛"), htmlEscape(contestOf(account.vip).name)},
        {QStringLiteral("初始资金"), moneyText(r.initial)},
        {QStringLiteral("总资产"), moneyText(assets)},
        {QStringLiteral("总收益率"), percentText(assets - r.initial, r.initial)},
        {QStringLiteral("可用资金"), moneyText(r.available)},
        {QStringLiteral("冻结资金"), moneyText(r.frozen)},
        {QStringLiteral("股票市值"), moneyText(r.marketValue)},
    };
    // Both texts go into one arg call, which fills the places in a single pass, so a %2 inside a
    // contest's name stays as it is.
    for (const auto& [name, value] : items)
        rows += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(name, value);
    return QStringLiteral("<table>") + rows + QStringLiteral("</table>");
}

// names maps account ids to unescaped names; an order whose account is not in it gets an empty
// name cell.
QString orderRows(const QHash<qint64, QString>& names, const QList<OrderView>& orders)
{
    QString rows =
        headRow({QStringLiteral("时间"), QStringLiteral("高手"), QStringLiteral("股票代码"),
                 QStringLiteral("股票简称"), QStringLiteral("买卖类别"), QStringLiteral("委托价格"),
                 QStringLiteral("委托数量"), QStringLiteral("成交价格"), QStringLiteral("状态")});
    // The stock's name is GBK bytes and goes through htmlEscapeGbk, while time and code are read
    // as Latin-1. The deal price stays blank unless it is above zero, so an order without one does
    // not show a price of 0.
    for (const OrderView& o : orders) {
        rows += QStringLiteral("<tr>") + cell(htmlEscape(QString::fromLatin1(o.orderTime))) +
                cell(htmlEscape(names.value(o.accountId))) + cell(htmlEscape(QString::fromLatin1(o.code))) +
                cell(htmlEscapeGbk(o.stockName)) + cell(OrderKindName(o.kind)) + cell(priceText(o.price)) +
                cell(QString::number(o.quantity)) +
                cell(o.dealPrice > 0 ? priceText(o.dealPrice) : QString()) +
                cell(OrderStatusName(static_cast<quint8>(o.status))) + QStringLiteral("</tr>");
    }
    return QStringLiteral("<table>") + rows + QStringLiteral("</table>");
}

// Lets orderRows look a name up by id. The names stay unescaped here, since orderRows escapes them
// and a second escaping would show the entities as text.
QHash<qint64, QString> namesOf(const QList<Account>& accounts)
{
    QHash<qint64, QString> names;
    for (const Account& a : accounts)
        names.insert(a.id, shownName(a));
    return names;
}

QString staticLinks()
{
    return QStringLiteral("<ul><li><a href=\"/community/register.html\">免费注册</a></li>"
                          "<li><a href=\"/community/user/userTrack.php\">订制高手追踪</a></li>"
                          "<li><a href=\"/community/free.html\">免费比赛</a></li>"
                          "<li><a href=\"/community/vip.html\">有奖比赛</a></li>"
                          "<li><a href=\"/community/help.html\">帮助</a></li>"
                          "<li><a href=\"/community/download.html\">下载新版本</a></li></ul>");
}

} // namespace

// text must be plain, as it is escaped here; title goes to htmlPage as it is.
WebReply messagePage(int status, const QString& title, const QString& text)
{
    WebReply reply;
    reply.status = status;
    reply.body = htmlPage(title, QStringLiteral("<p>%1</p>").arg(htmlEscape(text)));
    return reply;
}

WebReply signInNeeded()
{
    return messagePage(
        403, QStringLiteral("请先登录"),
        QStringLiteral("此页面需要登录。请在客户端里点击相应的按钮打开它，客户端会先为您登录本站。"));
}

// path has no leading slash and is matched exactly, case included; an empty one means the index.
// nullopt tells the caller that no fixed page has that path.
std::optional<StaticPage> staticPage(const QString& path)
{
    if (path.isEmpty() || path == QStringLiteral("index.html"))
        return StaticPage{QStringLiteral("禾岚网模拟炒股社区"),
                          QStringLiteral("<p>欢迎来到禾岚网模拟炒股大赛。</p>") + staticLinks()};
    if (path == QStringLiteral("help.html"))
        return StaticPage{
            QStringLiteral("帮助"),
            QStringLiteral(
                "<p>用注册的帐户登录客户端，选择免费比赛或有奖比赛。买入、卖出和撤单在交易面板中进行；"
                "委托按行情撮合，当日买入的股票下一个交易日才能卖出。</p>"
                "<p>订制高手追踪后，客户端会实时收到所追踪高手的委托。</p>")};
    if (path == QStringLiteral("download.html"))
        return StaticPage{QStringLiteral("下载新版本"),
                          QStringLiteral("<p>您使用的已是最新版本的客户端。配置文件由服务器提供："
                                         "<a href=\"/config.ini\">config.ini</a>。</p>")};
    if (path == QStringLiteral("password.html"))
        return StaticPage{QStringLiteral("取回密码"),
                          QStringLiteral("<p>本站不保存可以取回的密码。请联系比赛管理员为您重设密码"
                                         "（管理命令 admin set-password）。</p>")};
    if (path == QStringLiteral("group.html"))
        return StaticPage{
            QStringLiteral("免费申请比赛小组"),
            QStringLiteral("<p>比赛小组由管理员开设。请把小组名称和成员帐户发给比赛管理员。</p>")};
    // The initial money is fixed text here and in vip.html below, not read from contestOf, so a
    // change of a contest's sum must be made in these texts too.
    if (path == QStringLiteral("free.html"))
        return StaticPage{QStringLiteral("禾岚网免费站"),
                          QStringLiteral("<p>免费比赛对所有注册用户开放，初始资金1,000,000.00元。</p>") +
                              staticLinks()};
    if (path == QStringLiteral("vip.html"))
        return StaticPage{QStringLiteral("禾岚网有奖站"),
                          QStringLiteral("<p>有奖比赛的帐户由管理员开设，初始资金500,000.00元。"
                                         "请在客户端点击“登录有奖比赛”。</p>")};
    if (path == QStringLiteral("sms.html"))
        return StaticPage{QStringLiteral("短信追踪"),
                          QStringLiteral("<p>高手的委托通过客户端的追踪窗口实时推送。"
                                         "<a href=\"/community/user/userTrack.php\">订制高手追踪</a></p>")};
    // This path has no .html ending; the first advert of advertJson links to it, so the two must
    // change together.
    if (path == QStringLiteral("kaihu"))
        return StaticPage{
            QStringLiteral("开户"),
            QStringLiteral("<p>模拟炒股无需开户：<a href=\"/community/register.html\">免费注册</a>"
                           "后即可参加免费比赛。</p>")};
    return std::nullopt;
}

// Returns the form alone, below the error when there is one. What the user typed is not filled in
// again.
QString registerForm(const QString& error)
{
    QString body;
    if (!error.isEmpty())
        body += QStringLiteral("<p class=\"up\">%1</p>").arg(htmlEscape(error));
    // accept-charset makes the browser send the fields as GBK bytes, so the code that handles the
    // post must decode them as GBK. The maxlength values act in the browser only and do not
    // replace a check on the server.
    body += QStringLiteral(
        "<form method=\"post\" action=\"/community/register.html\" accept-charset=\"GBK\"><table>"
        "<tr><th>帐户名</th><td><input name=\"name\" maxlength=\"32\"></td></tr>"
        "<tr><th>昵称</th><td><input name=\"nick\" maxlength=\"30\"></td></tr>"
        "<tr><th>密码</th><td><input name=\"password\" type=\"password\"></td></tr>"
        "<tr><th>确认密码</th><td><input name=\"password2\" type=\"password\"></td></tr>"
        "</table><p class=\"note\">帐户名1到32个字符，不能有空格和 , | ; &amp; = % "
        "+；密码首尾不能是空格。</p>"
        "<p><input type=\"submit\" value=\"注册\"></p></form>");
    return body;
}

// Lists the experts whatever the account's state, so that choices can be made before the tracking
// service is opened.
QString trackPageBody(const Account& me, const QList<Account>& experts, const QList<qint64>& followed,
                      const QString& formToken, const QString& notice)
{
    QString body;
    if (!notice.isEmpty())
        body += QStringLiteral("<p class=\"up\">%1</p>").arg(htmlEscape(notice));
    // The blacklist is tested first: a blacklisted account that also has tracking on must be told
    // that it cannot use it.
    if (me.blacklisted)
        body += QStringLiteral("<p>您的帐户已被列入黑名单，不能使用高手追踪。</p>");
    else if (!me.tracking)
        body += QStringLiteral(
            "<p>您还没有开通高手追踪服务，请联系比赛管理员开通。开通前可以先选好要追踪的高手。</p>");
    else
        body += QStringLiteral("<p>您已开通高手追踪服务。</p>");
    QString rows = headRow(
        {QStringLiteral("高手"), QStringLiteral("编号"), QStringLiteral("比赛"), QStringLiteral("操作")});
    for (const Account& expert : experts) {
        const bool following = followed.contains(expert.id);
        const QString key = QString::fromLatin1(accountKey(expert));
        // Each row is a form of its own, so a click posts just that expert's key, and formToken
        // has to be repeated in every one. The action is the opposite of the present state: an
        // expert already followed gets unfollow.
        rows += QStringLiteral("<tr>") + cell(htmlEscape(shownName(expert))) + cell(key) +
                cell(htmlEscape(contestOf(expert.vip).name)) +
                cell(QStringLiteral("<form method=\"post\" action=\"/community/user/userTrack.php\">"
                                    "<input type=\"hidden\" name=\"expert\" value=\"%1\">"
                                    "<input type=\"hidden\" name=\"form\" value=\"%2\">"
                                    "<input type=\"hidden\" name=\"action\" value=\"%3\">"
                                    "<input type=\"submit\" value=\"%4\"></form>")
                         .arg(key, htmlEscape(formToken),
                              following ? QStringLiteral("unfollow") : QStringLiteral("follow"),
                              following ? QStringLiteral("取消追踪") : QStringLiteral("追踪"))) +
                QStringLiteral("</tr>");
    }
    return body + QStringLiteral("<table>") + rows + QStringLiteral("</table>");
}

QByteArray homePage(const Account& account, const std::optional<ReportView>& figures)
{
    QString body = QStringLiteral("<p>用户：<b>%1</b>（%2）%3</p>")
                       .arg(htmlEscape(shownName(account)), htmlEscape(account.name),
                            account.expert ? QStringLiteral(" 高手") : QString());
    body += accountLinks(account);
    if (figures)
        body += figureTable(account, *figures);
    return htmlPage(QStringLiteral("个人首页"), body);
}

// The tables and the curve depend on figures; without them days goes unused and only the name and
// links appear.
QByteArray reportPage(const Account& account, const std::optional<ReportView>& figures,
                      const QList<ClosingAssets>& days)
{
    QString body = QStringLiteral("<p>用户：<b>%1</b></p>").arg(htmlEscape(shownName(account)));
    body += accountLinks(account);
    if (figures) {
        const ReportView& r = *figures;
        body += figureTable(account, r);
        body += QStringLiteral("<table>");
        // The success rate is wins over sells: 3 wins in 4 sells give 75.00%, and no sells give
        // --.
        const QPair<QString, QString> items[] = {
            {QStringLiteral("参赛天数"), QString::number(r.days)},
            {QStringLiteral("日收益"), moneyText(r.dayGain)},
            {QStringLiteral("周收益"), moneyText(r.weekGain)},
            {QStringLiteral("月收益"), moneyText(r.monthGain)},
            {QStringLiteral("卖出次数"), QString::number(r.sells)},
            {QStringLiteral("盈利次数"), QString::number(r.wins)},
            {QStringLiteral("成功率"), percentText(r.wins, r.sells)},
            {QStringLiteral("成交金额"), moneyText(r.tradedAmount)},
        };
        for (const auto& [name, value] : items)
            body += QStringLiteral("<tr><th>%1</th><td>%2</td></tr>").arg(name, value);
        body += QStringLiteral("</table>");
        body += QStringLiteral("<h2>资产曲线</h2>");
        // The last argument is the same sum that figureTable shows as total assets, so the curve
        // and the table agree on the present value.
        body += equityCurveSvg(r.initial, days, r.available + r.frozen + r.marketValue);
        body += QStringLiteral(
            "<p class=\"note\">每个交易日收盘时的总资产，最后一点为现在；虚线为初始资金。</p>");
    }
    return htmlPage(QStringLiteral("业绩报告"), body);
}

QByteArray historyPage(const Account& account, const QList<DealView>& deals)
{
    QString rows =
        headRow({QStringLiteral("日期"), QStringLiteral("时间"), QStringLiteral("股票代码"),
                 QStringLiteral("股票简称"), QStringLiteral("买卖类别"), QStringLiteral("成交价格"),
                 QStringLiteral("成交数量"), QStringLiteral("费用"), QStringLiteral("盈亏")});
    // Profit is shown for deals of kind 'c' alone; other kinds leave the cell empty rather than
    // show a zero that would read as breaking even.
    for (const DealView& d : deals) {
        rows += QStringLiteral("<tr>") + cell(htmlEscape(d.day)) +
                cell(htmlEscape(QString::fromLatin1(d.time))) +
                cell(htmlEscape(QString::fromLatin1(d.code))) + cell(htmlEscapeGbk(d.stockName)) +
                cell(OrderKindName(d.kind)) + cell(priceText(d.price)) + cell(QString::number(d.quantity)) +
                cell(moneyText(d.fee)) + cell(d.kind == 'c' ? moneyText(d.profit) : QString()) +
                QStringLiteral("</tr>");
    }
    QString body = QStringLiteral("<p>用户：<b>%1</b></p>").arg(htmlEscape(shownName(account)));
    body += accountLinks(account);
    body += deals.isEmpty() ? QStringLiteral("<p>还没有成交记录。</p>")
                            : QStringLiteral("<table>") + rows + QStringLiteral("</table>");
    return htmlPage(QStringLiteral("历史成交"), body);
}

// group changes the title alone, so the caller must pass the rows of that group. A group of 0 or
// less gives the plain title.
QByteArray rankingPage(int group, const QList<RankView>& rows)
{
    QString table = headRow({QStringLiteral("名次"), QStringLiteral("用户"), QStringLiteral("小组"),
                             QStringLiteral("总资产"), QStringLiteral("收益率")});
    int rank = 0;
    // The rank is the row's position, so rows must arrive sorted, best first. Equal assets get
    // different ranks (1, then 2), and a disabled account still takes a number.
    for (const RankView& r : rows) {
        table += QStringLiteral("<tr>") + cell(QString::number(++rank)) +
                 cell(htmlEscape(r.nickName.isEmpty() ? r.name : r.nickName) +
                      (r.disabled ? QStringLiteral(" <span class=\"note\">停用</span>") : QString())) +
                 cell(QString::number(r.teamId)) + cell(moneyText(r.assets)) +
                 cell(percentText(r.assets - r.initial, r.initial)) + QStringLiteral("</tr>");
    }
    const QString title =
        group > 0 ? QStringLiteral("排行榜（第%1组）").arg(group) : QStringLiteral("排行榜");
    return htmlPage(title, QStringLiteral("<table>") + table + QStringLiteral("</table>"));
}

// experts must cover the accounts that appear in orders, since the names are looked up there.
QByteArray expertOrdersPage(const QList<Account>& experts, const QList<OrderView>& orders)
{
    const QString body = orders.isEmpty() ? QStringLiteral("<p>今天高手们还没有委托。</p>")
                                          : orderRows(namesOf(experts), orders);
    return htmlPage(QStringLiteral("高手操作公开"), body);
}

QByteArray hotStocksPage(const QList<HotStockView>& rows)
{
    QString table = headRow({QStringLiteral("股票代码"), QStringLiteral("股票简称"), QStringLiteral("最新价"),
                             QStringLiteral("涨跌幅"), QStringLiteral("成交量"), QStringLiteral("成交金额")});
    // The change is measured against the previous close: last 1100 and prevClose 1000 give
    // 100/1000, or 10.00%. A prevClose of 0 gives --.
    for (const HotStockView& h : rows) {
        table +=
            QStringLiteral("<tr>") + cell(htmlEscape(QString::fromLatin1(h.code))) +
            cell(htmlEscapeGbk(h.name)) + cell(priceText(h.last)) +
            cell(percentText(static_cast<double>(h.last - h.prevClose), static_cast<double>(h.prevClose))) +
            cell(QString::number(h.volume)) + cell(moneyText(h.turnover)) + QStringLiteral("</tr>");
    }
    const QString body = rows.isEmpty() ? QStringLiteral("<p>今天还没有成交。</p>")
                                        : QStringLiteral("<table>") + table + QStringLiteral("</table>");
    return htmlPage(QStringLiteral("每日热点股票"), body);
}

// Returns a complete page through popupPage, so the caller must not wrap it again, unlike the
// result of trackPageBody.
QByteArray newsPageBody(const QDateTime& now, const QList<HotStockView>& hot, const QList<RankView>& leaders,
                        const QList<Account>& experts, const QList<OrderView>& orders)
{
    QString body =
        QStringLiteral("<p class=\"note\">%1</p>").arg(now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    body += QStringLiteral("<p><b>热点股票</b>：");
    QStringList names;
    for (const HotStockView& h : hot)
        names << htmlEscapeGbk(h.name) + QStringLiteral("(") + htmlEscape(QString::fromLatin1(h.code)) + u')';
    body += names.isEmpty() ? QStringLiteral("今天还没有成交。") : names.join(QStringLiteral("、"));
    body += QStringLiteral("</p><p><b>排行榜前列</b>：");
    // The list is used again for the leaders; without the clear the stocks would be repeated among
    // them.
    names.clear();
    for (const RankView& r : leaders)
        names << htmlEscape(r.nickName.isEmpty() ? r.name : r.nickName);
    body += names.join(QStringLiteral("、")) + QStringLiteral("</p>");
    if (!orders.isEmpty())
        body += QStringLiteral("<p><b>高手最新委托</b></p>") + orderRows(namesOf(experts), orders);
    return popupPage(QStringLiteral("禾岚网快讯"), body);
}

// Names of files under community/ad/. Their order matters: advertJson pairs each with the link of
// the same index.
QStringList advertPictureNames()
{
    return {QStringLiteral("0.jpg"), QStringLiteral("1.jpg"), QStringLiteral("2.jpg")};
}

QByteArray advertJson(const QString& baseUrl)
{
    // baseUrl must end in a slash, since the path is joined on directly.
    const QString community = baseUrl + QStringLiteral("community/");
    const QString links[] = {community + QStringLiteral("kaihu"),
                             community + QStringLiteral("user/userTrack.php"),
                             community + QStringLiteral("vip.html")};
    QJsonArray list;
    const QStringList pictures = advertPictureNames();
    // links is read with the index of pictures, so a picture added to advertPictureNames needs a
    // link above as well, or links[i] runs past the array's end.
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        QJsonObject advert;
        advert.insert(QStringLiteral("image"), community + QStringLiteral("ad/") + pictures[i]);
        advert.insert(QStringLiteral("link"), links[i]);
        list.append(advert);
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

} // namespace morlix::server
