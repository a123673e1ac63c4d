/*
 * Reads and writes named text values in the settings table, one row per key, with stored() and
 * setValue() beneath the typed accessors. The token keys and the sign secret are checked when they
 * are read back, and damaged text is a failure, not a reason to draw new values. Newly drawn
 * values are saved before they are returned, so a caller does not get one that could not be
 * stored.
 */
#include "store/SettingsStore.h"

#include <QRandomGenerator>
#include <QStringList>

namespace morlix::server {

namespace {

const QString tokenKeysName = QStringLiteral("token_keys");
const QString clockOffsetName = QStringLiteral("clock_offset_ms");
const QString signSecretName = QStringLiteral("sign_secret");
constexpr int signSecretBytes = 16;
constexpr int keyLength = 5;

QByteArray randomKey()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray key;
    // sizeof counts the closing zero, so 63 - 1 = 62 and bounded() draws an index from 0 to 61.
    for (int i = 0; i < keyLength; ++i)
        key.append(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return key;
}

bool isKey(const QString& text)
{
    if (text.size() != keyLength)
        return false;
    for (QChar c : text) {
        // isLetterOrNumber() accepts letters of other scripts too; the first test keeps those out,
        // as tokenKeys() turns the text into Latin-1 bytes.
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return false;
    }
    return true;
}

} // namespace

Result<std::optional<QString>> SettingsStore::stored(const QString& key) const
{
    const Result<SqlRows*> found =
        m_sql.run(QStringLiteral("SELECT value FROM settings WHERE key = ?"), {key});
    if (!found)
        return Result<std::optional<QString>>::failure(found.error());
    SqlRows& query = **found;
    std::optional<QString> stored;
    if (query.next())
        stored = query.value(0).toString();
    query.finish();
    return stored;
}

// Nothing means either that the key is not set or that the read failed; stored() tells the two
// apart.
std::optional<QString> SettingsStore::value(const QString& key) const
{
    const Result<std::optional<QString>> found = stored(key);
    return found ? *found : std::nullopt;
}

Status SettingsStore::setValue(const QString& key, const QString& value)
{
    return m_sql.exec(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?) ON "
                                     "CONFLICT(key) DO UPDATE SET value = excluded.value"),
                      {key, value});
}

Result<std::array<QByteArray, 10>> SettingsStore::tokenKeys()
{
    std::array<QByteArray, 10> keys;
    if (std::optional<QString> stored = value(tokenKeysName)) {
        // Ten keys of five characters and nine commas make 59 characters. No key can hold a comma,
        // since randomKey() does not draw one and isKey() refuses it.
        const QStringList parts = stored->split(u',');
        if (parts.size() != int(keys.size()))
            return Result<std::array<QByteArray, 10>>::failure(
                QStringLiteral("The stored token keys are damaged"));
        for (size_t i = 0; i < keys.size(); ++i) {
            if (!isKey(parts[int(i)]))
                return Result<std::array<QByteArray, 10>>::failure(
                    QStringLiteral("The stored token keys are damaged"));
            keys[i] = parts[int(i)].toLatin1();
        }
        return keys;
    }
    QStringList parts;
    for (QByteArray& key : keys) {
        key = randomKey();
        parts.append(QString::fromLatin1(key));
    }
    if (Status s = setValue(tokenKeysName, parts.join(u',')); !s)
        return Result<std::array<QByteArray, 10>>::failure(s.error());
    return keys;
}

Result<QByteArray> SettingsStore::signSecret()
{
    if (std::optional<QString> stored = value(signSecretName)) {
        const QByteArray secret = stored->toLatin1();
        // The secret is 16 bytes written as 32 digits. fromHex() skips characters that are not
        // hexadecimal, so a text with one of them does not come back the same; capital digits pass
        // and are returned as stored.
        if (secret.size() != 2 * signSecretBytes || QByteArray::fromHex(secret).toHex() != secret.toLower())
            return Result<QByteArray>::failure(QStringLiteral("The stored sign secret is damaged"));
        return secret;
    }
    QByteArray bytes(signSecretBytes, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    const QByteArray secret = bytes.toHex();
    if (Status s = setValue(signSecretName, QString::fromLatin1(secret)); !s)
        return Result<QByteArray>::failure(s.error());
    return secret;
}

std::optional<qint64> SettingsStore::clockOffsetMs() const
{
    const Result<std::optional<QString>> offset = stored(clockOffsetName);
    if (!offset)
        return std::nullopt;
    // toLongLong() gives 0 for a text that is no number, and so for a key that was never set.
    return offset->value_or(QString()).toLongLong();
}

Status SettingsStore::setClockOffsetMs(qint64 offset)
{
    return setValue(clockOffsetName, QString::number(offset));
}

} // namespace morlix::server
