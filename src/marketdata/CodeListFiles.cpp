#include "marketdata/CodeListFiles.h"

#include "common/IniFile.h"
#include "marketdata/StockSearchUnit.h"
#include "protocol/CodeList.h"

#include <QFile>
#include <QSaveFile>

namespace morlix {

QByteArray withCrLfLines(QByteArrayView text)
{
    QByteArray out;
    out.reserve(text.size() + text.size() / 16 + 2);
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        out.append(text.sliced(lineStart, i - lineStart));
        out.append("\r\n");
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        lineStart = i + 1;
    }
    if (lineStart < text.size()) {
        out.append(text.sliced(lineStart));
        out.append("\r\n");
    }
    return out;
}

Result<QByteArray> refreshedConfigText(QByteArrayView downloaded)
{
    QByteArray lines = withCrLfLines(downloaded);
    const qsizetype firstEnd = lines.indexOf("\r\n");
    if (firstEnd < 0 || QByteArrayView(lines).first(firstEnd) != configMarkerLine)
        return Result<QByteArray>::failure(
            QStringLiteral("the downloaded configuration lacks its marker line"));
    return lines;
}

Status saveFileAtomically(const QString& path, QByteArrayView bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), bytes.size()) != bytes.size() ||
        !file.commit()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return Status::failure(QStringLiteral("%1: %2").arg(path, error));
    }
    return Status::success();
}

Status installConfig(QByteArrayView downloaded, const QString& configPath)
{
    const Result<QByteArray> text = refreshedConfigText(downloaded);
    if (!text)
        return Status::failure(text.error());
    const QString app = QStringLiteral("App");
    const QString caFile = QStringLiteral("CaFile");
    const Result<IniFile> current = IniFile::load(configPath);
    if (!current)
        return Status::failure(current.error());
    const bool keepCaFile = current->valueExists(app, caFile);
    IniFile refreshed = IniFile::fromBytes(*text, configPath);
    if (!keepCaFile && !refreshed.valueExists(app, caFile))
        return saveFileAtomically(configPath, *text);
    refreshed.deleteKey(app, caFile);
    if (keepCaFile)
        refreshed.writeBytes(app, caFile, current->readBytes(app, caFile, {}));
    return saveFileAtomically(configPath, refreshed.toBytes());
}

Status installCodeList(QByteArrayView downloaded, const QString& cachePath, TStockSearch& directory)
{
    Result<QList<QByteArray>> entries = ParseCodeList(downloaded);
    if (!entries)
        return Status::failure(entries.error());
    // The directory is replaced even when the cache cannot be written: the list itself is good.
    directory.setItems(*entries);
    return saveFileAtomically(cachePath, withCrLfLines(downloaded));
}

Status loadCodeListCache(const QString& cachePath, TStockSearch& directory)
{
    QFile file(cachePath);
    if (!file.open(QIODevice::ReadOnly))
        return Status::failure(QStringLiteral("%1: %2").arg(cachePath, file.errorString()));
    Result<QList<QByteArray>> entries = ParseCodeList(file.readAll());
    if (!entries)
        return Status::failure(entries.error());
    directory.setItems(*entries);
    return Status::success();
}

} // namespace morlix
