/*
 * Checks how TUserInfo fills its fields from two kinds of server text. ParseLoginReply reads a
 * JSON object and returns a Status, while ParseProfileReply cuts up a text divided by bars, commas
 * and semicolons. Both work on an existing object and may leave fields as they were, so several
 * tests first set old values to tell an untouched field from a cleared one. A login reply that
 * fails halfway is not rolled back.
 */
#include "startup/UserInfoUnit.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

// The additional key "other" is unknown to the parser and must not make the reply fail.
TEST(ParseLoginReply, ReadsEveryKey)
{
    TUserInfo profile;
    const Status status = profile.ParseLoginReply(
        QStringLiteral(R"({"digitalid":123456,"userName":"张三","webId":3,"groupId":7,"nickName":"小张",)"
                       R"("serviceId":"s-9","currentGameId":42,"other":true})"));
    ASSERT_TRUE(status.ok()) << status.error().toStdString();
    EXPECT_EQ(profile.DigitalId, 123456);
    EXPECT_EQ(profile.UserName, QStringLiteral("张三"));
    EXPECT_EQ(profile.WebId, 3);
    EXPECT_EQ(profile.GroupId, 7);
    EXPECT_EQ(profile.NickName, QStringLiteral("小张"));
    EXPECT_EQ(profile.ServiceId, QStringLiteral("s-9"));
    EXPECT_EQ(profile.CurrentGameId, 42);
}

// Parsing does not reset the object first: a key that is absent from the reply is no error and
// leaves its field alone.
TEST(ParseLoginReply, AbsentKeysLeaveFieldsUnchanged)
{
    TUserInfo profile;
    profile.UserName = QStringLiteral("before");
    profile.WebId = 5;
    ASSERT_TRUE(profile.ParseLoginReply(QStringLiteral(R"({"digitalid":9})")).ok());
    EXPECT_EQ(profile.DigitalId, 9);
    EXPECT_EQ(profile.UserName, QStringLiteral("before"));
    EXPECT_EQ(profile.WebId, 5);
    EXPECT_TRUE(profile.NickName.isEmpty());
}

// One row of the number test. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct NumberCase
{
    const char* name;
    const char* json;
    qint64 digitalId;
};

class LoginNumbers : public ::testing::TestWithParam<NumberCase>
{
};

// Runs once for each row below. Each reply must be accepted, and the number is compared after
// conversion and rounding.
TEST_P(LoginNumbers, AreConvertedAndRounded)
{
    TUserInfo profile;
    const Status status = profile.ParseLoginReply(QString::fromUtf8(GetParam().json));
    ASSERT_TRUE(status.ok()) << status.error().toStdString();
    EXPECT_EQ(profile.DigitalId, GetParam().digitalId);
}

// Numbers may arrive as JSON numbers or as text with blanks around them, and fractions are rounded
// to the nearest integer: 2.5 gives 3, "7.4" gives 7 and -8.6 gives -9. The last two rows are the
// limits of the 32-bit range. The lowest one carries LL because its digits without the minus sign
// do not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginNumbers,
    ::testing::Values(NumberCase{"Plain", R"({"digitalid":77})", 77},
                      NumberCase{"StringHoldingNumber", R"({"digitalid":"1234"})", 1234},
                      NumberCase{"StringWithBlanks", R"({"digitalid":" 12 "})", 12},
                      NumberCase{"FractionUp", R"({"digitalid":2.5})", 3},
                      NumberCase{"FractionDown", R"({"digitalid":"7.4"})", 7},
                      NumberCase{"Negative", R"({"digitalid":-8.6})", -9},
                      NumberCase{"Largest32Bit", R"({"digitalid":2147483647})", 2147483647},
                      NumberCase{"Smallest32Bit", R"({"digitalid":-2147483648})", -2147483648LL}),
    [](const ::testing::TestParamInfo<NumberCase>& row) { return std::string(row.param.name); });

