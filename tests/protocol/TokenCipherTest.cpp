/*
 * Checks the DES routines against known vectors, then the tokens built on them, then the table of
 * ten keys that the tokens draw from. A token is one digit, the key number, followed by the hex of
 * the text enciphered under that key, so decrypting needs the same table but no other hint. The
 * tables come either from sampleTable or from configuration text parsed through IniFile. A faulty
 * table can still be built; it reports its fault through error(), and the token functions hand
 * that same message on.
 */
#include "protocol/TokenCipher.h"
#include "common/IniFile.h"

#include <gtest/gtest.h>

#include <set>

namespace morlix::test {
namespace {

// The keys are five bytes long, the length that a valid table demands. One consists of bytes above
// 0x7F, so the tests that run through the key numbers also cover key bytes that are negative as
// signed chars.
TokenKeyTable sampleTable()
{
    return TokenKeyTable::fromKeys({"k0a9Z", "Q1w2E", "zx!cv", "55555", "abcde", "M0rl1", "#$%&(", "key_7",
                                    "\x80\xA1\xB2\xC3\xFF", "nine9"});
}

QByteArray configWithKeys(const QByteArray& overrides)
{
    QByteArray text = "[Token]\n";
    // The overrides go in front of the regular keys because the fault cases expect the first of
    // two equal names to count: with Key5=abcd ahead of Key5=key5x, the table must be invalid.
    text += overrides;
    for (int n = 0; n < 10; ++n)
        text += "Key" + QByteArray::number(n) + "=key" + QByteArray::number(n) + "x\n";
    return text;
}

// The key block takes key text byte i (from 0) at block position (i + 1) mod 8, adding modulo 256;
// the key texts below are arranged so the blocks are the published test keys.
struct DesVector
{
    const char* name;
    QByteArray keyText;
    const char* plainHex;
    const char* cipherHex;
};

class DesKnownAnswer : public ::testing::TestWithParam<DesVector>
{
};

TEST_P(DesKnownAnswer, EnciphersAndDeciphers)
{
    const DesVector& v = GetParam();
    const QByteArray plain = QByteArray::fromHex(v.plainHex);
    EXPECT_EQ(DesEncryptHex(plain, v.keyText), QByteArray(v.cipherHex));
    EXPECT_EQ(DesDecryptHex(v.cipherHex, v.keyText), plain);
}

// The first three rows share a cipher text because their key blocks are equal. In the second, byte
// 8 lands at (8 + 1) mod 8 = 1 and 0x22 + 0x01 gives 0x23; in the third, 0xFF + 0x24 = 0x123, of
// which 0x23 stays.
INSTANTIATE_TEST_SUITE_P(
    Vectors, DesKnownAnswer,
    ::testing::Values(
        DesVector{"Fips81Key0123456789ABCDEF", QByteArray("\x23\x45\x67\x89\xAB\xCD\xEF\x01"),
                  "4E6F772069732074", "3FA40E8A984D4815"},
        DesVector{"NinthByteAddsToBlockByte1", QByteArray("\x22\x45\x67\x89\xAB\xCD\xEF\x01\x01"),
                  "4E6F772069732074", "3FA40E8A984D4815"},
        DesVector{"SumWrapsModulo256", QByteArray("\xFF\x45\x67\x89\xAB\xCD\xEF\x01\x24"), "4E6F772069732074",
                  "3FA40E8A984D4815"},
        // Key block 00 61 62 63 64 65 00 00, checked against another DES implementation.
        DesVector{"FiveCharacterKeyText", QByteArray("abcde"), "68656C6C6F000000", "80A3F7AAD95FBBA2"},
        DesVector{"EmptyKeyTextIsZeroWeakKey", QByteArray(), "0000000000000000", "8CA64DE9C1B123A7"},
        DesVector{"WeakKey0101010101010101", QByteArray(8, '\x01'), "8000000000000000", "95F8A5E5DD31D900"}),
    [](const ::testing::TestParamInfo<DesVector>& row) { return std::string(row.param.name); });

TEST(DesHex, PadsWithZerosToWholeBlocks)
{
    const QByteArray key = "abcde";
    // Empty text still yields one enciphered block of zeros, not an empty result.
    EXPECT_EQ(DesEncryptHex("", key), DesEncryptHex(QByteArray(8, '\0'), key));
    EXPECT_EQ(DesEncryptHex("abc", key), DesEncryptHex(QByteArray("abc\0\0\0\0\0", 8), key));
    // The raw DES layer returns the padding with the text; removing it is left to the token layer.
    EXPECT_EQ(DesDecryptHex(DesEncryptHex("abc", key), key), QByteArray("abc\0\0\0\0\0", 8));
}

// Blocks are not chained, so equal plain blocks give equal hex. Chaining them would change the hex
// of longer texts and make tokens already issued unreadable.
TEST(DesHex, EachBlockIsEncipheredOnItsOwn)
{
    const QByteArray key = "abcde";
    const QByteArray one = DesEncryptHex("12345678", key);
    EXPECT_EQ(DesEncryptHex("1234567812345678", key), one + one);
}

TEST(DesHex, ReadsLowercaseAndOddLengthHex)
{
    const QByteArray key = "abcde";
    const QByteArray hex = DesEncryptHex("Hello, world", key);
    EXPECT_EQ(DesDecryptHex(hex.toLower(), key), DesDecryptHex(hex, key));
    // A single digit left at the end is one byte of its own.
    EXPECT_EQ(DesDecryptHex("ABC", key), DesDecryptHex("AB0C", key));
    // The two bytes AB and 0C are filled up to one block before deciphering, hence eight bytes
    // out.
    EXPECT_EQ(DesDecryptHex("ABC", key).size(), 8);
}

TEST(DesHex, UnreadableHexGivesEmpty)
{
    // One bad character spoils the whole input, wherever it stands: nothing is deciphered from the
    // digits before it, and a blank between digits is not skipped.
    for (const char* hex : {"", "G0", "0G", "12 4", "1234567x", "-1"})
        EXPECT_TRUE(DesDecryptHex(hex, "abcde").isEmpty()) << hex;
}

TEST(Token, LengthIsOneDigitAndSixteenPerBlock)
{
    const TokenKeyTable keys = sampleTable();
    ASSERT_TRUE(keys.isValid()) << keys.error().toStdString();
    struct Case
    {
        QByteArray text;
        qsizetype length;
    };
    // The length is 1 + 16 * blocks, with at least one block: 0 and 8 bytes give 17, while 9 and
    // 16 bytes both give 33.
    for (const Case& c :
         {Case{"", 17}, Case{"12345678", 17}, Case{"123456789", 33}, Case{QByteArray(16, 'x'), 33}}) {
        const auto token = EncryptToken(keys, c.text);
        ASSERT_TRUE(token.ok());
        EXPECT_EQ(token->size(), c.length) << c.text.toStdString();
        EXPECT_TRUE(token->front() >= '0' && token->front() <= '9');
        EXPECT_EQ(token->mid(1), token->mid(1).toUpper());
    }
}

TEST(Token, RoundTripsUnderEveryKey)
{
    const TokenKeyTable keys = sampleTable();
    const QByteArray text = "pass word\xC4\xE3\xBA\xC3!";
    for (int n = 0; n < 10; ++n) {
        const auto token = EncryptTokenWithKey(keys, n, text);
        ASSERT_TRUE(token.ok());
        EXPECT_EQ(token->front(), '0' + n);
        // Ties the token to the DES layer: after the digit comes exactly what DesEncryptHex makes
        // with that key.
        EXPECT_EQ(token->mid(1), DesEncryptHex(text, keys.key(n)));
        const auto back = DecryptToken(keys, *token);
        ASSERT_TRUE(back.ok());
        // The text has 14 bytes and is padded to 16, so equality here also shows that the two zero
        // bytes are removed again.
        EXPECT_EQ(*back, text);
        const auto lower = DecryptToken(keys, token->toLower());
        ASSERT_TRUE(lower.ok());
        EXPECT_EQ(*lower, text);
    }
}

// Zero padding is taken off the end, and blanks and control characters at either end go too, so a
// text that starts or ends with them does not survive the round trip. The blank inside stays.
TEST(Token, LeadingAndTrailingBlanksAndControlsAreLost)
{
    const TokenKeyTable keys = sampleTable();
    const auto token = EncryptToken(keys, QByteArray(" \t\x01 in side \r\n\x1F", 15));
    ASSERT_TRUE(token.ok());
    const auto back = DecryptToken(keys, *token);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, QByteArray("in side"));
}

TEST(Token, SameKeyNumberGivesSameTokenAndKeysAreDrawnAtRandom)
{
    const TokenKeyTable keys = sampleTable();
    EXPECT_EQ(*EncryptTokenWithKey(keys, 4, "secret"), *EncryptTokenWithKey(keys, 4, "secret"));
    EXPECT_NE(*EncryptTokenWithKey(keys, 4, "secret"), *EncryptTokenWithKey(keys, 5, "secret"));
    std::set<char> digits;
    // If the ten keys are equally likely, 300 draws miss one of them with a chance of about 10 *
    // 0.9^300, near 2 in 10^13, so the count of ten below does not fail by bad luck in practice.
    for (int i = 0; i < 300; ++i) {
        const auto token = EncryptToken(keys, "secret");
        ASSERT_TRUE(token.ok());
        digits.insert(token->front());
        EXPECT_EQ(*token, *EncryptTokenWithKey(keys, token->front() - '0', "secret"));
    }
    EXPECT_EQ(digits.size(), 10u);
}

TEST(Token, DecryptEdgeCases)
{
    const TokenKeyTable keys = sampleTable();
    const auto empty = DecryptToken(keys, "");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->isEmpty());

