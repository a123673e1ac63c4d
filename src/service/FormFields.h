#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace morlix {

struct FormField
{
    QString name;
    QString value;
};

// Form fields in the order they go on the wire.
using FormFields = QList<FormField>;

// Every byte outside A-Z, a-z, 0-9 and "-._~" becomes %XX (uppercase hex); a blank is "%20", never "+".
[[nodiscard]] QByteArray percentEncode(QByteArrayView bytes);
// name=value pairs joined by "&", each name and value GBK-encoded and then percent-encoded, so no
// value can add or split a field.
[[nodiscard]] QByteArray encodeFormFields(const FormFields& fields);

} // namespace morlix
