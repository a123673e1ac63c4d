/*
 * Checks the conversion between QString and GBK bytes: known characters in both directions, a text
 * cut inside a character, and a decoder object used for several texts in a row, which has to match
 * the one-off function each time.
 */
#include "common/GbkCodec.h"

#include <gtest/gtest.h>

namespace morlix {
namespace {

TEST(GbkCodecTest, ChineseRoundTripsAsTwoBytesPerCharacter)
{
    const QString name = QString::fromUtf8("禾岚网模拟炒股软件");
    const QByteArray bytes = toGbk(QString::fromUtf8("禾岚网"));
    EXPECT_EQ(bytes, QByteArray("\xBA\xCC\xE1\xB0\xCD\xF8"));
    EXPECT_EQ(fromGbk(bytes), QString::fromUtf8("禾岚网"));
    EXPECT_EQ(fromGbk(toGbk(name)), name);
    // ASCII keeps one byte per character.
    EXPECT_EQ(toGbk(QStringLiteral("abc,123")), QByteArray("abc,123"));
}

TEST(GbkCodecTest, InvalidBytesDecodeWithoutLosingTheRest)
{
    // A lone lead byte at the end (a text cut in the middle of a character) still shows as a mark.
    const QString text = fromGbk(QByteArray("ok\xBA"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("ok")));
    // Two letters and exactly one mark: the lone byte is neither dropped nor doubled.
    ASSERT_EQ(text.size(), 3);
    EXPECT_FALSE(text[2].isNull());
}

TEST(GbkCodecTest, ReusedDecoderReadsEachTextAlone)
{
    GbkDecoder decoder;
    // The order matters: the second text ends in a lone lead byte and the third starts with 0xD2.
    // A decoder that kept the 0xBA would pair the two and spoil the third text.
    const QByteArray texts[] = {toGbk(QString::fromUtf8("浦发银行")),
                                QByteArray("ok\xBA"),
                                QByteArray("\xD2\xF8"),
                                QByteArray("\xFF\xFF"
                                           "abc"),
                                QByteArray(),
                                toGbk(QString::fromUtf8("平安"))};
    for (const QByteArray& text : texts)
        EXPECT_EQ(decoder.decode(text), fromGbk(text)) << text.toHex().constData();
}

} // namespace
} // namespace morlix
