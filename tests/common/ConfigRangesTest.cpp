/*
 * Checks that a setting outside its range is replaced by its default and leaves exactly one
 * warning. A small log class takes over Qt's message handler while a setting is read, so it has to
 * be built before the read.
 */
#include "common/ConfigRanges.h"
#include "common/IniFile.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// Keeps the warnings written while it lives.
class WarningLog
{
public:
    WarningLog()
    {
        lines().clear();
        m_previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type == QtWarningMsg)
                    lines().append(text);
            });
    }
    ~WarningLog() { qInstallMessageHandler(m_previous); }
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    // Static, because Qt takes the handler as a plain function pointer, which cannot carry an
    // object. All logs therefore share one list, and each new one empties it.
    static QStringList& lines()
    {
        static QStringList kept;
        return kept;
    }

private:
    QtMessageHandler m_previous;
};

TEST(ConfigRanges, QuoteIntervalOutsideOneToAnHourIsTheDefaultWithOneLogLine)
{
    struct Case
    {
        const char* file;
        int intervalMs;
        bool logged;
    };
    // The file holds seconds, the result is in milliseconds. 3600 is the last value taken and 3601
    // gives 6000. 2147484 times 1000 no longer fits a 32-bit int, so it must not wrap into a valid
    // interval. A missing key gives the default without a warning.
    const Case cases[] = {
        {"", 6000, false},
        {"[HQ]\r\ninterval=10\r\n", 10000, false},
        {"[HQ]\r\ninterval=1\r\n", 1000, false},
        {"[HQ]\r\ninterval=3600\r\n", 3600000, false},
        {"[HQ]\r\ninterval=0\r\n", 6000, true},
        {"[HQ]\r\ninterval=-5\r\n", 6000, true},
        {"[HQ]\r\ninterval=3601\r\n", 6000, true},
        {"[HQ]\r\ninterval=2147484\r\n", 6000, true},
        {"[HQ]\r\ninterval=99999999999\r\n", 6000, true},
        {"[HQ]\r\ninterval=6s\r\n", 6000, true},
    };
    for (const Case& c : cases) {
        const WarningLog log;
        EXPECT_EQ(quoteIntervalMs(IniFile::fromBytes(c.file)), c.intervalMs) << c.file;
        ASSERT_EQ(log.lines().size(), c.logged ? 1 : 0) << c.file;
        if (c.logged) {
            EXPECT_TRUE(log.lines().first().contains(QStringLiteral("[HQ] interval"))) << c.file;
        }
    }
}

TEST(ConfigRanges, ALowerMaximumGivenAtReadingBoundsTheValue)
{
    const IniFile wide = IniFile::fromBytes("[news]\r\nWidth=1280\r\nHeight=-1\r\n");
    {
        const WarningLog log;
        EXPECT_EQ(readCheckedInteger(wide, ConfigRanges::NewsWidth, 1280), 1280);
        EXPECT_TRUE(log.lines().isEmpty());
    }
    const WarningLog log;
    // 1280 is above the maximum of 1024 given here, and the result is the default 420, not 1024
    // itself.
    EXPECT_EQ(readCheckedInteger(wide, ConfigRanges::NewsWidth, 1024), 420);
    EXPECT_EQ(readCheckedInteger(wide, ConfigRanges::NewsHeight, 768), 300);
    EXPECT_EQ(log.lines().size(), 2);
}

} // namespace
} // namespace morlix::test
