#pragma once

#include <QStringList>

namespace morlix {

// Comma-separated text with the quoting rules of the service's replies, read as the string lists of
// the service's own tools read it, with one deliberate difference noted below:
// - items are separated by commas; an empty text has no items, "a,,b" has an empty middle item and
//   a trailing comma adds a last empty item;
// - an item that begins with a double quote runs to the matching quote and may hold commas; a
//   doubled quote inside stands for one quote, the enclosing quotes are not part of the item, and a
//   missing closing quote takes the rest of the text; anything between the closing quote and the
//   next comma is appended to the item;
// - a quote that does not begin an item is an ordinary character.
// Difference: blanks and control characters are ordinary characters, kept in the items. The old
// reader also split at blanks and skipped them around items, which broke names holding a blank; the
// replies that need blanks removed have them removed before splitting.
QStringList splitCommaText(QStringView text);
// The inverse: items holding a comma, a quote, a blank or a control character are quoted, and a list
// of one empty item is written as "" so that it reads back as one item.
QString joinCommaText(const QStringList& items);

} // namespace morlix
