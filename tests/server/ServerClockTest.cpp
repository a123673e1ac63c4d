#include "FakeClock.h"

#include "ContestServer.h"
#include "ServerClock.h"
#include "admin/AdminCommands.h"
#include "store/Database.h"
#include "store/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// The offset of "admin set-clock" moves the clock the server was given, and a new offset is seen once a
// second of that clock's tick has passed: the market's hours are tested by moving a fake clock.
TEST(ServerClockTest, MovesTheGivenClockByTheStoredOffsetAndReadsItAgainAfterASecondOfItsTick)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Result<std::unique_ptr<server::Database>> database =
        server::Database::open(dir.filePath(QStringLiteral("contest.db")));
    ASSERT_TRUE(database) << database.error().toStdString();
    server::SettingsStore settings((*database)->handle());
    constexpr qint64 hourMs = 3'600'000;
    ASSERT_TRUE(settings.setClockOffsetMs(hourMs));
    FakeClock base;
    const server::ServerClock clock((*database)->handle(), base);
    EXPECT_EQ(clock.now(), base.now().addMSecs(hourMs));

    ASSERT_TRUE(settings.setClockOffsetMs(-hourMs));
    base.advanceMs(999);
    EXPECT_EQ(clock.now(), base.now().addMSecs(hourMs)) << "the offset is read at most once a second";
    EXPECT_EQ(clock.tickMs(), base.tickMs());
    base.advanceMs(1);
    EXPECT_EQ(clock.now(), base.now().addMSecs(-hourMs));
}

// "admin set-clock" measures the offset from the clock main hands it, so the server's clock then reads
// the time asked for.
TEST(ServerClockTest, SetClockStoresTheOffsetFromTheGivenClock)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Result<std::unique_ptr<server::Database>> database =
        server::Database::open(server::databasePath(dir.path()));
    ASSERT_TRUE(database) << database.error().toStdString();
    const FakeClock base;
    const Result<QString> done =
        server::runAdminCommand({QStringLiteral("set-clock"), QStringLiteral("2026-12-16 09:30:00"),
                                 QStringLiteral("--data"), dir.path()},
                                base);
    ASSERT_TRUE(done) << done.error().toStdString();
    EXPECT_EQ(server::SettingsStore((*database)->handle()).clockOffsetMs(),
              base.now().msecsTo(QDateTime(QDate(2026, 12, 16), QTime(9, 30))));
    EXPECT_EQ(server::ServerClock((*database)->handle(), base).now(),
              QDateTime(QDate(2026, 12, 16), QTime(9, 30)));
}

} // namespace
} // namespace morlix::test
