#pragma once

#include "FakePlatform.h"
#include "FakeServiceClient.h"
#include "GuiApplication.h"
#include "TestHttpServer.h"
#include "WaitUntil.h"
#include "service/CurlServiceClient.h"
#include "startup/GlobalShare.h"

#include <QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

namespace morlix {
class TFormLogin;
class WorkerThreads;
} // namespace morlix

namespace morlix::test {

// A program folder with config.ini (two servers and a prize server on a local HTTP server, one
// external quote server, the code list below /codes/, token keys), a login picture and a settings file path.
class LoginFixture : public ::testing::Test
{
protected:
    LoginFixture();
    ~LoginFixture() override;

    QString folder() const { return m_dir.path(); }
    QString configPath() const;
    QString settingsPath() const;
    void writeConfig(const QByteArray& serverSection);
    void writeFile(const QString& relativePath, const QByteArray& bytes = "x");

    // The shared state after module initialisation, and a login window over it that posts through
    // the real client to `server`.
    std::unique_ptr<TFormLogin> makeLogin(WorkerThreads* workers = nullptr);
    // The same with every request recorded by `fakeService`, for tests that need no socket.
    std::unique_ptr<TFormLogin> makeOfflineLogin();
    GlobalShare& share() { return *m_share; }

    CurlServiceClient service;
    FakeServiceClient fakeService;
    TestHttpServer server;
    FakePlatform fakes;

private:
    QTemporaryDir m_dir;
    std::unique_ptr<GlobalShare> m_share;
};

} // namespace morlix::test