    const auto digitOnly = DecryptToken(keys, "7");
    ASSERT_TRUE(digitOnly.ok());
    EXPECT_TRUE(digitOnly->isEmpty());

    // Hex that cannot be read after a good key digit is a success with empty text, so a caller
    // cannot tell it from an empty token by ok() alone.
    const auto badHex = DecryptToken(keys, "3XYZ");
    ASSERT_TRUE(badHex.ok());
    EXPECT_TRUE(badHex->isEmpty());

    // A first character that is not a decimal digit is an error, as no key can be chosen. The
    // letter A does not stand for key 10.
    for (const char* token : {"A0123456789ABCDEF", " 0123", "-1234"}) {
        const auto notDigit = DecryptToken(keys, token);
        EXPECT_FALSE(notDigit.ok()) << token;
        EXPECT_FALSE(notDigit.error().isEmpty());
    }
    EXPECT_FALSE(EncryptTokenWithKey(keys, 10, "x").ok());
    EXPECT_FALSE(EncryptTokenWithKey(keys, -1, "x").ok());
}

TEST(TokenKeys, ReadFromConfigWithoutRegardToCase)
{
    QByteArray text = "[tOKEN]\n";
    for (int n = 0; n < 10; ++n)
        text += "kEy" + QByteArray::number(n) + " = key" + QByteArray::number(n) + "x\n";
    const IniFile config = IniFile::fromBytes(text);
    const TokenKeyTable keys = TokenKeyTable::fromConfig(config);
    ASSERT_TRUE(keys.isValid()) << keys.error().toStdString();
    EXPECT_EQ(keys.key(0), QByteArray("key0x"));
    EXPECT_EQ(keys.key(9), QByteArray("key9x"));
}

