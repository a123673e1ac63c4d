/*
 * Makes and reads tokens, each a key digit followed by DES output in hexadecimal. TokenKeyTable
 * checks the keys once when it is built and carries either ten keys or the reason there are none.
 * EncryptToken draws a key number and passes it to EncryptTokenWithKey; DecryptToken takes the
 * number from the first character. Both directions build the cipher's key schedule in scheduleFor
 * and fill data to whole blocks in padToBlocks.
 */
#include "protocol/TokenCipher.h"

#include "common/IniFile.h"
#include "protocol/HexDigits.h"

#include <QRandomGenerator>

#include <nettle/des.h>

#include <algorithm>
#include <optional>

namespace morlix {

namespace {

constexpr qsizetype BlockSize = DES_BLOCK_SIZE;

QString tableError(const QString& reason)
{
    return QStringLiteral("令牌密钥表有误：") + reason;
}

des_ctx scheduleFor(QByteArrayView keyText)
{
    std::array<uint8_t, DES_KEY_SIZE> block{};
    for (qsizetype i = 0; i < keyText.size(); ++i) {
        // A five-character key fills bytes 1 to 5 and leaves 0, 6 and 7 zero. In a longer text the
        // eighth character lands in byte 0 and the ninth is added to byte 1.
        const auto position = static_cast<size_t>((i + 1) % DES_KEY_SIZE);
        block[position] = static_cast<uint8_t>(block[position] + static_cast<uint8_t>(keyText[i]));
    }
    des_ctx ctx;
    // Parity bits are ignored and weak keys are still set; the service uses them as they are.
    des_set_key(&ctx, block.data());
    return ctx;
}

// The bytes padded with zeros to whole blocks; an empty text gives one block.
QByteArray padToBlocks(QByteArrayView bytes)
{
    QByteArray padded(bytes.toByteArray());
    // Rounds up to whole blocks, which nettle's DES calls require: 9 bytes give (9 + 7) / 8 = 2
    // blocks, or 16 bytes.
    const qsizetype blocks = std::max<qsizetype>(1, (bytes.size() + BlockSize - 1) / BlockSize);
    padded.resize(blocks * BlockSize, '\0');
    return padded;
}

bool isBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

QByteArray DesEncryptHex(QByteArrayView plain, QByteArrayView keyText)
{
    const des_ctx ctx = scheduleFor(keyText);
    QByteArray data = padToBlocks(plain);
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    des_encrypt(&ctx, static_cast<size_t>(data.size()), bytes, bytes);
    return data.toHex().toUpper();
}

QByteArray DesDecryptHex(QByteArrayView hex, QByteArrayView keyText)
{
    if (hex.isEmpty())
        return {};
    QByteArray cipher;
    cipher.reserve((hex.size() + 1) / 2);
    for (qsizetype i = 0; i < hex.size(); i += 2) {
        const auto high = hexDigitValue(hex[i]);
        if (!high)
            return {};
        // An odd digit at the end becomes a byte by its own value: "ABC" gives 0xAB and 0x0C.
        if (i + 1 == hex.size()) {
            cipher.append(static_cast<char>(*high));
            break;
        }
        const auto low = hexDigitValue(hex[i + 1]);
        if (!low)
            return {};
        cipher.append(static_cast<char>(*high * 16 + *low));
    }
    const des_ctx ctx = scheduleFor(keyText);
    // Cipher bytes that do not fill a block are padded with zeros before deciphering, so the
    // result is a multiple of 8 bytes long.
    QByteArray data = padToBlocks(cipher);
    auto* bytes = reinterpret_cast<uint8_t*>(data.data());
    des_decrypt(&ctx, static_cast<size_t>(data.size()), bytes, bytes);
    return data;
}

TokenKeyTable::TokenKeyTable() : m_error(tableError(QStringLiteral("尚未读取密钥。"))) {}

// The reason must not be empty, since isValid judges a table by its error text alone.
TokenKeyTable TokenKeyTable::missing(QString error)
{
    TokenKeyTable table;
    table.m_error = std::move(error);
    return table;
}

TokenKeyTable TokenKeyTable::fromKeys(const Keys& keys)
{
    for (int n = 0; n < KeyCount; ++n) {
        if (keys.at(static_cast<size_t>(n)).size() != KeyLength)
            return missing(tableError(QStringLiteral("Key%1 不是 %2 个字符。").arg(n).arg(KeyLength)));
    }
    TokenKeyTable table;
    table.m_keys = keys;
    // Clearing the message set by the default constructor is what makes the table valid, so it
    // comes only after the length check of all keys.
    table.m_error.clear();
    return table;
}

TokenKeyTable TokenKeyTable::fromConfig(const IniFile& config)
{
    const QString section = QStringLiteral("Token");
    Keys keys;
    for (int n = 0; n < KeyCount; ++n) {
        const QString name = QStringLiteral("Key%1").arg(n);
        // Checked before reading, so that an absent key is reported as absent and not as one of
        // the wrong length.
        if (!config.valueExists(section, name))
            return missing(tableError(QStringLiteral("config.ini 的 [Token] 节没有 %1。").arg(name)));
        keys.at(static_cast<size_t>(n)) = config.readBytes(section, name, {});
    }
    return fromKeys(keys);
}

Result<QByteArray> EncryptTokenWithKey(const TokenKeyTable& keys, int keyNumber, QByteArrayView text)
{
    if (!keys.isValid())
        return Result<QByteArray>::failure(keys.error());
    if (keyNumber < 0 || keyNumber >= TokenKeyTable::KeyCount)
        return Result<QByteArray>::failure(
            QStringLiteral("令牌密钥编号 %1 不在 0 到 9 之间。").arg(keyNumber));
    // Key number 3 gives a token starting with "3". An empty text still makes 17 characters: the
    // digit and one block of 16.
    QByteArray token(1, static_cast<char>('0' + keyNumber));
    token += DesEncryptHex(text, keys.key(keyNumber));
    return token;
}

Result<QByteArray> EncryptToken(const TokenKeyTable& keys, QByteArrayView text)
{
    const int keyNumber = static_cast<int>(QRandomGenerator::global()->bounded(TokenKeyTable::KeyCount));
    return EncryptTokenWithKey(keys, keyNumber, text);
}

Result<QByteArray> DecryptToken(const TokenKeyTable& keys, QByteArrayView token)
{
    // Comes before the table check, so an empty token succeeds even when no keys were read.
    if (token.isEmpty())
        return QByteArray();
    if (!keys.isValid())
        return Result<QByteArray>::failure(keys.error());
    const char first = token.front();
    if (first < '0' || first > '9')
        return Result<QByteArray>::failure(QStringLiteral("令牌无法读取：首字符不是密钥编号（0 到 9）。"));
    // The check above keeps the number within the table. Unreadable hexadecimal comes back empty
    // and so ends as an empty text, not as a failure.
    const QByteArray plain = DesDecryptHex(token.sliced(1), keys.key(first - '0'));
    const auto begin = std::find_if_not(plain.begin(), plain.end(), isBlankOrControl);
    // The search from the back stops at begin, so a text of nothing but blanks and zeros gives
    // length 0. The zero padding goes here as well, along with any blanks the text itself ended
    // with.
    const auto end =
        std::find_if_not(plain.rbegin(), std::make_reverse_iterator(begin), isBlankOrControl).base();
    return QByteArray(begin, end - begin);
}

} // namespace morlix
