#include "startup/UserInfoUnit.h"

#include "common/CommaText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>
#include <limits>
#include <optional>

namespace morlix {

namespace {

QString keyError(QLatin1StringView key, const QString& problem)
{
    return QStringLiteral("登录回复有误：\"%1\"%2").arg(key, problem);
}

// A number in the JSON value (a JSON number or a string holding one), rounded to the nearest integer.
Result<qint32> readInteger(const QJsonValue& value, QLatin1StringView key)
{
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
        if (std::trunc(number) == number && std::fabs(number) <= exactLimit)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    return Result<QString>::failure(keyError(key, QStringLiteral("不是文字。")));
}

} // namespace

Status TUserInfo::ParseLoginReply(const QString& payload)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Status::failure(QStringLiteral("登录回复有误：") + parseError.errorString());
    if (!document.isObject())
        return Status::failure(QStringLiteral("登录回复有误：不是 JSON 对象。"));
    const QJsonObject reply = document.object();

    const auto integerField = [&reply](QLatin1StringView key, auto& field) -> Status {
        if (!reply.contains(key))
            return Status::success();
        const auto read = readInteger(reply.value(key), key);
        if (!read)
            return Status::failure(read.error());
        field = *read;
        return Status::success();
    };
    const auto textField = [&reply](QLatin1StringView key, QString& field) -> Status {
        if (!reply.contains(key))
            return Status::success();
        const auto read = readText(reply.value(key), key);
        if (!read)
            return Status::failure(read.error());
        field = *read;
        return Status::success();
    };

    if (Status s = integerField(QLatin1StringView("digitalid"), DigitalId); !s)
        return s;
    if (Status s = textField(QLatin1StringView("userName"), UserName); !s)
        return s;
    if (Status s = integerField(QLatin1StringView("webId"), WebId); !s)
        return s;
    if (Status s = integerField(QLatin1StringView("groupId"), GroupId); !s)
        return s;
    if (Status s = textField(QLatin1StringView("nickName"), NickName); !s)
        return s;
    if (Status s = textField(QLatin1StringView("serviceId"), ServiceId); !s)
        return s;
    return integerField(QLatin1StringView("currentGameId"), CurrentGameId);
}

void TUserInfo::ParseProfileReply(const QString& payload)
{
    MoneyValues.clear();
    Holdings.clear();
    if (payload.isEmpty())
        return;
    QString rest = payload;
    rest.remove(QLatin1Char(' '));

    qsizetype bar = rest.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        const QStringList contest = splitCommaText(QStringView(rest).left(bar));
        rest.remove(0, bar + 1);
        if (contest.size() >= 4 && !contest.at(0).isEmpty()) {
            bool ok = false;
            const int team = contest.at(0).toInt(&ok);
            TeamId = ok ? team : 0;
            ContestName = contest.at(1);
            PermittedKinds = contest.at(2);
            InitialCapital = contest.at(3);
        }
    }

    bar = rest.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        MoneyValues = splitCommaText(QStringView(rest).left(bar));
        rest.remove(0, bar + 1);
    }

    if (rest.isEmpty())
        return;
    Holdings = rest.split(QLatin1Char(';'));
    if (rest.endsWith(QLatin1Char(';')))
        Holdings.removeLast();
}

} // namespace morlix
