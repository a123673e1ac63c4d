/*
 * Keeps one program instance per name by holding an flock on a file for as long as the guard
 * lives. acquire() turns the name into a path, opens or creates the file, tries the lock without
 * waiting and stores the descriptor, which the destructor closes.
 */
#include "common/FileLockInstanceGuard.h"

#include <QFile>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace morlix {

namespace {

Q_LOGGING_CATEGORY(lcInstance, "morlix.instance")

int openLockFile(const QByteArray& path)
{
    // Opening and creating are separate steps, so another process may create or remove the file
    // between them. Each pass starts again from the current state, and three passes bound the
    // loop.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_NOFOLLOW refuses a symbolic link at the path, and O_CLOEXEC keeps a program started by
        // this one from inheriting the descriptor and with it the lock.
        const int existing = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (existing >= 0 || errno != ENOENT) {
            return existing;
        }
        // O_EXCL makes sure that only the process that really created the file goes on to change
        // its mode.
        const int created =
            ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (created >= 0) {
            ::fchmod(created, 0666); // the umask must not lock other users out
            return created;
        }
        if (errno != EEXIST) {
            return -1;
        }
        // Another copy created it between the two opens: open it as an existing file.
    }
    return -1;
}

} // namespace

FileLockInstanceGuard::FileLockInstanceGuard(QString folder) : m_folder(std::move(folder)) {}

FileLockInstanceGuard::~FileLockInstanceGuard()
{
    for (const int fd : std::as_const(m_heldFiles)) {
        ::close(fd);
    }
}

QString FileLockInstanceGuard::lockFilePath(const QString& name) const
{
    QString safe = name;
    for (QChar& c : safe) {
        // Under the default folder, the name "a/b c" gives "/tmp/a_b_c.lock".
        const bool allowed = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                             (c >= u'0' && c <= u'9') || c == u'_' || c == u'-' || c == u'.';
        if (!allowed) {
            c = u'_';
        }
    }
    if (safe.isEmpty() || safe == QStringLiteral(".") || safe == QStringLiteral("..")) {
        safe.prepend(u'_');
    }
    return m_folder + u'/' + safe + QStringLiteral(".lock");
}

bool FileLockInstanceGuard::acquire(const QString& name)
{
    // A second open of the same file would conflict with this process's own flock, so a name
    // already held is answered from the table.
    if (m_heldFiles.contains(name)) {
        return true;
    }
    const QString path = lockFilePath(name);
    const int fd = openLockFile(QFile::encodeName(path));
    if (fd < 0) {
        qCWarning(lcInstance, "cannot open the lock file %s: %s", qPrintable(path), std::strerror(errno));
        return true;
    }
    int locked = 0;
    // A signal may interrupt the call before it decides; that is no answer about the lock, so it
    // is tried again.
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first, because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            return false;
        }
        qCWarning(lcInstance, "cannot lock %s: %s", qPrintable(path), std::strerror(error));
        return true;
    }
    // The descriptor must stay open, since closing it gives up the lock.
    m_heldFiles.insert(name, fd);
    return true;
}

} // namespace morlix
