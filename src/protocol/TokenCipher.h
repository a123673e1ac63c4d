#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

namespace morlix {

class IniFile;

// DES in ECB mode over the bytes of a text, written as uppercase hexadecimal. The key block is built
// from the key text: each byte's code is added (mod 256) to key byte (position mod 8), positions
// counted from 1. An empty text still gives one block of zero bytes.
QByteArray DesEncryptHex(QByteArrayView plain, QByteArrayView keyText);
// The deciphered bytes (zero padding included), or empty when the hexadecimal text cannot be read.
// Pairs of digits are read from the start; a single digit left at the end is one byte on its own.
QByteArray DesDecryptHex(QByteArrayView hex, QByteArrayView keyText);

// The ten five-character key texts that the client shares with the service. They are a setting of
// the service, read from config.ini, section "Token", keys "Key0" to "Key9"; they are never built in.
class TokenKeyTable
{
public:
    static constexpr int KeyCount = 10;
    static constexpr qsizetype KeyLength = 5;
    using Keys = std::array<QByteArray, KeyCount>;

    // A table that reports `error` at every use. A default table reports that no keys were read.
    TokenKeyTable();
    static TokenKeyTable missing(QString error);
    // The keys must be exactly KeyLength bytes each; otherwise the table is invalid with the reason.
    static TokenKeyTable fromKeys(const Keys& keys);
    static TokenKeyTable fromConfig(const IniFile& config);

    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    // Only meaningful on a valid table; number is 0 to 9.
    const QByteArray& key(int number) const { return m_keys.at(static_cast<size_t>(number)); }

private:
    Keys m_keys;
    QString m_error;
};

// A token: one decimal digit (the key number, drawn at random), then DesEncryptHex under that key.
// Fails with the table's error when the table is not valid.
Result<QByteArray> EncryptToken(const TokenKeyTable& keys, QByteArrayView text);
// The same under a chosen key number (0 to 9).
Result<QByteArray> EncryptTokenWithKey(const TokenKeyTable& keys, int keyNumber, QByteArrayView text);
// The text of a token with leading and trailing bytes of code 32 or less removed. An empty token gives
// an empty text. Fails when the key table is not valid or the first character is not a decimal digit.
Result<QByteArray> DecryptToken(const TokenKeyTable& keys, QByteArrayView token);

} // namespace morlix
