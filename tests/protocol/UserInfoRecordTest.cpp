/*
 * Checks the two text forms in which user data travel: the profile, whose segments are parted by
 * "|", and the login record, which is JSON. For both, records are written, read back and compared,
 * and then hand-written payloads show what the readers accept beyond the writers' own output. The
 * remaining cases fix how much of a record is left when a part is absent or unreadable.
 */
#include "protocol/UserInfoRecord.h"

#include "common/GbkCodec.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

QByteArray gbk(const char16_t* text)
{
    return toGbk(QStringView(text));
}

TEST(ProfileRecord, ReadsBackWhatItWrites)
{
    // A reader that split the raw bytes at "|" would cut this name in two, so the case fails
    // unless double-byte characters are respected.
    const ContestRecord contest = {8, gbk(u"亅免费比赛"), "ABZ", "100000.00"}; // "亅" ends in the byte "|"
    const QList<QByteArray> figures = {"95000.00", "100500.00", "5.00%", gbk(u"一段")};
    const QList<QByteArray> rows = {gbk(u"600000,浦发银行,1000"), gbk(u"000001,平安银行,100")};
    // An empty list and std::nullopt are different things here: the first is a segment that is
    // there with nothing in it and leaves the record complete, the second is a segment that is not
    // there and makes it incomplete. Both must survive the round trip.
    const struct
    {
        const char* name;
        ProfileRecord record;
        bool complete;
    } cases[] = {
        {"whole", {contest, figures, rows}, true},
        {"noHoldings", {contest, figures, {}}, true},
        {"noFigures", {contest, QList<QByteArray>(), rows}, true},
        {"figuresCutOff", {contest, std::nullopt, rows}, false},
        {"noContest", {std::nullopt, figures, rows}, false},
        {"holdingsOnly", {std::nullopt, std::nullopt, rows}, false},
        {"nothing", {}, false},
    };
    for (const auto& c : cases) {
        const QByteArray text = writeProfileRecord(c.record);
        const ProfileRecord read = readProfileRecord(text);
        EXPECT_EQ(read, c.record) << c.name << ": " << text.constData();
        EXPECT_EQ(read.complete(), c.complete) << c.name;
    }
    // The two writers must agree byte for byte: figures joined by commas, holdings by semicolons.
    EXPECT_EQ(writeProfileRecord({contest, figures, rows}),
              writeProfileSegments(writeContestRecord(contest), figures.join(','), rows.join(';')));
}

TEST(ProfileRecord, ReadsWhateverSegmentsThePayloadHas)
{
    // Blanks go from the middle of a value as well as from its ends, so "A Z" reads as "AZ".
    const ProfileRecord spaced = readProfileRecord(gbk(u"8, 比 赛,A Z,100000|1 ,2|r 1;r2;"));
    ASSERT_TRUE(spaced.contest);
    EXPECT_EQ(spaced.contest->contestName, gbk(u"比赛"));
    EXPECT_EQ(spaced.contest->permittedKinds, "AZ");
    EXPECT_EQ(spaced.fundFigures, (QList<QByteArray>{"1", "2"}));
    EXPECT_EQ(spaced.holdings, (QList<QByteArray>{"r1", "r2"})) << "blanks go; a last \";\" adds no row";

    // Quotes keep a comma inside one value, so "1,000" is a single figure, and the comma after 2
    // adds no empty third one.
    EXPECT_EQ(readProfileRecord("3,\"A,B\",Z,5|\"1,000\",2|").fundFigures, (QList<QByteArray>{"1,000", "2"}));
    EXPECT_EQ(readProfileRecord("3,\"A,B\",Z,5|\"1,000\",2|").contest->contestName, "A,B");
    // A team that cannot be read as a number still gives a contest, with team 0, while an empty
    // team gives no contest at all.
    EXPECT_EQ(readProfileRecord("x,c,A,1|f|").contest->teamId, 0) << "a team that is no number";
    EXPECT_FALSE(readProfileRecord("8,c,A|f|").contest) << "three contest items";
    EXPECT_FALSE(readProfileRecord(",c,A,1|f|").contest) << "no team";
    // Text without any "|" is taken as holdings alone.
    EXPECT_EQ(readProfileRecord("a;b").holdings, (QList<QByteArray>{"a", "b"}));
    EXPECT_EQ(readProfileRecord(""), ProfileRecord());
}

TEST(LoginRecord, ReadsBackWhatItWrites)
{
    LoginRecord whole;
    whole.digitalId = 12345;
    whole.userName = QStringLiteral("张三");
    whole.webId = 2;
    whole.groupId = 8;
    whole.nickName = QStringLiteral("三\"哥\"");
    whole.serviceId = QStringLiteral("vip");
    whole.currentGameId = 7;
    LoginRecord some;
    some.userName = QStringLiteral("li");
    // The empty record is tried too, and the quotes in the nickname must come back from their JSON
    // escapes.
    for (const LoginRecord& record : {whole, some, LoginRecord()}) {
        LoginRecord read;
        ASSERT_TRUE(readLoginRecord(writeLoginRecord(record), read).ok());
        EXPECT_EQ(read, record);
    }
    EXPECT_EQ(writeLoginRecord(some), R"({"userName":"li"})");
}

TEST(LoginRecord, NumbersAndTextsAsTheyMayCome)
{
    LoginRecord read;
    // Numbers may come as text and texts as numbers. Halves round away from zero, so 2.5 gives 3
    // and -2.5 gives -3, and 12.0 as a text loses its fraction.
    ASSERT_TRUE(
        readLoginRecord(R"({"digitalid":"12","webId":2.5,"groupId":-2.5,"serviceId":12.0})", read).ok());
    EXPECT_EQ(read.digitalId, 12);
    EXPECT_EQ(read.webId, 3);
    EXPECT_EQ(read.groupId, -3);
    EXPECT_EQ(read.serviceId, QStringLiteral("12"));
}

TEST(LoginRecord, FailuresKeepTheKeysReadBefore)
{
    const char* failures[] = {
        "", "[1]", "{", R"({"webId":"x"})", R"({"webId":3000000000})", R"({"userName":[]})"};
    for (const char* payload : failures) {
        LoginRecord read;
        EXPECT_FALSE(readLoginRecord(payload, read).ok()) << payload;
    }
    LoginRecord read;
    // The record is filled while reading, so after a failure the caller holds a partly filled one
    // and must go by the status.
    const Status status = readLoginRecord(R"({"digitalid":5,"userName":"u","webId":"x","groupId":3})", read);
    EXPECT_FALSE(status.ok());
    EXPECT_TRUE(status.error().contains(QStringLiteral("webId")));
    EXPECT_EQ(read.digitalId, 5);
    EXPECT_EQ(read.userName, QStringLiteral("u"));
    EXPECT_FALSE(read.groupId) << "keys after the failing one are not read";
}

} // namespace
} // namespace morlix::test
