#pragma once

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace morlix {

// The one conversion between the GBK bytes of wire texts and files and the QString shown to users.
// Bytes that are not valid GBK decode to private-use or replacement characters (also a lead byte cut
// off at the end); nothing is reported.
QString fromGbk(QByteArrayView bytes);
QByteArray toGbk(QStringView text);

// fromGbk for many short texts in a row: it opens the converter once, not once per text. One thread
// at a time.
class GbkDecoder
{
public:
    GbkDecoder();
    QString decode(QByteArrayView bytes);

private:
    QStringDecoder m_decoder;
};

} // namespace morlix
