#include "store/WalCheckpointer.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace morlix::server {

namespace {

// SQLite's default page size, which the service's files keep.
constexpr qint64 pageBytes = 4096;
// How long one checkpoint waits for a lock before it gives up until the next pass.
constexpr int checkpointBusyMs = 50;

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("morlix-checkpoint-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Runs one checkpoint of `mode`; the pages in the log, or -1 when it failed.
int runCheckpoint(QSqlQuery& checkpoint, const QString& mode)
{
    const QString pragma = QStringLiteral("PRAGMA wal_checkpoint(%1)").arg(mode);
    int logPages = -1;
    if (!checkpoint.exec(pragma))
        std::fprintf(stderr, "Database failure: %s [%s]\n", qPrintable(checkpoint.lastError().text()),
                     qPrintable(pragma));
    else if (checkpoint.next())
        logPages = checkpoint.value(1).toInt();
    checkpoint.finish();
    return logPages;
}

} // namespace

WalCheckpointer::WalCheckpointer(QSqlDatabase serving, QString path, std::chrono::milliseconds interval,
                                 int restartAbovePages)
    : m_path(std::move(path)), m_interval(interval), m_restartAbovePages(restartAbovePages)
{
    std::promise<bool> opened;
    std::future<bool> isOpen = opened.get_future();
    m_thread = std::thread([this, &opened] { run(opened); });
    if (!isOpen.get())
        return;
    QSqlQuery setting(serving);
    // The serving connection is the one that begins the log anew, and cuts the file back then.
    for (const QString& pragma :
         {QStringLiteral("PRAGMA wal_autocheckpoint=0"),
          QStringLiteral("PRAGMA journal_size_limit=%1").arg(2 * qint64{restartAbovePages} * pageBytes)}) {
        if (!setting.exec(pragma))
            std::fprintf(stderr, "Database failure: %s [%s]\n", qPrintable(setting.lastError().text()),
                         qPrintable(pragma));
    }
}

WalCheckpointer::~WalCheckpointer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void WalCheckpointer::run(std::promise<bool>& opened)
{
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_path);
        // A restart holds the write lock while it waits for readers of an older snapshot (a backup
        // reads for minutes): it gives up soon, and tries again at the next pass, so that orders are
        // never kept waiting as long as their own busy limit.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(checkpointBusyMs));
        const bool open = db.open();
        // The constructor returns once this is set: `opened` is not touched after it.
        opened.set_value(open);
        if (open) {
            QSqlQuery checkpoint(db);
            std::unique_lock lock(m_mutex);
            while (!m_wake.wait_for(lock, m_interval, [this] { return m_stop; })) {
                lock.unlock();
                // Passive: copies what no reader still needs and waits for nobody. Its row tells how
                // many pages the log holds.
                if (runCheckpoint(checkpoint, QStringLiteral("PASSIVE")) > m_restartAbovePages)
                    runCheckpoint(checkpoint, QStringLiteral("RESTART"));
                lock.lock();
            }
        } else {
            std::fprintf(stderr, "Cannot open %s for checkpoints: %s\n", qPrintable(m_path),
                         qPrintable(db.lastError().text()));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace morlix::server
