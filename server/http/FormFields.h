#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

#include <optional>

namespace morlix::server {

// The fields of a form body ("a=1&b=2"). Values are GBK bytes: "%XX" escapes and "+" are decoded
// first, and bytes that were sent raw (the client sends some values unencoded) pass unchanged.
class FormFields
{
public:
    static FormFields parse(const QByteArray& body);
    // True when the form has at most `maxFields` fields (empty pieces between "&" do not count).
    static bool withinLimit(QByteArrayView body, qsizetype maxFields);

    // The first value of `name`, or nothing when the field is absent.
    std::optional<QByteArray> value(const QByteArray& name) const;

private:
    QList<QPair<QByteArray, QByteArray>> m_fields;
};

QByteArray percentDecode(const QByteArray& text);

} // namespace morlix::server
