#include "service/vurHTTP.h"

#include "common/CancelToken.h"
#include "service/CurlGlobal.h"
#include "service/HttpTransfer.h"

#include <QBuffer>
#include <QFileDevice>
#include <QSaveFile>

namespace morlix {

namespace {

// How long one wait for the connection lasts when nothing happens; Cancel wakes it at once.
constexpr int idleWaitMs = 1000;

void emptyStream(QIODevice& stream)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&stream))
        buffer->buffer().clear();
    else if (auto* file = qobject_cast<QFileDevice*>(&stream))
        file->resize(0);
    if (!stream.isSequential())
        stream.seek(0);
}

// The multi handle that one blocking download waits in; Cancel wakes it from another thread.
struct MultiWait
{
    CURLM* multi = curl_multi_init();
    CURL* added = nullptr;

    MultiWait() = default;
    MultiWait(const MultiWait&) = delete;
    MultiWait& operator=(const MultiWait&) = delete;
    ~MultiWait()
    {
        if (added != nullptr)
            curl_multi_remove_handle(multi, added);
        if (multi != nullptr)
            curl_multi_cleanup(multi);
    }
};

} // namespace

TzypHTTP::TzypHTTP(quint8 accessKind, CancelToken* cancel) : m_accessKind(accessKind), m_cancel(cancel)
{
    ensureCurlGlobalInit();
}

TzypHTTP::~TzypHTTP() = default;

QString TzypHTTP::LastError() const
{
    const std::lock_guard lock(m_mutex);
    return m_lastError;
}

void TzypHTTP::Cancel()
{
    const std::lock_guard lock(m_mutex);
    m_canceled = true;
    m_lastError = QStringLiteral("User canceled.");
    if (m_running != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(m_running));
}

void TzypHTTP::fail(const char* step, int code)
{
    const std::lock_guard lock(m_mutex);
    if (!m_canceled)
        m_lastError =
            QString::fromLatin1(step) + QStringLiteral(" function fails, the Error code is %1").arg(code);
}

QString TzypHTTP::MaxTextMessage(qsizetype maxSize)
{
    return QStringLiteral("The download is larger than %1 bytes and was refused.").arg(maxSize);
}

bool TzypHTTP::Download(const QString& url, QIODevice& stream)
{
    return download(url, stream, -1);
}

bool TzypHTTP::download(const QString& url, QIODevice& stream, qsizetype maxSize)
{
    m_canceled = false;
    if (!url.startsWith(u"http://", Qt::CaseInsensitive) &&
        !url.startsWith(u"https://", Qt::CaseInsensitive)) {
        fail("InternetOpenURL()", CURLE_UNSUPPORTED_PROTOCOL);
        return false;
    }
    HttpRequest request;
    request.url = url.toUtf8();
    request.agent = "vurHTTP";
    request.useSystemProxy = m_accessKind == 1 || m_accessKind == 2;
    request.bufferSize = ReadSize;
    request.limits.connectSeconds = m_timeouts.connectSeconds;
    request.limits.lowSpeedSeconds = m_timeouts.lowSpeedSeconds;
    request.limits.maxBytes = maxSize;
    HttpTransfer transfer(std::move(request), [&stream](const char* data, qsizetype size) {
        return stream.write(data, size) == size;
    });
    MultiWait wait;
    if (wait.multi == nullptr || !transfer.setUp()) {
        fail("InternetOpen()", CURLE_FAILED_INIT);
        return false;
    }
    emptyStream(stream);
    if (curl_multi_add_handle(wait.multi, transfer.handle()) != CURLM_OK) {
        fail("InternetOpen()", CURLE_FAILED_INIT);
        return false;
    }
    wait.added = transfer.handle();

    {
        const std::lock_guard lock(m_mutex);
        m_running = wait.multi;
    }
    // From here a cancel of the job's token wakes the wait below; one that came before is seen now.
    if (m_cancel != nullptr && !m_cancel->setWaker([this] { Cancel(); }))
        Cancel();
    CURLcode result = CURLE_OK;
    for (;;) {
        if (m_canceled)
            break;
        int running = 0;
        curl_multi_perform(wait.multi, &running);
        if (running == 0) {
            int left = 0;
            while (const CURLMsg* message = curl_multi_info_read(wait.multi, &left)) {
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            }
            break;
        }
        curl_multi_poll(wait.multi, nullptr, 0, idleWaitMs, nullptr);
    }
    if (m_cancel != nullptr)
        m_cancel->clearWaker();
    {
        const std::lock_guard lock(m_mutex);
        m_running = nullptr;
    }

    if (m_canceled)
        return false;
    const HttpTransfer::Outcome outcome = transfer.finish(result);
    if (outcome.tooLarge) {
        const std::lock_guard lock(m_mutex);
        m_lastError = MaxTextMessage(maxSize);
        return false;
    }
    if (result != CURLE_OK) {
        fail(outcome.headersDone ? "InternetReadFile()" : "InternetOpenURL()", result);
        return false;
    }
    return true;
}

Result<bool> TzypHTTP::DownloadToFile(const QString& url, const QString& path, qsizetype maxSize)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result<bool>::failure(
            QStringLiteral("Cannot create file %1: %2").arg(path, file.errorString()));
    if (!download(url, file, maxSize)) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return Result<bool>::failure(
            QStringLiteral("Cannot write file %1: %2").arg(path, file.errorString()));
    return true;
}

TzypHTTP::TextDownload TzypHTTP::DownloadToText(const QString& url, qsizetype maxSize)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TextDownload got;
    got.ok = download(url, buffer, maxSize);
    got.text = buffer.data();
    return got;
}

} // namespace morlix
