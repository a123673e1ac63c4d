/*
 * Finds, checks and loads the extra certificate authorities file that config.ini may name, and
 * keeps the trust setting for the whole process. readTlsTrust only resolves the path; the file is
 * opened by checkTlsTrust and again by contestAuthorities, so a change on disk between the two is
 * noticed. installTlsTrust stores the setting behind a mutex, and installedTlsTrust hands out
 * copies.
 */
#include "service/TlsTrust.h"

#include "common/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace morlix {

namespace {

std::mutex installedMutex;
TlsTrust installed;

QString unusableFileMessage(const QString& path, const QString& reason)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the path is not
    // mistaken for the reason's place.
    return QStringLiteral("无法使用 config.ini [App] CaFile 指定的证书文件：\r\n%1\r\n%2\r\n"
                          "在修复这个文件之前，所有 https 请求都会被拒绝。")
        .arg(path, reason);
}

// The whole file, or the message that says why it cannot serve.
Result<QByteArray> readAuthoritiesFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QByteArray>::failure(unusableFileMessage(path, file.errorString()));
    // An authorities file is a few kilobytes; a bound keeps a wrong path (a device, a huge file)
    // from being read whole.
    constexpr qint64 maxBytes = 16 * 1024 * 1024;
    // Asking for one byte more than the limit tells a file of exactly 16777216 bytes, which
    // passes, from a larger one.
    QByteArray pem = file.read(maxBytes + 1);
    if (pem.size() > maxBytes)
        return Result<QByteArray>::failure(
            unusableFileMessage(path, QStringLiteral("文件过大，不是证书文件")));
    if (!pem.contains("-----BEGIN CERTIFICATE-----"))
        return Result<QByteArray>::failure(
            unusableFileMessage(path, QStringLiteral("文件中没有 PEM 格式的证书")));
    return pem;
}

} // namespace

TlsTrust readTlsTrust(const IniFile& config, const QString& configPath)
{
    TlsTrust trust;
    const QString named = config.readString(QStringLiteral("App"), QStringLiteral("CaFile"), QString());
    // Without this return, an absent setting would resolve to the configuration folder itself.
    if (named.isEmpty())
        return trust;
    const QDir configFolder = QFileInfo(configPath).absoluteDir();
    // With /opt/app/config.ini, "certs/../own.pem" becomes /opt/app/own.pem; an absolute path
    // keeps its own root.
    trust.caFile = QDir::cleanPath(configFolder.absoluteFilePath(named));
    return trust;
}

Status checkTlsTrust(const TlsTrust& trust)
{
    if (trust.caFile.isEmpty())
        return Status::success();
    const Result<QByteArray> pem = readAuthoritiesFile(trust.caFile);
    return pem ? Status::success() : Status::failure(pem.error());
}

Result<QList<QSslCertificate>> contestAuthorities(const TlsTrust& trust)
{
    if (trust.caFile.isEmpty())
        return QList<QSslCertificate>();
    const Result<QByteArray> pem = readAuthoritiesFile(trust.caFile);
    if (!pem)
        return Result<QList<QSslCertificate>>::failure(pem.error());
    QList<QSslCertificate> authorities = QSslCertificate::fromData(*pem, QSsl::Pem);
    // The marker found earlier does not prove that the certificate behind it parses, so an empty
    // list is a failure here, unlike the empty list for no named file.
    if (authorities.isEmpty())
        return Result<QList<QSslCertificate>>::failure(
            unusableFileMessage(trust.caFile, QStringLiteral("文件中的证书无法读取")));
    return authorities;
}

void installTlsTrust(TlsTrust trust)
{
    const std::lock_guard lock(installedMutex);
    installed = std::move(trust);
}

TlsTrust installedTlsTrust()
{
    const std::lock_guard lock(installedMutex);
    // The copy is made before the lock is released, so a later install does not change what the
    // caller holds.
    return installed;
}

QString certificateFailureMessage(const QString& host, const QString& reason)
{
    return QStringLiteral("无法验证服务器证书\r\n服务器:%1\r\n原因:%2\r\n请检查服务器地址和证书设置。")
        .arg(host, reason);
}

} // namespace morlix
