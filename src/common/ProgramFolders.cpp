/*
 * Works out where the client keeps its files and makes those places ready. chooseProgramFolders()
 * tests for a config.ini beside the executable and fills a ProgramFolders from the program's own
 * folder or from the desktop's standard locations, creating nothing. preparePerUserFolders() takes
 * that result, creates the folders first and then seeds config.ini inside one of them, and returns
 * the first failure it meets.
 */
#include "common/ProgramFolders.h"

#include "common/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace morlix {

namespace {

constexpr QLatin1StringView folderName("morlix-client");
// The execute bit is what lets the owner enter a folder; a plain file does without it.
constexpr QFileDevice::Permissions ownerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerOnlyFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString ownFolderIn(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location) + u'/' + folderName;
}

// The first data location that holds the login picture; the installed one when none does, so that
// a missing picture is reported with the path it should have.
QString shippedPictures()
{
    const QString picture = QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                                   folderName + QStringLiteral("/login.jpg"));
    // Only the folder is kept: /usr/local/share/morlix-client/login.jpg gives
    // /usr/local/share/morlix-client.
    return picture.isEmpty() ? QStringLiteral("/usr/share/") + folderName : QFileInfo(picture).absolutePath();
}

Status makeOwnerOnlyFolder(const QString& path)
{
    // mkpath() also succeeds when the folder already exists, so this can run at every start. The
    // permissions are then set again, on the last folder of the path only; parents made on the way
    // keep their defaults.
    if (!QDir().mkpath(path))
        return Status::failure(QStringLiteral("Cannot create the folder %1").arg(path));
    if (!QFile::setPermissions(path, ownerOnlyFolder))
        return Status::failure(QStringLiteral("Cannot make the folder %1 private").arg(path));
    return Status::success();
}

Status seedConfig(const QString& configIni, const QString& systemConfigIni)
{
    if (QFileInfo::exists(configIni))
        return Status::success();
    QFile source(systemConfigIni);
    if (!source.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("Cannot read %1 to start %2: %3")
                                   .arg(systemConfigIni, configIni, source.errorString()));
    const QByteArray text = source.readAll();
    QFile target(configIni);
    // Created private, so the token keys are never readable by others, not even for a moment.
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnlyFile) ||
        target.write(text) != text.size() || !target.flush()) {
        // The text is taken before remove(), which closes the file and can reset its error. A
        // partly written file must not stay, because the next start would find it and keep it as
        // the user's own.
        const QString error = target.errorString();
        target.remove();
        return Status::failure(QStringLiteral("Cannot write %1: %2").arg(configIni, error));
    }
    return Status::success();
}

} // namespace

ProgramFolders portableProgramFolders(const QString& executablePath)
{
    const QString folder = programFolder(executablePath);
    return {true,   configIniPath(executablePath),   userSettingsPath(executablePath), folder,
            folder, folder + QStringLiteral("/temp")};
}

ProgramFolders perUserProgramFolders()
{
    // The generic locations do not add an application name, so the folder name is appended here:
    // ~/.config gives ~/.config/morlix-client/config.ini.
    const QString config = ownFolderIn(QStandardPaths::GenericConfigLocation);
    return {false,
            config + QStringLiteral("/config.ini"),
            config + u'/' + folderName + QStringLiteral(".ini"),
            shippedPictures(),
            ownFolderIn(QStandardPaths::GenericDataLocation),
            ownFolderIn(QStandardPaths::GenericCacheLocation) + QStringLiteral("/temp")};
}

ProgramFolders chooseProgramFolders(const QString& executablePath)
{
    return QFileInfo::exists(configIniPath(executablePath)) ? portableProgramFolders(executablePath)
                                                            : perUserProgramFolders();
}

Status preparePerUserFolders(const ProgramFolders& folders, const QString& systemConfigIni)
{
    if (folders.portable)
        return Status::success();
    // For temp it is the parent that is made, the client's folder in the cache location; temp
    // itself is not created here.
    for (const QString& folder : {QFileInfo(folders.configIni).absolutePath(), folders.data,
                                  QFileInfo(folders.temp).absolutePath()}) {
        if (Status made = makeOwnerOnlyFolder(folder); !made)
            return made;
    }
    return seedConfig(folders.configIni, systemConfigIni);
}

} // namespace morlix
