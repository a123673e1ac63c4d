#pragma once

#include "market/Market.h"

#include <QByteArray>
#include <QList>

namespace morlix::server {

// The code list's entry of a security (the list's layout is the protocol's).
QByteArray codeListEntry(const SecurityInfo& security);

// The code list "ajax.xml" of the market's securities.
QByteArray writeCodeList(const QList<SecurityInfo>& securities);

} // namespace morlix::server
