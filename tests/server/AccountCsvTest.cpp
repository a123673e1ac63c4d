/*
 * Follows a contestant file from its bytes to the accounts read from it: decoding, splitting into
 * numbered records, and the checks on each contestant. Line numbers are carried through all of
 * these steps, because the person who repairs the file finds the bad lines by them. The account
 * listing is tested in the other direction by reading its CSV back with the same reader. A last
 * test covers the check of who owns a folder.
 */
#include "admin/AccountCsv.h"
#include "admin/AccountList.h"
#include "admin/CsvReader.h"
#include "admin/FolderOwner.h"
#include "common/GbkCodec.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using namespace morlix::server;

QString linesOf(const QList<CsvProblem>& problems)
{
    QStringList lines;
    for (const CsvProblem& problem : problems)
        lines.append(QString::number(problem.line));
    return lines.join(u',');
}

// "line[field|field]" for each record, one after the other.
QString shown(const QList<CsvRecord>& records)
{
    QString text;
    for (const CsvRecord& record : records)
        text += QString::number(record.line) + u'[' + record.fields.join(u'|') + u']';
    return text;
}

TEST(CsvReaderTest, ReadsRfc4180RecordsNumberedByTheLineTheyBeginOn)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* records;
        const char* problemLines;
    } cases[] = {
        {"plain, CRLF", "a,b\r\nc,d\r\n", "1[a|b]2[c|d]", ""},
        {"LF, CR and no end", "a\nb\rc", "1[a]2[b]3[c]", ""},
        {"empty fields", ",,\n", "1[||]", ""},
        {"blank lines are no records", "\n\na\r\n\r\nb", "3[a]5[b]", ""},
        {"quoted comma, quote and line end", "\"x,y\",\"say \"\"hi\"\"\",\"two\nlines\"\nz",
         "1[x,y|say \"hi\"|two\nlines]3[z]", ""},
        {"a quote inside a plain field", "a,b\"c\nd", "2[d]", "1"},
        {"text after a closing quote", "\"a\"b,c\nd", "2[d]", "1"},
        {"a quote left open", "a\n\"b,c\nd\n", "1[a]", "2"},
    };
    for (const auto& c : cases) {
        const CsvTable table = readCsv(QString::fromUtf8(c.text));
        EXPECT_EQ(shown(table.records), QString::fromUtf8(c.records)) << c.name;
        EXPECT_EQ(linesOf(table.problems), QString::fromLatin1(c.problemLines)) << c.name;
    }
}

TEST(CsvReaderTest, TakesUtf8AndFallsBackToGbk)
{
    // The byte order mark is removed and does not become part of the first field.
    EXPECT_EQ(decodeUtf8OrGbk(QByteArray("\xEF\xBB\xBF") + QStringLiteral("张三").toUtf8()),
              QStringLiteral("张三"));
    // GBK is tried only when the bytes are not valid UTF-8. Here the first two are D5 C5, and C5
    // cannot follow D5 in UTF-8.
    EXPECT_EQ(decodeUtf8OrGbk(toGbk(u"张三,李四")), QStringLiteral("张三,李四"));
}

TEST(AccountCsvTest, ReadsContestantsAfterAnOptionalHeader)
{
    const QByteArray file = "Name,Password,Nickname,Contest\r\n"
                            "zhang3,pw123,\"Zhang, the third\",free\r\n" +
                            toGbk(u"li4,密码1,李四,PRIZE\r\n");
    const AccountCsv read = readAccountCsv(file);
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.value(0).text.toStdString();
    ASSERT_EQ(read.accounts.size(), 2);
    EXPECT_EQ(read.accounts[0].line, 2);
    EXPECT_EQ(read.accounts[0].nickName, QStringLiteral("Zhang, the third"));
    EXPECT_FALSE(read.accounts[0].vip);
    EXPECT_EQ(read.accounts[1].name, QStringLiteral("li4"));
    // The password is held as GBK bytes, while the name and the nickname are Unicode text.
    EXPECT_EQ(read.accounts[1].password, toGbk(u"密码1"));
    EXPECT_EQ(read.accounts[1].nickName, QStringLiteral("李四"));
    EXPECT_TRUE(read.accounts[1].vip);
}

