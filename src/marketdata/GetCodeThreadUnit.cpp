#include "marketdata/GetCodeThreadUnit.h"

#include "common/CancelToken.h"
#include "marketdata/CodeListFiles.h"
#include "marketdata/FetchTextWithRetry.h"
#include "marketdata/StockSearchUnit.h"

namespace morlix {

namespace {

QString listedValue(const QStringList& lines, QStringView name)
{
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals >= 0 && line.first(equals).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.sliced(equals + 1).trimmed();
    }
    return {};
}

QString withFile(const QString& root, QLatin1StringView file)
{
    return root.isEmpty() ? QString() : root + file;
}

} // namespace

TGetCodeThread::TGetCodeThread(Paths paths) : m_paths(std::move(paths)) {}

TGetCodeThread::Paths TGetCodeThread::AddressesFrom(const QStringList& urlList)
{
    Paths paths;
    paths.configUrl = withFile(listedValue(urlList, u"config"), QLatin1StringView("config.ini"));
    paths.codeUrl = withFile(listedValue(urlList, u"code"), QLatin1StringView("ajax.xml"));
    return paths;
}

void TGetCodeThread::run(CancelToken& cancel)
{
    if (!m_paths.configUrl.isEmpty()) {
        const FetchedText config = FetchTextWithRetry(m_paths.configUrl, &cancel);
        // A config.ini that cannot be installed leaves the program's own in use; nothing to report.
        if (config.error.isEmpty() && !cancel.isCanceled())
            (void)installConfig(config.text, m_paths.configPath);
    }
    if (m_paths.codeUrl.isEmpty() || cancel.isCanceled())
        return;
    const FetchedText codes = FetchTextWithRetry(m_paths.codeUrl, &cancel);
    if (!codes.error.isEmpty() || cancel.isCanceled())
        return;
    TStockSearch staged;
    if (const Status installed = installCodeList(codes.text, m_paths.cachePath, staged); !installed)
        qWarning("The code list was not installed: %s", qUtf8Printable(installed.error()));
    if (staged.count() > 0) {
        const QList<QByteArray> entries = staged.Items();
        deliver(&TGetCodeThread::CodeListReady, entries);
    }
}

} // namespace morlix
