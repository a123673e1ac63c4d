#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>

namespace morlix {

// One security of the code list, in GBK.
struct CodeListEntry
{
    QByteArray code;     // six digits
    QByteArray name;     // short name
    QByteArray initials; // pinyin initials of the name, upper case
};

// The bytes of an entry: the code, three blanks, then the name padded with blanks to exactly 8 bytes
// (cut before a character that would not fit), then the initials. The directory reads names at these
// byte places, so the layout is the contract.
inline constexpr qsizetype codeListNameOffset = 9;
inline constexpr qsizetype codeListNameBytes = 8;
inline constexpr qsizetype codeListInitialsOffset = codeListNameOffset + codeListNameBytes;

// An entry's text. Quotes and control bytes, which would end the list's value early, are left out.
QByteArray codeListEntryText(const CodeListEntry& entry);
// The entry an entry's text holds; none for a text shorter than its code, blanks and name, or that
// does not begin with six digits. The name comes back without its padding.
[[nodiscard]] std::optional<CodeListEntry> readCodeListEntry(QByteArrayView text);

// The code list "ajax.xml": UTF-8, one "{text:'<entry>',value:'<code>'}," line per security.
QByteArray writeCodeList(const QList<CodeListEntry>& entries);

// The directory entries of a code list ("ajax.xml" as served, or its cache "Code.xml"): UTF-8 text
// in which every entry stands between the marker "text:'" and a directly following "',". The
// entries come back in GBK, in list order; empty values are left out and line breaks inside a value
// read as CR LF. A text without any entry is a failure, so that an error page never empties the
// directory.
Result<QList<QByteArray>> ParseCodeList(QByteArrayView utf8Text);

} // namespace morlix
