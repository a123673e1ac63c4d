/*
 * Prepares a program folder for login tests: a small picture, a config.ini whose server addresses
 * lead to the local test server, and on request a login window built on them. Each window gets a
 * newly made GlobalShare, filled from the config as it is at that moment, so a test that wants
 * another config has to write it first.
 */
#include "LoginFixture.h"

#include "startup/ModuleInit.h"
#include "startup/forms/LoginUnit.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace morlix::test {

LoginFixture::LoginFixture()
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.save(QDir(folder()).filePath(QStringLiteral("login.jpg")));
    writeConfig("count=2\r\nname1=\xC9\xCF\xBA\xA3\r\nip1=" + server.url(QStringLiteral("/a/")).toLatin1() +
                "\r\nid1=7\r\nname2=\xB1\xB1\xBE\xA9\r\nip2=" + server.url(QStringLiteral("/b/")).toLatin1() +
                "\r\nid2=8\r\nvipurl=" + server.url(QStringLiteral("/vip/")).toLatin1() + "\r\nvipid=99\r\n");
}

LoginFixture::~LoginFixture() = default;

QString LoginFixture::configPath() const
{
    return QDir(folder()).filePath(QStringLiteral("config.ini"));
}

QString LoginFixture::settingsPath() const
{
    return QDir(folder()).filePath(QStringLiteral("morlix-client.ini"));
}

// Expects only the lines below the [server] heading. They must end with a line break, because the
// next heading is appended directly. The whole file is rewritten on each call, with the other
// sections fixed.
void LoginFixture::writeConfig(const QByteArray& serverSection)
{
    writeFile(
        QStringLiteral("config.ini"),
        ";Morlix client config\r\n[server]\r\n" + serverSection +
            "[FlashHQ]\r\ncount=2\r\nname1=hq1\r\nip1=10.0.0.9\r\nname2=hq2\r\nip2=10.0.0.10\r\n"
            "[URL]\r\ndownload=http://example.com/dl\r\npassword=file:///etc/passwd\r\nregister=\r\ncode=" +
            server.url(QStringLiteral("/codes/")).toLatin1() +
            "\r\n"
            "[Token]\r\nKey0=k0a1b\r\nKey1=k1c2d\r\nKey2=k2e3f\r\nKey3=k3g4h\r\nKey4=k4i5j\r\n"
            "Key5=k5k6l\r\nKey6=k6m7n\r\nKey7=k7o8p\r\nKey8=k8q9r\r\nKey9=k9s0t\r\n");
}

// Creates missing parent folders first, since QFile creates only the file itself.
void LoginFixture::writeFile(const QString& relativePath, const QByteArray& bytes)
{
    const QString path = QDir(folder()).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The fixture owns the share, and a second call destroys the one the earlier window was made from.
// The modules are initialised before the window is built, so it starts with the addresses and
// token keys in place.
std::unique_ptr<TFormLogin> LoginFixture::makeLogin(WorkerThreads* workers)
{
    m_share = std::make_unique<GlobalShare>(folder());
    initialiseModules(m_share->site(), m_share->session(), configPath());
    return std::make_unique<TFormLogin>(
        fakes.platform(), service, LoginShare::from(*m_share),
        portableProgramFolders(QDir(folder()).filePath(QStringLiteral("morlix-client"))), workers);
}

// Takes the same steps as makeLogin but passes the fake service and no worker threads.
std::unique_ptr<TFormLogin> LoginFixture::makeOfflineLogin()
{
    m_share = std::make_unique<GlobalShare>(folder());
    initialiseModules(m_share->site(), m_share->session(), configPath());
    return std::make_unique<TFormLogin>(
        fakes.platform(), fakeService, LoginShare::from(*m_share),
        portableProgramFolders(QDir(folder()).filePath(QStringLiteral("morlix-client"))), nullptr);
}

} // namespace morlix::test
