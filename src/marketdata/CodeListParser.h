#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QList>

namespace morlix {

// The directory entries of a code list ("ajax.xml" as served, or its cache "Code.xml"): UTF-8 text
// in which every entry stands between the marker "text:'" and a directly following "',". The
// entries come back in GBK, in list order; empty values are left out and line breaks inside a value
// read as CR LF. A text without any entry is a failure, so that an error page never empties the
// directory.
Result<QList<QByteArray>> ParseCodeList(QByteArrayView utf8Text);

} // namespace morlix
