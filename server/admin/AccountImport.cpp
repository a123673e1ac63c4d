#include "admin/AccountImport.h"

#include "Contests.h"
#include "admin/AccountCsv.h"
#include "market/Market.h"
#include "store/AccountStore.h"
#include "store/PasswordHash.h"
#include "store/PreparedQueries.h"
#include "store/SqlDialect.h"
#include "store/SqlTransaction.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace morlix::server {

namespace {

// Of the bad lines, this many are named; a file with more has a wrong layout anyway.
constexpr qsizetype namedProblems = 200;
// The lowest priority that still runs while the machine has nothing else to do.
constexpr int hashingNiceness = 10;

QString problemsText(const QList<CsvProblem>& problems)
{
    QString text = QStringLiteral("%1 %2 cannot be imported; nothing was added:")
                       .arg(problems.size())
                       .arg(problems.size() == 1 ? QStringLiteral("line") : QStringLiteral("lines"));
    for (qsizetype i = 0; i < problems.size() && i < namedProblems; ++i)
        text += QStringLiteral("\n  line %1: %2").arg(problems[i].line).arg(problems[i].text);
    if (problems.size() > namedProblems)
        text += QStringLiteral("\n  and %1 more").arg(problems.size() - namedProblems);
    return text;
}

// Hashing is slow on purpose (PBKDF2): it runs on every core, but behind the server's own work when
// the server runs on the same machine.
std::vector<PasswordHash> hashAll(const QList<AccountLine>& accounts)
{
    std::vector<PasswordHash> hashes(static_cast<size_t>(accounts.size()));
    std::atomic<qsizetype> next = 0;
    const auto work = [&] {
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), hashingNiceness);
        for (qsizetype i = next++; i < accounts.size(); i = next++)
            hashes[static_cast<size_t>(i)] = PasswordHash::make(accounts[i].password);
    };
    std::vector<std::thread> workers;
    const int count = qMax(1, QThread::idealThreadCount());
    for (int n = 0; n < count; ++n)
        workers.emplace_back(work);
    for (std::thread& worker : workers)
        worker.join();
    return hashes;
}

// Takes back the accounts an import wrote before it failed, in the same short transactions.
Status removeAccounts(QSqlDatabase db, const QList<qint64>& ids, ImportPacing pacing)
{
    PreparedQueries sql(db);
    for (qsizetype first = 0; first < ids.size();) {
        if (first > 0)
            QThread::msleep(pacing.pauseMs);
        SqlTransaction transaction(db);
        Status done = transaction.begun();
        QElapsedTimer spent;
        spent.start();
        for (const qsizetype begin = first;
             done && first < ids.size() && (first == begin || spent.elapsed() < pacing.writeBudgetMs);
             ++first) {
            done = sql.exec(QStringLiteral("DELETE FROM mk_account WHERE account_id = ?"), {ids[first]});
            if (done)
                done = sql.exec(QStringLiteral("DELETE FROM accounts WHERE id = ?"), {ids[first]});
        }
        if (done)
            done = transaction.commit();
        if (!done)
            return done;
    }
    return Status::success();
}

// Writes accounts from `next` on in one transaction until the pacing's budget is spent (one account at
// least), and moves `next` past them.
Status writeChunk(QSqlDatabase db, Market& market, const QList<AccountLine>& lines,
                  const std::vector<PasswordHash>& hashes, qsizetype& next, ImportPacing pacing,
                  QList<qint64>& chunk)
{
    AccountStore accounts(db);
    SqlTransaction transaction(db);
    if (Status begun = transaction.begun(); !begun)
        return begun;
    QElapsedTimer spent;
    spent.start();
    while (next < lines.size() && (chunk.isEmpty() || spent.elapsed() < pacing.writeBudgetMs)) {
        const AccountLine& line = lines[next];
        // Checked again in the transaction: someone may have taken the name since.
        if (accounts.findByName(line.name))
            return Status::failure(QStringLiteral("line %1: the name %2 was taken during the import")
                                       .arg(line.line)
                                       .arg(line.name));
        const Result<Account> account =
            accounts.createHashed(line.name, hashes[static_cast<size_t>(next)], line.vip, line.nickName);
        const Status opened = account ? market.openAccount(account->id, contestOf(line.vip).initialCapital)
                                      : Status::failure(account.error());
        if (!opened)
            return Status::failure(QStringLiteral("line %1: %2").arg(line.line).arg(opened.error()));
        chunk.append(account->id);
        ++next;
    }
    return transaction.commit();
}

} // namespace

Result<QString> importAccounts(QSqlDatabase db, Market& market, const QByteArray& fileBytes,
                               const std::function<void(const QString&)>& progress, ImportPacing pacing)
{
    AccountCsv file = readAccountCsv(fileBytes);
    const AccountStore accounts(db);
    for (const AccountLine& account : std::as_const(file.accounts)) {
        if (accounts.findByName(account.name))
            file.problems.append({account.line, QStringLiteral("the name %1 is taken").arg(account.name)});
    }
    if (!file.problems.isEmpty()) {
        std::stable_sort(file.problems.begin(), file.problems.end(),
                         [](const CsvProblem& a, const CsvProblem& b) { return a.line < b.line; });
        return Result<QString>::failure(problemsText(file.problems));
    }
    if (file.accounts.isEmpty())
        return Result<QString>::failure(QStringLiteral("The file holds no accounts"));

    progress(QStringLiteral("Every line is right; hashing %1 passwords").arg(file.accounts.size()));
    const std::vector<PasswordHash> hashes = hashAll(file.accounts);
    progress(QStringLiteral("Writing the accounts"));
    // PostgreSQL writes them in one transaction, which holds up no other: all or none, as checked.
    const bool sqlite = dialectOf(db) == SqlDialect::Sqlite;
    if (!sqlite)
        pacing.writeBudgetMs = std::numeric_limits<qint64>::max();
    QList<qint64> written;
    for (qsizetype next = 0; next < file.accounts.size();) {
        if (next > 0)
            QThread::msleep(pacing.pauseMs);
        QList<qint64> chunk;
        // The chunk's transaction has ended, committed or rolled back, before anything is taken back.
        if (Status done = writeChunk(db, market, file.accounts, hashes, next, pacing, chunk); !done) {
            if (Status removed = removeAccounts(db, written, pacing); !removed)
                return Result<QString>::failure(
                    QStringLiteral("%1; the %2 accounts written before it could not be taken out again (%3): "
                                   "see list-accounts")
                        .arg(done.error())
                        .arg(written.size())
                        .arg(removed.error()));
            return Result<QString>::failure(done.error() + QStringLiteral("; nothing was added"));
        }
        written += chunk;
    }
    const auto prize = std::count_if(file.accounts.cbegin(), file.accounts.cend(),
                                     [](const AccountLine& line) { return line.vip; });
    return QStringLiteral("Imported %1 accounts: %2 in the free contest, %3 in the prize contest")
        .arg(written.size())
        .arg(written.size() - prize)
        .arg(prize);
}

} // namespace morlix::server
