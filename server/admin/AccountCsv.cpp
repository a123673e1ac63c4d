#include "admin/AccountCsv.h"

#include "common/GbkCodec.h"
#include "store/AccountRules.h"

#include <QHash>

namespace morlix::server {

namespace {

constexpr int fieldCount = 4;

bool isHeader(const CsvRecord& record)
{
    static const QStringList header = {QStringLiteral("name"), QStringLiteral("password"),
                                       QStringLiteral("nickname"), QStringLiteral("contest")};
    if (record.fields.size() != fieldCount)
        return false;
    for (int i = 0; i < fieldCount; ++i) {
        if (record.fields[i].trimmed().compare(header[i], Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// Text that the client cannot send or show: control characters, and what GBK cannot encode (also what
// a file that is neither UTF-8 nor GBK decodes to).
QString textProblem(const QString& what, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return QStringLiteral("the %1 holds a control character").arg(what);
        if (c.unicode() == 0xFFFD || c.category() == QChar::Other_PrivateUse)
            return QStringLiteral("the %1 holds bytes that are neither UTF-8 nor GBK").arg(what);
    }
    if (fromGbk(toGbk(text)) != text)
        return QStringLiteral("the %1 holds characters that GBK cannot encode").arg(what);
    return {};
}

QString lineProblem(const CsvRecord& record, AccountLine& account)
{
    if (record.fields.size() != fieldCount)
        return QStringLiteral("%1 fields where name,password,nickname,contest are 4")
            .arg(record.fields.size());
    const QString& name = record.fields[0];
    const QString& password = record.fields[1];
    const QString& nickName = record.fields[2];
    const QString contest = record.fields[3].trimmed().toLower();
    const struct
    {
        const char* what;
        const QString& text;
    } fields[] = {{"name", name}, {"password", password}, {"nickname", nickName}};
    for (const auto& field : fields) {
        if (field.text.isEmpty())
            return QStringLiteral("the %1 is empty").arg(QString::fromLatin1(field.what));
        if (QString problem = textProblem(QString::fromLatin1(field.what), field.text); !problem.isEmpty())
            return problem;
    }
    if (QString problem = accountNameProblem(name); !problem.isEmpty())
        return problem;
    account.password = toGbk(password);
    if (QString problem = passwordProblem(account.password); !problem.isEmpty())
        return problem;
    if (nickName.size() > maxNickNameLength)
        return QStringLiteral("the nickname has more than %1 characters").arg(maxNickNameLength);
    if (contest != QStringLiteral("free") && contest != QStringLiteral("prize"))
        return QStringLiteral("the contest is \"%1\", not free or prize").arg(record.fields[3]);
    account.line = record.line;
    account.name = name;
    account.nickName = nickName;
    account.vip = contest == QStringLiteral("prize");
    return {};
}

} // namespace

AccountCsv readAccountCsv(const QByteArray& bytes)
{
    CsvTable table = readCsv(decodeUtf8OrGbk(bytes));
    AccountCsv result;
    result.problems = std::move(table.problems);
    if (!table.records.isEmpty() && isHeader(table.records.first()))
        table.records.removeFirst();
    QHash<QString, int> lineOfName;
    for (const CsvRecord& record : std::as_const(table.records)) {
        AccountLine account;
        QString problem = lineProblem(record, account);
        if (problem.isEmpty()) {
            if (const auto first = lineOfName.constFind(account.name); first != lineOfName.cend())
                problem = QStringLiteral("the name %1 is on line %2 already").arg(account.name).arg(*first);
            else
                lineOfName.insert(account.name, record.line);
        }
        if (problem.isEmpty())
            result.accounts.append(account);
        else
            result.problems.append({record.line, problem});
    }
    std::stable_sort(result.problems.begin(), result.problems.end(),
                     [](const CsvProblem& a, const CsvProblem& b) { return a.line < b.line; });
    return result;
}

} // namespace morlix::server
