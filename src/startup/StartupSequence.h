#pragma once

#include <QString>

namespace morlix {

class IniFile;
class TUserInfo;

// The name of the lock that keeps the client to one running copy per machine.
inline constexpr QLatin1StringView SingleInstanceName{"MORLIX_CLIENT_2_MUTEX"};

// The version shown by the login window and the about box.
QString versionText();

// The product title: config.ini [App] "Company", with the service's default name.
QString readAppTitle(const IniFile& config);

// The message shown by a second copy before it ends.
QString alreadyRunningMessage(const QString& appTitle);

// The main window's caption: title, contest and user name, and the nickname in brackets when set.
QString mainWindowCaption(const QString& appTitle, const TUserInfo& profile);

} // namespace morlix
