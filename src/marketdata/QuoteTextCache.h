#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <mutex>

namespace morlix {

// The texts of a stock that stay the same all day (its code, name, previous close and opening
// price), kept from one poll of a list to the next: the same stocks are polled every few seconds,
// and reusing their texts spares each poll an allocation per text and the name's decoding. Polls of
// one list share it; each holds lock() while it processes its reply.
class QuoteTextCache
{
public:
    // A stock's texts with the bytes they were made from, so a changed field is noticed.
    struct Entry
    {
        QString code;
        QByteArray nameBytes;
        QString name;
        QString prevClose;
        double prevCloseValue = 0.0;
        QString open;
    };

    std::unique_lock<std::mutex> lock() { return std::unique_lock(m_mutex); }

    // The entry of the stock with `code` (bytes as received), new and empty when unknown. Call with
    // the cache locked; the reference holds until the next call.
    Entry& entryFor(QByteArrayView code);

private:
    // Far more than a list holds, so only a cache fed by ever new codes is ever emptied.
    static constexpr qsizetype maximumEntries = 20'000;

    std::mutex m_mutex;
    QHash<QByteArray, Entry> m_entries;
};

} // namespace morlix
