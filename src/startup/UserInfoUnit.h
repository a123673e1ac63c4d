#pragma once

#include "common/Result.h"

#include <QString>
#include <QStringList>

namespace morlix {

// The signed-in contestant's profile: identity from the login reply, contest data, funds and
// holdings from the profile reply. A new profile has empty texts, zero numbers and empty lists.
class TUserInfo
{
public:
    QStringList MoneyValues;
    QStringList Holdings;
    qint32 TeamId = 0;
    QString ContestName;
    QString PermittedKinds;
    QString InitialCapital;
    qint32 ServerId = 0;
    qint64 DigitalId = 0;
    QString UserName;
    QString NickName;
    qint32 WebId = 0;
    qint32 GroupId = 0;
    QString ServiceId;
    qint32 CurrentGameId = 0;

    // Reads the JSON object of the login reply. Keys that are absent leave their fields unchanged.
    // Numbers may come as JSON numbers or as strings holding a number; fractions are rounded to the
    // nearest integer, and a value outside the 32-bit range is refused rather than wrapped. A number
    // given for a text field is taken as its text. Keys are read in the order of the fields above, and
    // on a failure the fields read before it keep their new values.
    Status ParseLoginReply(const QString& payload);

    // Reads "team,contest,kinds,capital|fund,fund,...|row;row;...". Never fails: missing segments
    // leave the lists empty and a short first segment leaves the contest fields unchanged.
    void ParseProfileReply(const QString& payload);
};

} // namespace morlix
