/*
 * Pins the form encoding and the request signature to known results, so that a change in either
 * shows at once.
 */
#include "protocol/WebSign.h"
#include "common/GbkCodec.h"

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

TEST(UrlEncode, EncodesEveryByteButLettersAndDigits)
{
    // A blank becomes "+", and even ".", "-", "_" and "~" are escaped, which many encoders leave
    // alone. Text is escaped byte by byte, so each of the two GBK characters gives two escapes.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"a b.c-d_e", "a+b%2Ec%2Dd%5Fe"},
        {toGbk(u"张三"), "%D5%C5%C8%FD"},
        {"101X100001", "101X100001"},
        {"~&=%", "%7E%26%3D%25"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases)
        EXPECT_EQ(UrlEncode(text), encoded) << text.toStdString();
}

TEST(MakeSign, IsTheHmacOfAccountAndDateAsSixteenDigits)
{
    // Computed independently: HMAC-SHA256("k3y-secret", "101X100001:20261215"), first eight bytes
    // big-endian, modulo 10^16.
    EXPECT_EQ(MakeSign("101X100001", QDate(2026, 12, 15), "k3y-secret"), "4257633350553719");
}

TEST(MakeSign, ChangesWithTheDayTheAccountAndTheSecret)
{
    const QByteArray sign = MakeSign("101X100001", QDate(2026, 12, 15), "secret");
    // A remainder modulo 10^16 may have fewer digits, but the sign has a fixed width of 16.
    EXPECT_EQ(sign.size(), 16);
    // The same input must give the same sign again, so nothing random may enter it.
    EXPECT_EQ(MakeSign("101X100001", QDate(2026, 12, 15), "secret"), sign);
    EXPECT_NE(MakeSign("101X100001", QDate(2026, 12, 16), "secret"), sign);
    EXPECT_NE(MakeSign("101X100002", QDate(2026, 12, 15), "secret"), sign);
    EXPECT_NE(MakeSign("101X100001", QDate(2026, 12, 15), "secreT"), sign);
}

} // namespace
} // namespace morlix::test
