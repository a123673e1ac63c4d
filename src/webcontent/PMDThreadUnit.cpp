/*
 * Finds the notice address in the list of addresses, downloads the notice and delivers it as
 * decoded lines. The first good reply ends the run; tries follow each other without a pause.
 */
#include "webcontent/PMDThreadUnit.h"

#include "common/CancelToken.h"
#include "common/GbkCodec.h"
#include "common/WebAddress.h"
#include "service/vurHTTP.h"

namespace morlix {

TPMDThread::TPMDThread(QString noticeUrl) : m_noticeUrl(std::move(noticeUrl)) {}

QString TPMDThread::NoticeAddress(const QStringList& urlList)
{
    for (const QString& line : urlList) {
        const qsizetype equals = line.indexOf(u'=');
        // The test for a missing "=" comes first because first() needs a length that is not
        // negative. The first matching line wins, and a further "=" stays part of the value.
        if (equals < 0 || line.first(equals).trimmed().compare(u"vipsite", Qt::CaseInsensitive) != 0)
            continue;
        return joinWebAddress(line.sliced(equals + 1).trimmed(), QStringLiteral("cq/pmd.txt"));
    }
    return {};
}

QStringList TPMDThread::NoticeLinesFromText(QByteArrayView text)
{
    QStringList lines = fromGbk(text).split(u'\n');
    // split() gives at least one element, so constLast() is valid even for empty text.
    // "a\r\nb\r\n" splits into "a\r", "b\r" and "", and ends as "a" and "b".
    if (lines.constLast().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

void TPMDThread::run(CancelToken& cancel)
{
    if (m_noticeUrl.isEmpty())
        return;
    for (int attempt = 0; attempt < Attempts && !cancel.isCanceled(); ++attempt) {
        TzypHTTP downloader(TransferPolicy::download(), &cancel);
        const TzypHTTP::TextDownload got = downloader.DownloadToText(m_noticeUrl);
        if (got.ok && !got.text.isEmpty()) {
            deliver(&TPMDThread::NoticeReady, NoticeLinesFromText(got.text));
            return;
        }
    }
}

} // namespace morlix
