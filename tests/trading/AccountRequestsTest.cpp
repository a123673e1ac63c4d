/*
 * Checks the form fields sent with account requests, by name, value and order, and the test that
 * decides whether a profile reply arrived whole.
 */
#include "trading/AccountRequests.h"
#include "common/GbkCodec.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(AccountRequests, FieldsGoInWireOrder)
{
    // Joins names and values in list order, so a swapped field fails as surely as a wrong value.
    const auto pairs = [](const FormFields& fields) {
        QStringList texts;
        for (const FormField& f : fields)
            texts.append(fromGbk(f.name) + u'=' + fromGbk(f.value));
        return texts.join(u'&');
    };
    EXPECT_EQ(pairs(userInfoRequestFields(QStringLiteral("7X1"))), QStringLiteral("userid=7X1&login=0"));
    EXPECT_EQ(pairs(moneyRequestFields(QStringLiteral("7X1"))), QStringLiteral("userid=7X1&compress=1"));
    EXPECT_EQ(pairs(stocksRequestFields(QStringLiteral("7X1"))), QStringLiteral("userid=7X1&compress=1"));
    EXPECT_EQ(pairs(entrustRequestFields(QStringLiteral("7X1"), QStringLiteral("1"))),
              QStringLiteral("userid=7X1&type=1"));
    EXPECT_EQ(pairs(dealRequestFields(QStringLiteral("7X1"))), QStringLiteral("userid=7X1"));
}

TEST(AccountRequests, ProfileReplyMustHaveItsThreeSegments)
{
    // A reply needs three segments split by bars, and the last two may be empty. The first must
    // carry its leading items: leaving out the capital fails, as does an empty first item. Blanks
    // after commas do no harm.
    const std::pair<const char*, bool> bodies[] = {
        {"1,免费赛,A,1000000|800000,1000000|600000,浦发银行,100", true},
        {"1, 免费赛, A, 1000000|800000|", true},
        {"1,免费赛,A,1000000||", true},
        {"1,免费赛,A,1000000|800000,10", false},
        {"1,免费赛,A|800000|", false},
        {",免费赛,A,1000000|800000|", false},
        {"<html><body>502 Bad Gateway</body></html>", false},
        {"", false},
    };
    for (const auto& [body, complete] : bodies)
        EXPECT_EQ(IsCompleteProfileReply(QString::fromUtf8(body)), complete) << body;
}

} // namespace
} // namespace morlix::test
