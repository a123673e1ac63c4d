// An operator's import file: any bytes are read without crashing, every record and problem is numbered
// by a line of the file, records come in line order, and every account read keeps the rules of an
// account, with no name twice.
#include "admin/AccountCsv.h"
#include "admin/CsvReader.h"
#include "store/AccountRules.h"

#include <QSet>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace morlix::server;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = decodeUtf8OrGbk(bytes);
    const int lines = static_cast<int>(text.count(u'\n') + text.count(u'\r')) + 1;

    const CsvTable table = readCsv(text);
    int previous = 0;
    for (const CsvRecord& record : table.records) {
        if (record.line <= previous || record.line > lines || record.fields.isEmpty())
            std::abort();
        previous = record.line;
    }

    const AccountCsv read = readAccountCsv(bytes);
    QSet<QString> names;
    for (const AccountLine& account : read.accounts) {
        if (account.line < 1 || account.line > lines || names.contains(account.name) ||
            !accountNameProblem(account.name).isEmpty() || !passwordProblem(account.password).isEmpty() ||
            account.nickName.isEmpty() || account.nickName.size() > maxNickNameLength)
            std::abort();
        names.insert(account.name);
    }
    for (const CsvProblem& problem : read.problems) {
        if (problem.line < 1 || problem.line > lines || problem.text.isEmpty())
            std::abort();
    }
    return 0;
}
