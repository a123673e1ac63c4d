#pragma once

#include <QSqlDatabase>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace morlix::server {

// Copies the write-ahead log back into the database file on a thread of its own, at a steady pace.
// Left to SQLite, the commit that finds the log past its size copies it at once and syncs the file,
// which held up every request behind it for milliseconds (a hundred now and then). The serving
// connection stops checkpointing; commits stay as durable as before, since the log they are in is
// what a checkpoint copies and syncs, and a restart replays whatever it had not copied yet. When the
// thread cannot open the file, the serving connection keeps checkpointing itself.
//
// A passive pass waits for nobody, so under writes that never pause it always leaves the last commits
// behind, and SQLite begins the log anew only after a pass that copied all of it: the log would grow
// without end. Past `restartAbovePages` pages a restarting pass follows, which holds new writers back
// while it copies the few pages left (a millisecond or two) so that the next commit begins the log
// again; the file is then cut back to twice that size.
class WalCheckpointer final
{
public:
    WalCheckpointer(QSqlDatabase serving, QString path,
                    std::chrono::milliseconds interval = std::chrono::milliseconds(1000),
                    int restartAbovePages = 8192);
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

private:
    void run(std::promise<bool>& opened);

    const QString m_path;
    const std::chrono::milliseconds m_interval;
    const int m_restartAbovePages;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace morlix::server
