#pragma once

#include "common/Result.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace morlix {

class IniFile;

// DES in ECB mode over the bytes of a text, written as uppercase hexadecimal.
QByteArray DesEncryptHex(QByteArrayView plain, QByteArrayView keyText);
// The deciphered bytes (zero padding included), or empty when the hexadecimal text cannot be read.
QByteArray DesDecryptHex(QByteArrayView hex, QByteArrayView keyText);

// The ten five-character key texts that the client shares with the service. They are a setting of
// the service, read from config.ini, section "Token", keys "Key0" to "Key9".
class TokenKeyTable
{
public:
    // A table that reports `error` at every use.
    static TokenKeyTable missing(QString error);
    static TokenKeyTable fromKeys(const std::array<QByteArray, 10>& keys);
    static TokenKeyTable fromConfig(const IniFile& config);

    bool isValid() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    const QByteArray& key(int number) const { return m_keys.at(static_cast<size_t>(number)); }

private:
    std::array<QByteArray, 10> m_keys;
    QString m_error;
};

// A token: one decimal digit (the key number, drawn at random), then DesEncryptHex under that key.
Result<QByteArray> EncryptToken(const TokenKeyTable& keys, QByteArrayView text);
// The text of a token with leading and trailing bytes of code 32 or less removed. Fails when the key
// table is not valid or the first character is not a decimal digit.
Result<QByteArray> DecryptToken(const TokenKeyTable& keys, QByteArrayView token);

} // namespace morlix
