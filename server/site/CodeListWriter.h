#pragma once

#include "market/Market.h"

#include <QByteArray>
#include <QList>

namespace morlix::server {

// One directory entry in GBK: the code, three blanks, the name padded with blanks to exactly 8 bytes
// (cut before a character that would not fit), then the name's pinyin initials.
QByteArray codeListEntry(const SecurityInfo& security);

// The code list "ajax.xml": UTF-8, one "text:'<entry>'," value per security.
QByteArray writeCodeList(const QList<SecurityInfo>& securities);

} // namespace morlix::server