// A service id sent as a number is turned into text in its shortest form, so 12.0 becomes "12"
// without a fraction, while 1.5 keeps its own.
TEST(ParseLoginReply, NumericServiceIdIsTakenAsText)
{
    TUserInfo profile;
    ASSERT_TRUE(profile.ParseLoginReply(QStringLiteral(R"({"serviceId":12})")).ok());
    EXPECT_EQ(profile.ServiceId, QStringLiteral("12"));
    ASSERT_TRUE(profile.ParseLoginReply(QStringLiteral(R"({"serviceId":12.0})")).ok());
    EXPECT_EQ(profile.ServiceId, QStringLiteral("12"));
    ASSERT_TRUE(profile.ParseLoginReply(QStringLiteral(R"({"serviceId":1.5})")).ok());
    EXPECT_EQ(profile.ServiceId, QStringLiteral("1.5"));
}

TEST(ParseLoginReply, FailuresKeepWhatWasReadBefore)
{
    struct Case
    {
        const char* name;
        const char* json;
        const char* mentions;
    };
    // The first three rows are not JSON objects at all. The others each hold one value of the
    // wrong kind or size, and the error must name its key. The value 4294967296 is 2 to the power
    // of 32 and so too large, and a number given as empty text is an error, not zero.
    const Case cases[] = {
        {"NotJson", "not json", ""},
        {"Array", "[1,2]", ""},
        {"Empty", "", ""},
        {"WebIdNotNumber", R"({"digitalid":5,"userName":"u","webId":"abc","groupId":3})", "webId"},
        {"GroupIdBoolean", R"({"digitalid":5,"userName":"u","webId":1,"groupId":true})", "groupId"},
        {"CurrentGameNull", R"({"digitalid":5,"currentGameId":null})", "currentGameId"},
        {"DigitalIdBeyond32Bits", R"({"digitalid":4294967296})", "digitalid"},
        {"EmptyStringNumber", R"({"digitalid":""})", "digitalid"},
        {"ServiceIdObject", R"({"serviceId":{}})", "serviceId"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TUserInfo profile;
        // A value the parser would not produce from these replies, set before each row is parsed.
        profile.GroupId = 99;
        const Status status = profile.ParseLoginReply(QString::fromUtf8(c.json));
        ASSERT_FALSE(status.ok());
        EXPECT_FALSE(status.error().isEmpty());
        EXPECT_TRUE(status.error().contains(QLatin1String(c.mentions))) << status.error().toStdString();
    }

    TUserInfo profile;
    profile.GroupId = 99;
    // Reading stops at the bad webId. The digital id and user name read before it stay in the
    // object, while groupId is not reached, so 99 remains instead of 3.
    ASSERT_FALSE(
        profile.ParseLoginReply(QStringLiteral(R"({"digitalid":5,"userName":"u","webId":"x","groupId":3})"))
            .ok());
    EXPECT_EQ(profile.DigitalId, 5);
    EXPECT_EQ(profile.UserName, QStringLiteral("u"));
    EXPECT_EQ(profile.GroupId, 99);
}

// Bars divide the payload into contest data, money values and holdings. Semicolons separate the
// holdings, whose commas stay inside each row. Blanks are removed even within an item, so "9
// 5000.00" becomes "95000.00".
TEST(ParseProfileReply, CompletePayload)
{
    TUserInfo profile;
    profile.ParseProfileReply(QStringLiteral(
        "8, 大赛 一,ABZ,100000.00|9 5000.00,1200.50|600000,浦发 银行,100;000001,平安银行,200"));
    EXPECT_EQ(profile.TeamId, 8);
    EXPECT_EQ(profile.ContestName, QStringLiteral("大赛一"));
    EXPECT_EQ(profile.PermittedKinds, QStringLiteral("ABZ"));
    EXPECT_EQ(profile.InitialCapital, QStringLiteral("100000.00"));
    EXPECT_EQ(profile.MoneyValues, (QStringList{QStringLiteral("95000.00"), QStringLiteral("1200.50")}));
    EXPECT_EQ(profile.Holdings,
              (QStringList{QStringLiteral("600000,浦发银行,100"), QStringLiteral("000001,平安银行,200")}));
}

// Quotes protect a comma from being taken as a separator, so "1,000" stays one money value, and
// the quotes themselves are dropped. Nothing follows the second bar, which gives an empty holdings
// list.
TEST(ParseProfileReply, QuotedItemsMayHoldCommas)
{
    TUserInfo profile;
    profile.ParseProfileReply(QStringLiteral("3,\"A,B\",Z,5|\"1,000\",2|"));
    EXPECT_EQ(profile.ContestName, QStringLiteral("A,B"));
    EXPECT_EQ(profile.MoneyValues, (QStringList{QStringLiteral("1,000"), QStringLiteral("2")}));
    EXPECT_TRUE(profile.Holdings.isEmpty());
}

// One row of the profile test: the payload and the fields expected after parsing it over an object
// that already holds old values.
struct ProfileCase
{
    const char* name;
    const char* payload;
    qint32 teamId;
    const char* contestName;
    QStringList money;
    QStringList holdings;
};

class ProfileReplies : public ::testing::TestWithParam<ProfileCase>
{
};

// Fills every field with an old value first. The two lists must be replaced in each case, so
// "stale" may not survive even an empty payload, while the contest fields may stay.
TEST_P(ProfileReplies, ReplaceListsAndKeepShortContestFields)
{
    const ProfileCase& c = GetParam();
    TUserInfo profile;
    profile.TeamId = 1;
    profile.ContestName = QStringLiteral("old");
    profile.PermittedKinds = QStringLiteral("oldKinds");
    profile.InitialCapital = QStringLiteral("oldCapital");
    profile.MoneyValues = QStringList{QStringLiteral("stale")};
    profile.Holdings = QStringList{QStringLiteral("stale")};
    profile.ParseProfileReply(QString::fromUtf8(c.payload));
    EXPECT_EQ(profile.TeamId, c.teamId);
    EXPECT_EQ(profile.ContestName, QString::fromUtf8(c.contestName));
    // The contest fields are taken over together or not at all. If the name is still the old one,
    // the permitted kinds and the capital must be old as well.
    if (profile.ContestName == QStringLiteral("old")) {
        EXPECT_EQ(profile.PermittedKinds, QStringLiteral("oldKinds"));
        EXPECT_EQ(profile.InitialCapital, QStringLiteral("oldCapital"));
    }
    EXPECT_EQ(profile.MoneyValues, c.money);
    EXPECT_EQ(profile.Holdings, c.holdings);
}

// Turns UTF-8 literals into a QStringList, which keeps the rows below short.
QStringList list(std::initializer_list<const char*> items)
{
    QStringList result;
    for (const char* item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

// Contest data counts only with four items and a first item that is not empty; "x8" is not a
// number and gives team 0, but the rest is still used. The text after the last bar found is
// holdings: "a,b;c,d" without a bar is all holdings, and with a single bar "1,2" lands there while
// the money list stays empty. A semicolon at the end adds no row, but an empty row in the middle
// is kept, and a third bar is ordinary text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileReplies,
    ::testing::Values(
        ProfileCase{"Empty", "", 1, "old", {}, {}},
        ProfileCase{"NoBarIsAllHoldings", "a,b;c,d", 1, "old", {}, list({"a,b", "c,d"})},
        ProfileCase{"ThreeItemsKeepContest", "8,name,AB|1,2|x", 1, "old", list({"1", "2"}), list({"x"})},
        ProfileCase{"EmptyFirstItemKeepsContest", ",name,AB,5|1|", 1, "old", list({"1"}), {}},
        ProfileCase{"FirstItemNotNumber", "x8,new,AB,5|1|", 0, "new", list({"1"}), {}},
        ProfileCase{"OnlyFirstSegment", "8,new,AB,5|", 8, "new", {}, {}},
        ProfileCase{"SecondBarMissing", "8,new,AB,5|1,2", 8, "new", {}, list({"1,2"})},
        ProfileCase{"TrailingSemicolonAddsNoLine", "8,new,AB,5|1|r1;r2;", 8, "new", list({"1"}),
                    list({"r1", "r2"})},
        ProfileCase{"InnerEmptyRowKept", "8,new,AB,5|1|r1;;r2", 8, "new", list({"1"}),
                    list({"r1", "", "r2"})},
        ProfileCase{"OnlyBlanks", "   ", 1, "old", {}, {}},
        ProfileCase{"ThirdBarStaysInHoldings", "8,new,AB,5|1|r1|r2", 8, "new", list({"1"}), list({"r1|r2"})}),
    [](const ::testing::TestParamInfo<ProfileCase>& row) { return std::string(row.param.name); });

} // namespace
} // namespace morlix::test
