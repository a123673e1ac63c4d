/*
 * Turns the downloaded advert text into entries and keeps the records that are shown in turn.
 * ParseAdvertList works on its argument alone; the TAdvertisement methods share one list and one
 * position under a mutex.
 */
#include "webcontent/AdUnit.h"

#include "common/GbkCodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace morlix {

AdvertList ParseAdvertList(QByteArrayView text)
{
    AdvertList list;
    // A list written in UTF-8 stays as it is; anything else is read as GBK, the client's code page.
    const QByteArray utf8 =
        QString::fromUtf8(text).toUtf8() == text ? text.toByteArray() : fromGbk(text).toUtf8();
    QJsonParseError parseError;
    // The parser takes UTF-8 only, hence the conversion above. Bytes that are not valid UTF-8
    // decode to replacement characters, so they fail the round trip and go through GBK.
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        list.error = QStringLiteral("not JSON: ") + parseError.errorString();
        return list;
    }
    if (!document.isArray()) {
        list.error = QStringLiteral("not a JSON array");
        return list;
    }
    const QJsonArray elements = document.array();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonValue image = elements.at(i)[QStringLiteral("image")];
        const QJsonValue link = elements.at(i)[QStringLiteral("link")];
        // Looking up a key in a value that is not an object gives an undefined value, so the two
        // lookups above need no check first. A bad element 2 leaves entries 0 and 1 in the list.
        if (!elements.at(i).isObject() || !image.isString() || !link.isString()) {
            list.error =
                QStringLiteral("element %1 is not an object with the strings \"image\" and \"link\"").arg(i);
            return list;
        }
        list.entries.append({image.toString(), link.toString()});
    }
    return list;
}

void TAdvertisement::Append(TAdvertisementRec record)
{
    const std::lock_guard lock(m_mutex);
    m_list.append(std::move(record));
}

std::optional<TAdvertisementRec> TAdvertisement::Next()
{
    const std::lock_guard lock(m_mutex);
    if (m_list.isEmpty())
        return std::nullopt;
    // The position starts at -1, so the first call gives element 0. With three records the calls
    // give 0, 1, 2, 0; a record appended at the end joins the current round.
    m_currentIndex = m_currentIndex + 1 >= m_list.size() ? 0 : m_currentIndex + 1;
    return m_list.at(m_currentIndex);
}

void TAdvertisement::Clear()
{
    const std::lock_guard lock(m_mutex);
    m_list.clear();
}

int TAdvertisement::CurrentIndex() const
{
    const std::lock_guard lock(m_mutex);
    return m_currentIndex;
}

int TAdvertisement::Count() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_list.size());
}

} // namespace morlix
