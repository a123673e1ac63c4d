/*
 * Builds the client's config.ini as a list of text lines, section by section, then joins them with
 * CRLF and converts the whole text to GBK in one step. Addresses, sites, keys and switches come
 * from the input, while the path names come from ServedPaths and SiteStore. An empty string in the
 * list becomes the blank line before a section. The numbered entries of [server] and [HQ] are
 * written by loops whose totals must agree with the count line above them.
 */
#include "site/ConfigIniWriter.h"

#include "common/GbkCodec.h"

#include <QStringList>

namespace morlix::server {

QByteArray writeConfigIni(const ConfigIniInput& input)
{
    const QString base = input.baseUrl;
    const QString community = base + ServedPaths::community() + u'/';
    QStringList lines;
    lines << QStringLiteral(";Morlix client config");
    lines << QStringLiteral("[App]") << QStringLiteral("Company=禾岚网模拟炒股软件")
          << QStringLiteral("Service=1");

    lines << QString() << QStringLiteral("[URL]");
    lines << QStringLiteral("config=") + base << QStringLiteral("code=") + base;
    lines << QStringLiteral("vipsite=") + base + ServedPaths::vipSite() + u'/';
    lines << QStringLiteral("community=") + community;
    lines << QStringLiteral("download=") + community + QStringLiteral("download.html");
    lines << QStringLiteral("password=") + community + QStringLiteral("password.html");
    lines << QStringLiteral("register=") + community + QStringLiteral("register.html");
    lines << QStringLiteral("news=") + community + QStringLiteral("news.html");
    lines << QStringLiteral("ad=") + community + QStringLiteral("ad.txt");
    lines << QStringLiteral("homepage=") + community;
    lines << QStringLiteral("help=") + community + QStringLiteral("help.html");
    lines << QStringLiteral("mfsq=") + community + QStringLiteral("group.html");
    lines << QStringLiteral("free=") + community + QStringLiteral("free.html");
    lines << QStringLiteral("vip=") + community + QStringLiteral("vip.html");
    lines << QStringLiteral("gsdxzz=") + community + QStringLiteral("sms.html");
    // Relative to the application site chosen at login.
    lines << QStringLiteral("grzy=user/home.html") << QStringLiteral("yjbg=user/report.html");
    lines << QStringLiteral("lscpjl=user/history.html") << QStringLiteral("phb=rank.html");
    lines << QStringLiteral("gsczgk=experts.html") << QStringLiteral("mrrdgp=hot.html");

    // Falling back to the base address keeps this list from being empty, so each site gets at
    // least one entry. These addresses need the closing "/" too.
    const QStringList processes = input.processUrls.isEmpty() ? QStringList{base} : input.processUrls;
    const bool several = processes.size() > 1;
    lines << QString() << QStringLiteral("[server]");
    // Must equal the number of entries the loops below write: 3 sites on 2 processes give count=6
    // and the numbers 1 to 6.
    lines << QStringLiteral("count=%1").arg(input.sites.size() * processes.size());
    qsizetype n = 0;
    for (const Site& site : input.sites) {
        for (qsizetype p = 0; p < processes.size(); ++p) {
            ++n;
            // The suffix tells apart the entries of one site: site A on two processes is listed as
            // A-1 and A-2, on a single process as plain A.
            lines << QStringLiteral("name%1=%2")
                         .arg(n)
                         .arg(several ? QStringLiteral("%1-%2").arg(site.name).arg(p + 1) : site.name);
            // Address and path are filled in by one arg() call, so a percent sequence inside the
            // address is not taken for the path's placeholder.
            lines << QStringLiteral("ip%1=%2%3/").arg(n).arg(processes[p], site.path);
            // The site's own id, not the running number: entries of one site share it whichever
            // process they point at.
            lines << QStringLiteral("id%1=%2").arg(n).arg(site.id);
        }
    }
    lines << QStringLiteral("vipurl=%1%2/").arg(base, SiteStore::vipSitePath());
    lines << QStringLiteral("vipid=%1").arg(SiteStore::vipSiteId);

    lines << QString() << QStringLiteral("[HQ]");
    lines << QStringLiteral("count=%1").arg(ServedPaths::quoteSiteCount * processes.size());
    n = 0;
    // Processes are the outer loop here, so with two of them entries 1 and 2 are hq1 and hq2 of
    // the first, 3 and 4 those of the second. The id is simply the running number.
    for (const QString& process : processes) {
        for (int site = 1; site <= ServedPaths::quoteSiteCount; ++site) {
            ++n;
            lines << QStringLiteral("name%1=行情服务器%2").arg(n).arg(n);
            lines << QStringLiteral("ip%1=%2%3/").arg(n).arg(process, ServedPaths::quoteSite(site));
            lines << QStringLiteral("id%1=%2").arg(n).arg(n);
        }
    }
    lines << QStringLiteral("interval=6");
    if (input.alwaysOpen)
        lines << QStringLiteral("AlwaysOpen=1");

    lines << QString() << QStringLiteral("[FlashHQ]") << QStringLiteral("count=0");

    lines << QString() << QStringLiteral("[track]");
    lines << QStringLiteral("ip=") + input.trackHost << QStringLiteral("port=%1").arg(input.trackPort);
    // Only when on: a client that does not know the key, and every service without TLS, reads plain.
    if (input.trackTls)
        lines << QStringLiteral("TLS=1");

    lines << QString() << QStringLiteral("[news]") << QStringLiteral("Width=420")
          << QStringLiteral("Height=300");

    lines << QString() << QStringLiteral("[community]");
    lines << QStringLiteral("SignKey=") + QString::fromLatin1(input.signKey);

    lines << QString() << QStringLiteral("[Token]");
    for (size_t i = 0; i < input.tokenKeys.size(); ++i)
        lines << QStringLiteral("Key%1=%2").arg(i).arg(QString::fromLatin1(input.tokenKeys[i]));

    // join() puts line ends only between lines, so the last one needs its own.
    return toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

} // namespace morlix::server
