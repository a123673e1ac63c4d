#pragma once

#include <QByteArray>
#include <QDate>

namespace morlix {

// The community site's bridge check: a keyed MAC (HMAC-SHA256 under `secret`) of the account id and
// the local date "yyyyMMdd", given as 16 decimal digits. The client and the site derive it the same
// way; a sign made on another day or with another secret does not match.
QByteArray MakeSign(const QByteArray& accountId, const QDate& date, const QByteArray& secret);

// Form encoding of GBK bytes: a blank becomes "+", ASCII letters and digits are copied, every other
// byte becomes "%" and two upper-case hexadecimal digits.
QByteArray UrlEncode(const QByteArray& gbkText);

} // namespace morlix
