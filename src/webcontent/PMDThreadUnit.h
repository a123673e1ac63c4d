#pragma once

#include "webcontent/WorkerThread.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>

namespace morlix {

// Fetches the scrolling notice once, trying up to five times in a row, and hands its lines over as
// one whole list. A fetch that never succeeds hands over nothing.
class TPMDThread final : public WorkerThread
{
    Q_OBJECT

public:
    static constexpr int Attempts = 5;
    // Called on this thread with the notice's lines; it must replace the shared list as a whole,
    // under that list's lock (GlobalShare::setNoticeLines does).
    using Publish = std::function<void(QStringList lines)>;

    TPMDThread(QString noticeUrl, Publish publish);
    Q_DISABLE_COPY_MOVE(TPMDThread)

    // The notice address: the "vipsite" entry of UrlList ("name=value" lines, the name matched
    // without regard to case) followed by "cq/pmd.txt"; empty when there is no such entry.
    static QString NoticeAddress(const QStringList& urlList);
    // The notice file's lines, GBK decoded; line ends are LF or CRLF, and a final line end does not
    // start another line.
    static QStringList NoticeLinesFromText(QByteArrayView text);

protected:
    void work() override;

private:
    const QString m_noticeUrl;
    const Publish m_publish;
};

} // namespace morlix