TEST(TokenKeys, InvalidTableNamesTheFaultAndFailsAtUse)
{
    struct Case
    {
        const char* name;
        QByteArray config;
        const char* mentions;
    };
    // Key3 has to be cut out of the finished text, since an override could only change its value,
    // not make it missing.
    QByteArray withoutKey3 = configWithKeys("");
    withoutKey3.replace("Key3=key3x\n", "");
    const Case cases[] = {
        {"NoSection", "[URL]\nhome=http://x/\n", "Key0"},
        {"MissingKey3", withoutKey3, "Key3"},
        {"ShortKey5", configWithKeys("Key5=abcd\n"), "Key5"},
        {"LongKey7", configWithKeys("Key7=abcdef\n"), "Key7"},
        {"EmptyKey2", configWithKeys("Key2=\n"), "Key2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TokenKeyTable keys = TokenKeyTable::fromConfig(IniFile::fromBytes(c.config));
        ASSERT_FALSE(keys.isValid());
        EXPECT_TRUE(keys.error().contains(QLatin1String(c.mentions))) << keys.error().toStdString();
        const auto encrypted = EncryptToken(keys, "text");
        ASSERT_FALSE(encrypted.ok());
        EXPECT_EQ(encrypted.error(), keys.error());
        // Digit 0 and sixteen hex digits make a well-formed token, so the failure can come only
        // from the key table.
        const auto decrypted = DecryptToken(keys, "01234567890ABCDEF");
        ASSERT_FALSE(decrypted.ok());
        EXPECT_EQ(decrypted.error(), keys.error());
    }
    // A default-constructed table holds no usable keys and must not pass for a loaded one.
    EXPECT_FALSE(TokenKeyTable().isValid());
}

} // namespace
} // namespace morlix::test
