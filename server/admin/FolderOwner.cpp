#include "admin/FolderOwner.h"

#include <QFileInfo>

namespace morlix::server {

QString folderOwnerProblem(const QString& folder, uint userId)
{
    const QFileInfo info(folder);
    if (info.ownerId() == userId)
        return {};
    // A user of systemd's DynamicUser= has a name only while its service runs.
    const QString owner =
        info.owner().isEmpty() ? QStringLiteral("user id %1").arg(info.ownerId()) : info.owner();
    return QStringLiteral(
               "%1 belongs to %2: run the admin command as that user (for example sudo -u %3 ...), "
               "so that every file of the folder stays theirs")
        .arg(info.absoluteFilePath(), owner,
             info.owner().isEmpty() ? QStringLiteral("'#%1'").arg(info.ownerId()) : info.owner());
}

} // namespace morlix::server
