/*
 * Writes and reads two kinds of user data: a profile as separated text and a login reply as a JSON
 * object in GBK. The profile has up to three parts split by '|', contest, fund figures and
 * holdings, and the number of bars tells the reader which parts are there. The login functions
 * share one set of key names, and a field without a value is left out of the object. Reading a
 * profile is lenient and skips a contest it cannot use, while reading a login reply stops at the
 * first bad field and returns a message.
 */
#include "protocol/UserInfoRecord.h"

#include "common/GbkCodec.h"
#include "protocol/RecordText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QLatin1StringView>
#include <QLocale>

#include <cmath>
#include <limits>

namespace morlix {

namespace {

// The least number of items that make a contest; items beyond the fourth are ignored.
constexpr qsizetype contestItemCount = 4;

QString keyError(QLatin1StringView key, const QString& problem)
{
    return QStringLiteral("登录回复有误：\"%1\"%2").arg(key, problem);
}

// A number in the JSON value (a JSON number or a string holding one), rounded to the nearest integer.
Result<qint32> readInteger(const QJsonValue& value, QLatin1StringView key)
{
    // Stays empty for null, booleans, arrays, objects and strings that do not parse, which then
    // all fail with the same message.
    std::optional<double> number;
    if (value.isDouble()) {
        number = value.toDouble();
    } else if (value.isString()) {
        bool ok = false;
        const double parsed = value.toString().trimmed().toDouble(&ok);
        if (ok)
            number = parsed;
    }
    if (!number || !std::isfinite(*number))
        return Result<qint32>::failure(keyError(key, QStringLiteral("不是数字。")));
    const double rounded = std::round(*number);
    // The range is tested after rounding and before the cast, which would be undefined outside it:
    // 2147483647.4 rounds to 2147483647 and passes, 2147483647.5 rounds to 2147483648 and fails.
    if (rounded < std::numeric_limits<qint32>::min() || rounded > std::numeric_limits<qint32>::max())
        return Result<qint32>::failure(keyError(key, QStringLiteral("超出整数范围。")));
    return static_cast<qint32>(rounded);
}

// A text in the JSON value; a number is taken as its text, whole numbers without a fraction part.
Result<QString> readText(const QJsonValue& value, QLatin1StringView key)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        const double number = value.toDouble();
        constexpr double exactLimit = 9007199254740992.0; // 2^53: doubles are exact integers below it
        // Going through an integer keeps large ids out of exponent form and gives 12.0 as "12".
        if (std::trunc(number) == number && std::fabs(number) <= exactLimit)
            return QString::number(static_cast<qint64>(number));
        // The shortest digits that read back as the same double, so 0.1 stays "0.1".
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    return Result<QString>::failure(keyError(key, QStringLiteral("不是文字。")));
}

// Both writeLoginRecord and readLoginRecord use these keys, and JSON keys are case-sensitive: this
// one is all lower case, unlike the others.
const QLatin1StringView digitalIdKey("digitalid");
const QLatin1StringView userNameKey("userName");
const QLatin1StringView webIdKey("webId");
const QLatin1StringView groupIdKey("groupId");
const QLatin1StringView nickNameKey("nickName");
const QLatin1StringView serviceIdKey("serviceId");
const QLatin1StringView currentGameIdKey("currentGameId");

} // namespace

QByteArray writeContestRecord(const ContestRecord& record)
{
    // readProfileRecord takes these four items by position, so their order is part of the format.
    // Nothing is escaped here, so the texts must hold none of the separators.
    return QByteArray::number(record.teamId) + ',' + record.contestName + ',' + record.permittedKinds + ',' +
           record.initialCapital;
}

QByteArray writeProfileSegments(QByteArrayView contest, QByteArrayView fundFigures,
                                QByteArrayView holdingRows)
{
    QByteArray text;
    text.reserve(contest.size() + fundFigures.size() + holdingRows.size() + 2);
    return text.append(contest).append('|').append(fundFigures).append('|').append(holdingRows);
}

QByteArray writeProfileRecord(const ProfileRecord& record)
{
    const QByteArray contest = record.contest ? writeContestRecord(*record.contest) : QByteArray();
    const QByteArray holdings = record.holdings.join(';');
    // Fund figures force the three-part form. Without a contest the text starts with '|', so the
    // figures still stand in the second part.
    if (record.fundFigures)
        return writeProfileSegments(contest, record.fundFigures->join(','), holdings);
    // One bar means contest and holdings, no bar means holdings alone.
    return record.contest ? contest + '|' + holdings : holdings;
}

