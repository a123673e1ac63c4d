#include "common/GbkCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace morlix {

namespace {

QString decodeWhole(QStringDecoder& decoder, QByteArrayView bytes)
{
    if (bytes.isEmpty() || static_cast<unsigned char>(bytes.back()) < 0x81) {
        return decoder.decode(bytes);
    }
    // The decoder holds back a lead byte at the end, waiting for its trail byte. A text cut in the
    // middle of a character must still show that something was there: a final NUL ends the
    // character as a replacement mark and is then taken off again.
    QByteArray terminated = bytes.toByteArray();
    terminated.append('\0');
    QString text = decoder.decode(terminated);
    text.chop(1);
    return text;
}

} // namespace

QString fromGbk(QByteArrayView bytes)
{
    // Opening the converter costs more than converting a short text: each thread keeps one.
    thread_local QStringDecoder decoder("GBK");
    Q_ASSERT(decoder.isValid());
    decoder.resetState();
    return decodeWhole(decoder, bytes);
}

GbkDecoder::GbkDecoder() : m_decoder("GBK")
{
    Q_ASSERT(m_decoder.isValid());
}

QString GbkDecoder::decode(QByteArrayView bytes)
{
    return decodeWhole(m_decoder, bytes);
}

QByteArray toGbk(QStringView text)
{
    thread_local QStringEncoder encoder("GBK");
    Q_ASSERT(encoder.isValid());
    encoder.resetState();
    return encoder.encode(text);
}

} // namespace morlix
