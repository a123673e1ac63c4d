#pragma once

#include "common/BackgroundJob.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace morlix {

// Refreshes the program's config.ini and then the code list, once per program start. A config.ini
// replaces the program's own only under its marker line; a code list that holds entries replaces the
// cache file and is handed over by CodeListReady, whose receiver swaps it into the directory. A list
// without entries (an error page) changes nothing.
class TGetCodeThread final : public BackgroundJob
{
    Q_OBJECT

public:
    struct Paths
    {
        // Where config.ini and ajax.xml are downloaded from; an empty one skips its step.
        QString configUrl;
        QString codeUrl;
        // The program's config.ini and the code list cache (Code.xml).
        QString configPath;
        QString cachePath;
    };

    explicit TGetCodeThread(Paths paths);
    Q_DISABLE_COPY_MOVE(TGetCodeThread)

    // The download addresses: the "config" and "code" entries of UrlList ("name=value" lines, names
    // matched without regard to case) followed by "config.ini" and "ajax.xml".
    static Paths AddressesFrom(const QStringList& urlList);

    void run(CancelToken& cancel) override;

Q_SIGNALS:
    // Connect with deliverTo, the owner of the directory as the receiver.
    void CodeListReady(const QList<QByteArray>& entries);

private:
    const Paths m_paths;
};

} // namespace morlix
