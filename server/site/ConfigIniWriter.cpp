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

    lines << QString() << QStringLiteral("[server]");
    lines << QStringLiteral("count=%1").arg(input.sites.size());
    for (qsizetype i = 0; i < input.sites.size(); ++i) {
        const Site& site = input.sites[i];
        const qsizetype n = i + 1;
        lines << QStringLiteral("name%1=%2").arg(n).arg(site.name);
        lines << QStringLiteral("ip%1=%2%3/").arg(n).arg(base, site.path);
        lines << QStringLiteral("id%1=%2").arg(n).arg(site.id);
    }
    lines << QStringLiteral("vipurl=%1%2/").arg(base, SiteStore::vipSitePath());
    lines << QStringLiteral("vipid=%1").arg(SiteStore::vipSiteId);

    lines << QString() << QStringLiteral("[HQ]");
    lines << QStringLiteral("count=%1").arg(ServedPaths::quoteSiteCount);
    for (int n = 1; n <= ServedPaths::quoteSiteCount; ++n) {
        lines << QStringLiteral("name%1=行情服务器%2").arg(n).arg(n);
        lines << QStringLiteral("ip%1=%2%3/").arg(n).arg(base, ServedPaths::quoteSite(n));
        lines << QStringLiteral("id%1=%2").arg(n).arg(n);
    }
    lines << QStringLiteral("interval=6");
    if (input.alwaysOpen)
        lines << QStringLiteral("AlwaysOpen=1");

    lines << QString() << QStringLiteral("[FlashHQ]") << QStringLiteral("count=0");

    lines << QString() << QStringLiteral("[track]");
    lines << QStringLiteral("ip=") + input.trackHost << QStringLiteral("port=%1").arg(input.trackPort);

    lines << QString() << QStringLiteral("[news]") << QStringLiteral("Width=420")
          << QStringLiteral("Height=300");

    lines << QString() << QStringLiteral("[community]");
    lines << QStringLiteral("SignKey=") + QString::fromLatin1(input.signKey);

    lines << QString() << QStringLiteral("[Token]");
    for (size_t i = 0; i < input.tokenKeys.size(); ++i)
        lines << QStringLiteral("Key%1=%2").arg(i).arg(QString::fromLatin1(input.tokenKeys[i]));

    return toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

} // namespace morlix::server
