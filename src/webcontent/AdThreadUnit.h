#pragma once

#include "common/BackgroundJob.h"
#include "webcontent/AdUnit.h"

#include <QString>

namespace morlix {

// Downloads the advert list once and then each listed picture, in list order, to Folder + i + ".jpg"
// (i the element's position). Each stored picture is handed over at once by AdvertStored; a picture
// that fails to download skips its element only. A list that cannot be read ends the run with one log
// line, keeping what was handed over before.
class TAdThread final : public BackgroundJob
{
    Q_OBJECT

public:
    // listUrl: the UrlList value of "ad"; folder: where the pictures go (the program folder's temp/).
    TAdThread(QString listUrl, QString folder);
    Q_DISABLE_COPY_MOVE(TAdThread)

    const QString& ListUrl() const { return m_listUrl; }
    const QString& Folder() const { return m_folder; }

    void run(CancelToken& cancel) override;

Q_SIGNALS:
    // Emitted on the job's thread once the picture is complete on disk; connect queued with the
    // receiver as context, which appends it to its TAdvertisement.
    void AdvertStored(const morlix::TAdvertisementRec& record);

private:
    const QString m_listUrl;
    const QString m_folder;
};

} // namespace morlix
