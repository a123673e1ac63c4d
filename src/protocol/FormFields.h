#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>
#include <utility>

namespace morlix {

// One field of a form body, as the GBK bytes it stands for before escaping.
struct FormField
{
    QByteArray name;
    QByteArray value;

    FormField() = default;
    FormField(QByteArray fieldName, QByteArray fieldValue)
        : name(std::move(fieldName)), value(std::move(fieldValue))
    {
    }
    // Text of the user's goes on the wire as its GBK bytes.
    FormField(const QString& fieldName, const QString& fieldValue);

    bool operator==(const FormField&) const = default;
};

// The fields of a form body ("a=1&b=2") in the order they go on the wire.
//
// The client writes every byte outside A-Z, a-z, 0-9 and "-._~" as "%XX", so no name or value can add
// or split a field. The server reads what other clients send too: "%XX" escapes and "+" (a blank) are
// decoded, a "%" that starts no escape stays as it is, and bytes sent raw pass unchanged.
class FormFields
{
public:
    FormFields() = default;
    FormFields(std::initializer_list<FormField> fields) : m_fields(fields) {}

    [[nodiscard]] static FormFields parse(QByteArrayView body);
    // True when the body has at most `maxFields` fields (empty pieces between "&" do not count), told
    // before anything is decoded.
    [[nodiscard]] static bool withinLimit(QByteArrayView body, qsizetype maxFields);
    // name=value pairs joined by "&", each name and value percent-encoded.
    [[nodiscard]] QByteArray encode() const;

    void append(FormField field) { m_fields.append(std::move(field)); }
    // The first value of `name`, or nothing when the field is absent.
    [[nodiscard]] std::optional<QByteArray> value(QByteArrayView name) const;

    qsizetype size() const { return m_fields.size(); }
    QList<FormField>::const_iterator begin() const { return m_fields.cbegin(); }
    QList<FormField>::const_iterator end() const { return m_fields.cend(); }
    bool operator==(const FormFields&) const = default;

private:
    QList<FormField> m_fields;
};

// Every byte outside A-Z, a-z, 0-9 and "-._~" becomes %XX (uppercase hex); a blank is "%20", never "+".
[[nodiscard]] QByteArray percentEncode(QByteArrayView bytes);
// "%XX" (either case) becomes its byte and "+" a blank; everything else is kept as it stands.
[[nodiscard]] QByteArray percentDecode(QByteArrayView text);

} // namespace morlix
