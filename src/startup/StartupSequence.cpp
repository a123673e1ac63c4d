/*
 * Composes the version, title and caption texts from fixed wording, the configuration and the
 * profile; nothing is stored.
 */
#include "startup/StartupSequence.h"

#include "common/IniFile.h"
#include "startup/UserInfoUnit.h"

namespace morlix {

QString versionText()
{
    return QStringLiteral("版本：V3.12 build130127");
}

QString readAppTitle(const IniFile& config)
{
    return config.readString(QStringLiteral("App"), QStringLiteral("Company"),
                             QStringLiteral("禾岚网模拟炒股软件"));
}

QString alreadyRunningMessage(const QString& appTitle)
{
    return QStringLiteral("您已经运行了") + appTitle + QStringLiteral("，点击确定退出。");
}

QString mainWindowCaption(const QString& appTitle, const TUserInfo& profile)
{
    QString caption =
        appTitle + QStringLiteral(" - ") + profile.ContestName + QStringLiteral(" - ") + profile.UserName;
    // Title "T", contest "C", user "U" and nickname "N" give "T - C - U(N)"; without a nickname
    // the caption ends at "U".
    if (!profile.NickName.isEmpty())
        caption += u'(' + profile.NickName + u')';
    return caption;
}

} // namespace morlix
