#include "store/WalCheckpointer.h"

#include <QAtomicInt>
#include <QSqlError>
#include <QSqlQuery>

#include <cstdio>

namespace morlix::server {

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("morlix-checkpoint-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

WalCheckpointer::WalCheckpointer(QSqlDatabase serving, QString path, std::chrono::milliseconds interval)
    : m_path(std::move(path)), m_interval(interval)
{
    std::promise<bool> opened;
    std::future<bool> isOpen = opened.get_future();
    m_thread = std::thread([this, &opened] { run(opened); });
    if (!isOpen.get())
        return;
    QSqlQuery off(serving);
    if (!off.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")))
        std::fprintf(stderr, "Database failure: %s [PRAGMA wal_autocheckpoint=0]\n",
                     qPrintable(off.lastError().text()));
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
        const bool open = db.open();
        // The constructor returns once this is set: `opened` is not touched after it.
        opened.set_value(open);
        if (open) {
            QSqlQuery checkpoint(db);
            std::unique_lock lock(m_mutex);
            while (!m_wake.wait_for(lock, m_interval, [this] { return m_stop; })) {
                lock.unlock();
                // Passive: copies what no reader still needs and waits for nobody.
                if (!checkpoint.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")))
                    std::fprintf(stderr, "Database failure: %s [PRAGMA wal_checkpoint(PASSIVE)]\n",
                                 qPrintable(checkpoint.lastError().text()));
                checkpoint.finish();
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