TEST(AccountCsvTest, NamesEveryBadLineAndKeepsOnlyTheGoodOnes)
{
    const QByteArray file = "ok1,pw,Nick,free\n"                               // 1
                            "ok1,pw,Again,free\n"                              // 2 repeated name
                            ",pw,Nick,free\n"                                  // 3 empty name
                            "ok3,,Nick,free\n"                                 // 4 empty password
                            "ok4,pw,,free\n"                                   // 5 empty nickname
                            "ok5,pw,Nick,gold\n"                               // 6 unknown contest
                            "ok6,pw,Nick\n"                                    // 7 three fields
                            "has blank,pw,Nick,free\n"                         // 8 name rule
                            "ok8, pw,Nick,free\n"                              // 9 password rule
                            "abcdefghijabcdefghijabcdefghijabc,pw,Nick,free\n" // 10 name too long
                            "ok10,pw,0123456789012345678901234567890,free\n"   // 11 nickname too long
                            "ok11,pw,\"a\x01\",free\n"                         // 12 control character
                            "ok12,pw,\xF0\x9F\x98\x80,free\n";                 // 13 not in GBK
    const AccountCsv read = readAccountCsv(file);
    EXPECT_EQ(linesOf(read.problems), QStringLiteral("2,3,4,5,6,7,8,9,10,11,12,13"));
    ASSERT_EQ(read.accounts.size(), 1);
    EXPECT_EQ(read.accounts[0].name, QStringLiteral("ok1"));
    // The problem of a repeated name also points to the line that used it first, and that first
    // line stays good.
    EXPECT_TRUE(read.problems[0].text.contains(QStringLiteral("line 1")))
        << read.problems[0].text.toStdString();
}

TEST(AccountListTest, CsvQuotesFieldsAndDefusesFormulas)
{
    AccountListing account;
    account.name = QStringLiteral("a1");
    // Holds quotes and a comma, which need CSV quoting, and begins with "=", which a spreadsheet
    // would run as a formula.
    account.nickName = QStringLiteral("=HYPERLINK(\"x\",\"y\")");
    account.created = QDateTime(QDate(2026, 12, 15), QTime(1, 2, 3), Qt::UTC);
    const QString csv = accountsCsv({account});
    const CsvTable back = readCsv(csv);
    ASSERT_TRUE(back.problems.isEmpty());
    // The header row and one account.
    ASSERT_EQ(back.records.size(), 2);
    EXPECT_EQ(back.records[0].fields.first(), QStringLiteral("name"));
    // The apostrophe in front makes a spreadsheet show the value as text. It is really in the
    // file, so reading the CSV back returns it too.
    EXPECT_EQ(back.records[1].fields[1], u'\'' + account.nickName);
    EXPECT_EQ(back.records[1].fields[4], QString()) << "never signed in";
    EXPECT_EQ(back.records[1].fields[5], QStringLiteral("no"));
    EXPECT_TRUE(accountsTable({account}).endsWith(QStringLiteral("1 accounts")));
}

TEST(FolderOwnerTest, NamesTheOwnerToAnyOtherUser)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QFileInfo info(dir.path());
    // An empty text means that there is no problem.
    EXPECT_TRUE(folderOwnerProblem(dir.path(), info.ownerId()).isEmpty());
    // Any other id stands for another user, so the test needs no second system account.
    const QString problem = folderOwnerProblem(dir.path(), info.ownerId() + 1);
    EXPECT_TRUE(problem.contains(info.owner())) << problem.toStdString();
}

} // namespace
} // namespace morlix::test
