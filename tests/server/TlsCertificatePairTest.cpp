/*
 * Checks which certificate and key files TlsCertificatePair::load accepts, what it says when it
 * refuses, and which host names a loaded pair covers. The suite writes one set of good and
 * deliberately flawed files before the first test, and the tests share them without changing them.
 * The refusal test walks a table of file pairs, while the other loads good pairs and questions
 * them.
 */
#include "tls/TlsCertificatePair.h"

#include "TestCertificates.h"

#include <QFile>

#include <gtest/gtest.h>

namespace morlix::test {
namespace {

using server::TlsCertificatePair;

class TlsCertificatePairTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_certificates = std::make_unique<TestCertificates>();
        s_good = s_certificates->makePair(QStringLiteral("good"));
        // A lifetime of minus one day puts the end of validity in the past, so the pair has
        // expired by the time it is loaded.
        s_expired = s_certificates->makePair(QStringLiteral("expired"), {.days = -1});
        s_otherKey = s_certificates->makeKey(QStringLiteral("other"));
        s_encryptedKey = s_certificates->encryptKey(s_good.keyFile, QStringLiteral("encrypted"));
        s_certificateAsKey = s_certificates->path(QStringLiteral("certificate.key"));
        QFile::copy(s_good.chainFile, s_certificateAsKey);
        // Owner-only access keeps the permission check from refusing this file, so the refusal has
        // to come from its content.
        QFile::setPermissions(s_certificateAsKey, QFile::ReadOwner | QFile::WriteOwner);
        s_openKey = s_certificates->path(QStringLiteral("open.key"));
        QFile::copy(s_good.keyFile, s_openKey);
        // Mode 0644: the key itself is good and matches s_good, and only its permissions are
        // wrong.
        QFile::setPermissions(s_openKey,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    static void TearDownTestSuite() { s_certificates.reset(); }

    // Failures while making the files are collected in s_certificates; checking here stops each
    // test before it blames the loader for a bad file.
    void SetUp() override { ASSERT_TRUE(s_certificates->ok()) << s_certificates->error().toStdString(); }

    static Result<TlsCertificatePair> load(const QString& certificate, const QString& key)
    {
        return TlsCertificatePair::load(certificate, key, QDateTime::currentDateTimeUtc());
    }

    inline static std::unique_ptr<TestCertificates> s_certificates;
    inline static TestCertificates::Pair s_good;
    inline static TestCertificates::Pair s_expired;
    inline static QString s_otherKey;
    inline static QString s_encryptedKey;
    inline static QString s_openKey;
    inline static QString s_certificateAsKey;
};

TEST_F(TlsCertificatePairTest, RefusesEveryPairThatWouldFailOrLeakAndSaysWhy)
{
    const QString missing = s_certificates->path(QStringLiteral("missing.pem"));
    // The reason is a fragment that must occur in the error text, so a pair refused on other
    // grounds fails its case too.
    const struct
    {
        const char* name;
        QString certificate;
        QString key;
        const char* reason;
    } cases[] = {
        {"certificate without key", s_good.chainFile, {}, "--tls-key is missing"},
        {"key without certificate", {}, s_good.keyFile, "--tls-cert is missing"},
        {"missing certificate", missing, s_good.keyFile, "Cannot read the TLS certificate"},
        {"missing key", s_good.chainFile, missing, "Cannot read the TLS key"},
        {"key given as certificate", s_good.keyFile, s_good.keyFile, "holds no PEM certificate"},
        {"certificate given as key", s_good.chainFile, s_certificateAsKey,
         "holds no PEM RSA or EC private key"},
        {"expired certificate", s_expired.chainFile, s_expired.keyFile, "expired on"},
        {"key readable by others", s_good.chainFile, s_openKey, "open to other users"},
        {"key under a passphrase", s_good.chainFile, s_encryptedKey, "protected by a passphrase"},
        {"key of another certificate", s_good.chainFile, s_otherKey, "does not belong to the certificate"},
    };
    for (const auto& c : cases) {
        const Result<TlsCertificatePair> loaded = load(c.certificate, c.key);
        // Fatal, because a pair that loaded has no error text for the next check to read.
        ASSERT_FALSE(loaded.ok()) << c.name;
        EXPECT_TRUE(loaded.error().contains(QString::fromLatin1(c.reason)))
            << c.name << ": " << loaded.error().toStdString();
    }
}

TEST_F(TlsCertificatePairTest, KeepsTheWholeChainAndKnowsTheHostsItNames)
{
    const Result<TlsCertificatePair> pair = load(s_good.chainFile, s_good.keyFile);
    ASSERT_TRUE(pair.ok()) << pair.error().toStdString();
    EXPECT_EQ(pair->chain().size(), 2);
    EXPECT_EQ(pair->serverConfiguration().localCertificateChain(), pair->chain());
    // Host names compare without regard to case, and an IP address counts when the certificate
    // lists it.
    for (const char* named : {"localhost", "LOCALHOST", "127.0.0.1"})
        EXPECT_TRUE(pair->namesHost(QString::fromLatin1(named))) << named;
    // Near misses: a neighbouring address, the IPv6 loopback and a subdomain of a listed name are
    // not covered.
    for (const char* other : {"contest.example", "127.0.0.2", "::1", "sub.localhost"})
        EXPECT_FALSE(pair->namesHost(QString::fromLatin1(other))) << other;

    // The wildcard stands for exactly one label: "app1" fits, while the bare domain has none and
    // "a.b" has two.
    const TestCertificates::Pair wildcard = s_certificates->makePair(
        QStringLiteral("wildcard"), {.hosts = {QStringLiteral("*.contest.example")}});
    const Result<TlsCertificatePair> wild = load(wildcard.chainFile, wildcard.keyFile);
    ASSERT_TRUE(wild.ok()) << wild.error().toStdString();
    EXPECT_TRUE(wild->namesHost(QStringLiteral("app1.contest.example")));
    EXPECT_FALSE(wild->namesHost(QStringLiteral("contest.example")));
    EXPECT_FALSE(wild->namesHost(QStringLiteral("a.b.contest.example")));
}

} // namespace
} // namespace morlix::test
