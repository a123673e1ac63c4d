#pragma once

#include <QString>

namespace morlix::server {

// The two contests of the service. Every account plays exactly one of them: the prize contest when
// it was opened as a prize account, the free contest otherwise.
struct Contest
{
    int gameId = 0;
    QString name;           // no blanks or commas: it travels inside a comma list
    QString permittedKinds; // kind letters of the securities this contest trades
    double initialCapital = 0;
};

inline const Contest& freeContest()
{
    static const Contest contest{101, QStringLiteral("禾岚网免费模拟炒股大赛"), QStringLiteral("ABCEFZ"),
                                 1000000.0};
    return contest;
}

inline const Contest& prizeContest()
{
    static const Contest contest{202, QStringLiteral("禾岚网有奖模拟炒股大赛"), QStringLiteral("ACEZ"),
                                 500000.0};
    return contest;
}

inline const Contest& contestOf(bool vip)
{
    return vip ? prizeContest() : freeContest();
}

} // namespace morlix::server
