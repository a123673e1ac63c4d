#pragma once

#include <QByteArrayView>
#include <QList>
#include <QMetaType>
#include <QString>

#include <mutex>
#include <optional>

namespace morlix {

// One advert: its picture as listed, the address a click opens, and the stored picture.
struct TAdvertisementRec
{
    QString ImageUrl;
    QString LinkUrl;
    QString LocalFile;

    friend bool operator==(const TAdvertisementRec&, const TAdvertisementRec&) = default;
};

// One element of the advert list as downloaded.
struct AdvertListEntry
{
    QString image;
    QString link;

    friend bool operator==(const AdvertListEntry&, const AdvertListEntry&) = default;
};

struct AdvertList
{
    // The elements read before the first one that could not be read.
    QList<AdvertListEntry> entries;
    // Why reading stopped early; empty when the whole list was read.
    QString error;
};

// Reads the advert list: a JSON array (GBK or UTF-8 text) of objects with the strings "image" and
// "link"; other members are ignored. Reading stops at the first element that is not such an object.
AdvertList ParseAdvertList(QByteArrayView text);

// The adverts shown in turn on the order pages, in the order of the list. Records are appended as
// their pictures arrive while the rotation reads: every operation takes the list's lock, so any
// thread may call them.
class TAdvertisement
{
public:
    TAdvertisement() = default;
    TAdvertisement(const TAdvertisement&) = delete;
    TAdvertisement& operator=(const TAdvertisement&) = delete;

    void Append(TAdvertisementRec record);
    // The advert after the one given last, wrapping to the first; none while the list is empty.
    std::optional<TAdvertisementRec> Next();
    void Clear();

    int CurrentIndex() const;
    int Count() const;

private:
    mutable std::mutex m_mutex;
    QList<TAdvertisementRec> m_list;
    int m_currentIndex = -1;
};

} // namespace morlix

Q_DECLARE_METATYPE(morlix::TAdvertisementRec)
