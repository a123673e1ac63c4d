#include "common/GbkCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace morlix {

QString fromGbk(QByteArrayView bytes)
{
    // Decoders keep state between calls, so each conversion gets its own.
    QStringDecoder decoder("GBK");
    Q_ASSERT(decoder.isValid());
    return decoder.decode(bytes);
}

QByteArray toGbk(QStringView text)
{
    QStringEncoder encoder("GBK");
    Q_ASSERT(encoder.isValid());
    return encoder.encode(text);
}

} // namespace morlix
