#pragma once

#include "common/SingleInstanceGuard.h"

#include <QHash>
#include <QString>

namespace morlix {

// The single-instance lock as an advisory lock (flock) on the file "<folder>/<name>.lock", by
// default in /tmp so that it is one per machine, for every user. The kernel releases the lock when
// the process ends in any way, a crash included, so a stale lock file never blocks a new copy.
// The file is created with mode 0666 whatever the umask, so that the copy of another user can open
// and lock it too; an existing file is opened read-only (enough for flock, and no other user's
// file is written). A name with characters other than letters, digits, "_", "-" and "." has them
// replaced by "_", so it cannot reach outside the folder.
class FileLockInstanceGuard final : public SingleInstanceGuard
{
public:
    explicit FileLockInstanceGuard(QString folder = QStringLiteral("/tmp"));
    // Releasing the guard releases its locks.
    ~FileLockInstanceGuard() override;
    FileLockInstanceGuard(const FileLockInstanceGuard&) = delete;
    FileLockInstanceGuard& operator=(const FileLockInstanceGuard&) = delete;

    // False only when another process holds the lock. When the lock file cannot be opened at all
    // (no such folder, no right to create it), no other copy can be told apart, and the start is
    // let through with a warning on the log rather than refusing every start.
    bool acquire(const QString& name) override;

    QString lockFilePath(const QString& name) const;

private:
    QString m_folder;
    QHash<QString, int> m_heldFiles; // name -> open descriptor that holds the lock
};

} // namespace morlix
