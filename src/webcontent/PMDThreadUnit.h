#pragma once

#include "common/BackgroundJob.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace morlix {

// Fetches the scrolling notice once, trying up to five times in a row, and hands its lines over as
// one whole list by NoticeReady. A fetch that never succeeds, or is cancelled, hands over nothing.
class TPMDThread final : public BackgroundJob
{
    Q_OBJECT

public:
    static constexpr int Attempts = 5;

    explicit TPMDThread(QString noticeUrl);
    Q_DISABLE_COPY_MOVE(TPMDThread)

    // The notice address: the "vipsite" entry of UrlList ("name=value" lines, the name matched
    // without regard to case) followed by "cq/pmd.txt"; empty when there is no such entry.
    static QString NoticeAddress(const QStringList& urlList);
    // The notice file's lines, GBK decoded; line ends are LF or CRLF, and a final line end does not
    // start another line.
    static QStringList NoticeLinesFromText(QByteArrayView text);

    void run(CancelToken& cancel) override;

Q_SIGNALS:
    // Connect with deliverTo; the receiver replaces the shown notice lines as a whole.
    void NoticeReady(const QStringList& lines);

private:
    const QString m_noticeUrl;
};

} // namespace morlix
