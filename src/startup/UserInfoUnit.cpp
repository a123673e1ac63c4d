/*
 * Copies the contents of the login and profile replies into the profile's fields. Each payload is
 * turned back into GBK bytes for the record readers, and the raw texts of the profile record are
 * decoded again afterwards.
 */
#include "startup/UserInfoUnit.h"

#include "common/GbkCodec.h"
#include "protocol/UserInfoRecord.h"

namespace morlix {

namespace {

QStringList decoded(const QList<QByteArray>& items)
{
    GbkDecoder decoder;
    QStringList texts;
    texts.reserve(items.size());
    for (const QByteArray& item : items)
        texts.append(decoder.decode(item));
    return texts;
}

// An empty optional keeps the old value of the field, which is how absent keys leave it unchanged.
template <typename Field, typename Value> void take(Field& field, const std::optional<Value>& value)
{
    if (value)
        field = *value;
}

} // namespace

Status TUserInfo::ParseLoginReply(const QString& payload)
{
    LoginRecord record;
    // The status is held back until the fields are taken over, so a failed read still changes some
    // of them. A caller that needs all or nothing parses into a copy.
    const Status read = readLoginRecord(toGbk(payload), record);
    take(DigitalId, record.digitalId);
    take(UserName, record.userName);
    take(WebId, record.webId);
    take(GroupId, record.groupId);
    take(NickName, record.nickName);
    take(ServiceId, record.serviceId);
    take(CurrentGameId, record.currentGameId);
    return read;
}

void TUserInfo::ParseProfileReply(const QString& payload)
{
    const ProfileRecord record = readProfileRecord(toGbk(payload));
    if (record.contest) {
        TeamId = record.contest->teamId;
        ContestName = fromGbk(record.contest->contestName);
        PermittedKinds = fromGbk(record.contest->permittedKinds);
        InitialCapital = fromGbk(record.contest->initialCapital);
    }
    // Unlike the contest fields, the lists are replaced each time: without fund figures the old
    // ones are cleared.
    MoneyValues = decoded(record.fundFigures.value_or(QList<QByteArray>()));
    Holdings = decoded(record.holdings);
}

} // namespace morlix
