#pragma once

#include "ContestClient.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <memory>

namespace morlix::test {

// One server process shared by the tests of a suite; each test gets a fresh client.
class SharedServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_server = std::make_unique<ServerProcess>();
        ASSERT_TRUE(s_server->start()) << s_server->errors().toStdString();
    }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(s_server && s_server->port() != 0);
        m_client = std::make_unique<ContestClient>(s_server->baseUrl());
        ASSERT_TRUE(m_client->loadKeys());
    }

    ContestClient& client() { return *m_client; }
    static ServerProcess& server() { return *s_server; }

    // Signs in and returns the account key; fails the test when the login is refused.
    QByteArray signIn(const QString& site, const QByteArray& name, int webId, bool vip = false)
    {
        const HttpReply reply = m_client->login(site, name, "demo123", webId, vip);
        EXPECT_TRUE(reply.body.startsWith("0:")) << reply.body.toStdString();
        return ContestClient::accountKeyOf(reply.body.mid(2));
    }

    inline static std::unique_ptr<ServerProcess> s_server;
    std::unique_ptr<ContestClient> m_client;
};

} // namespace morlix::test