ProfileRecord readProfileRecord(QByteArrayView payload)
{
    ProfileRecord record;
    // Has to live as long as rest, which is only a view into it.
    const QByteArray text = withoutBlanks(payload);
    QByteArrayView rest = text;

    if (const qsizetype bar = indexOfSeparator(rest, '|'); bar >= 0) {
        const QList<QByteArray> contest = readCommaItems(rest.first(bar));
        rest = rest.sliced(bar + 1);
        // A contest part that is too short or starts with an empty item leaves record.contest
        // unset, but its text is consumed all the same, so the parts behind it keep their places.
        if (contest.size() >= contestItemCount && !contest.first().isEmpty()) {
            bool ok = false;
            const int team = contest[0].toInt(&ok);
            // A team id that is not a number becomes 0 and the contest is kept.
            record.contest = ContestRecord{ok ? team : 0, contest[1], contest[2], contest[3]};
        }
        // A second bar makes the middle part fund figures: "A|B|C" has figures B and holdings C,
        // while "A|B" has holdings B and leaves the figures unset.
        if (const qsizetype next = indexOfSeparator(rest, '|'); next >= 0) {
            record.fundFigures = readCommaItems(rest.first(next));
            rest = rest.sliced(next + 1);
        }
    }

    // An empty last part means no holdings, not one empty row.
    if (rest.isEmpty())
        return record;
    for (QByteArrayView row : splitRecordText(rest, ';'))
        record.holdings.append(row.toByteArray());
    // A closing ';' ends the last row and opens no new one, so the piece behind it is dropped:
    // "a;b;" gives a and b.
    if (rest.endsWith(';'))
        record.holdings.removeLast();
    return record;
}

QByteArray writeLoginRecord(const LoginRecord& record)
{
    QJsonObject reply;
    if (record.digitalId)
        reply.insert(digitalIdKey, *record.digitalId);
    if (record.userName)
        reply.insert(userNameKey, *record.userName);
    if (record.webId)
        reply.insert(webIdKey, *record.webId);
    if (record.groupId)
        reply.insert(groupIdKey, *record.groupId);
    if (record.nickName)
        reply.insert(nickNameKey, *record.nickName);
    if (record.serviceId)
        reply.insert(serviceIdKey, *record.serviceId);
    if (record.currentGameId)
        reply.insert(currentGameIdKey, *record.currentGameId);
    // toJson returns UTF-8, so the text is decoded first and then encoded as GBK.
    return toGbk(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
}

Status readLoginRecord(QByteArrayView payload, LoginRecord& record)
{
    QJsonParseError parseError;
    // QJsonDocument parses only UTF-8, hence the conversion from GBK before it.
    const QJsonDocument document = QJsonDocument::fromJson(fromGbk(payload).toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Status::failure(QStringLiteral("登录回复有误：") + parseError.errorString());
    if (!document.isObject())
        return Status::failure(QStringLiteral("登录回复有误：不是 JSON 对象。"));
    const QJsonObject reply = document.object();

    // A missing key is no error and leaves the field as the caller passed it in. A key that is
    // there with null fails in readInteger.
    const auto integerField = [&reply](QLatin1StringView key, auto& field) -> Status {
        if (!reply.contains(key))
            return Status::success();
        const Result<qint32> read = readInteger(reply.value(key), key);
        if (!read)
            return Status::failure(read.error());
        field = *read;
        return Status::success();
    };
    const auto textField = [&reply](QLatin1StringView key, std::optional<QString>& field) -> Status {
        if (!reply.contains(key))
            return Status::success();
        const Result<QString> read = readText(reply.value(key), key);
        if (!read)
            return Status::failure(read.error());
        field = *read;
        return Status::success();
    };

    // Fields are stored one by one, so after a failure the record already holds those read before
    // it; a caller should use it only on success.
    if (Status s = integerField(digitalIdKey, record.digitalId); !s)
        return s;
    if (Status s = textField(userNameKey, record.userName); !s)
        return s;
    if (Status s = integerField(webIdKey, record.webId); !s)
        return s;
    if (Status s = integerField(groupIdKey, record.groupId); !s)
        return s;
    if (Status s = textField(nickNameKey, record.nickName); !s)
        return s;
    if (Status s = textField(serviceIdKey, record.serviceId); !s)
        return s;
    return integerField(currentGameIdKey, record.currentGameId);
}

} // namespace morlix
