#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace morlix {

// What the application server tells about the signed-in contestant: the login reply of login.dll
// and the profile reply of userinfo.dll.

// The first segment of the profile reply.
struct ContestRecord
{
    qint32 teamId = 0; // 0 when the item is not a number
    QByteArray contestName;
    QByteArray permittedKinds; // the kind letters the contest trades
    QByteArray initialCapital;

    friend bool operator==(const ContestRecord&, const ContestRecord&) = default;
};

// "team,contest,kinds,capital|fund,fund,...|row;row;...": the contest, the fund figures
// (protocol/AccountRecords.h, FundFigures) and the holdings rows (HoldingRecord). Blanks are not part
// of any item.
struct ProfileRecord
{
    // Absent when the first segment is missing, has fewer than four items or no team.
    std::optional<ContestRecord> contest;
    // Absent when the segment is not closed by its "|".
    std::optional<QList<QByteArray>> fundFigures;
    QList<QByteArray> holdings;

    // A reply with all three segments and the contest: anything less was cut off or is something
    // else.
    bool complete() const { return contest && fundFigures; }

    friend bool operator==(const ProfileRecord&, const ProfileRecord&) = default;
};
// Items are written as they are: the server's texts hold no comma, quote or blank.
QByteArray writeContestRecord(const ContestRecord& record);
// The three segments joined by "|": the contest (writeContestRecord), the fund figures
// (writeFundFigures) and the holdings rows (writeHoldingRows).
QByteArray writeProfileSegments(QByteArrayView contest, QByteArrayView fundFigures,
                                QByteArrayView holdingRows);
// Only the segments the record has: without the fund figures no second "|", without either no "|".
QByteArray writeProfileRecord(const ProfileRecord& record);
// Reads whatever segments the payload has; a payload without "|" is all holdings rows.
ProfileRecord readProfileRecord(QByteArrayView payload);

// The login reply: one JSON object whose keys are each optional.
struct LoginRecord
{
    std::optional<qint64> digitalId; // "digitalid", read within the 32-bit range
    std::optional<QString> userName;
    std::optional<qint32> webId;
    std::optional<qint32> groupId;
    std::optional<QString> nickName;
    std::optional<QString> serviceId;
    std::optional<qint32> currentGameId;

    friend bool operator==(const LoginRecord&, const LoginRecord&) = default;
};
// The keys present, as JSON numbers and strings, in GBK.
QByteArray writeLoginRecord(const LoginRecord& record);
// Reads the keys in the order of the fields. A number may come as a JSON number or as a string
// holding one; fractions are rounded to the nearest integer, and a value outside the 32-bit range is
// refused rather than wrapped. A number given for a text is taken as its text. On a failure the keys
// read before the one that failed are in `record`.
[[nodiscard]] Status readLoginRecord(QByteArrayView payload, LoginRecord& record);

} // namespace morlix
