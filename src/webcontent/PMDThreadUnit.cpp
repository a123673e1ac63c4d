#include "webcontent/PMDThreadUnit.h"

#include "common/GbkCodec.h"
#include "webcontent/vurHTTP.h"

#include <exception>

namespace morlix {

TPMDThread::TPMDThread(QString noticeUrl, Publish publish)
    : m_noticeUrl(std::move(noticeUrl)), m_publish(std::move(publish))
{
}

QString TPMDThread::NoticeAddress(const QStringList& urlList)
{
    for (const QString& line : urlList) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0 || line.first(equals).trimmed().compare(u"vipsite", Qt::CaseInsensitive) != 0)
            continue;
        const QString site = line.sliced(equals + 1).trimmed();
        return site.isEmpty() ? QString() : site + QStringLiteral("cq/pmd.txt");
    }
    return {};
}

QStringList TPMDThread::NoticeLinesFromText(QByteArrayView text)
{
    QStringList lines = fromGbk(text).split(u'\n');
    if (lines.constLast().isEmpty())
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines;
}

void TPMDThread::work()
{
    if (m_noticeUrl.isEmpty())
        return;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        try {
            TzypHTTP downloader(1);
            if (!beginDownload(downloader))
                return;
            const TzypHTTP::TextDownload got = downloader.DownloadToText(m_noticeUrl);
            endDownload();
            if (got.ok && !got.text.isEmpty()) {
                m_publish(NoticeLinesFromText(got.text));
                return;
            }
        } catch (const std::exception&) {
            endDownload();
        }
    }
}

} // namespace morlix
