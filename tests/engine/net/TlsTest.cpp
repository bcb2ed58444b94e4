/*
 * Checks how HttpClient treats server certificates over https, and what MakeSelfSignedCertificate
 * puts into one. The client tests start a TestPeer with a freshly made certificate and post to it
 * through PostTo. As the certificate is self-signed, it is trusted only once a test names it as
 * the extra CA file. That setting is static, so it must be made before PostTo and is reset in
 * TearDown. A log sink captures the messages, so refusals can be compared with the error in the
 * response.
 */
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/net/SelfSignedCertificate.h"
#include "tests/engine/net/TestPeer.h"

namespace engine::net {
namespace {

using testing::CertificateFiles;
using testing::PollUntil;
using testing::TestPeer;

class HttpClientTls : public ::testing::Test {
protected:
    void SetUp() override { Log::AddSink(logs); }
    // Runs even when an ASSERT ended the test early, so neither the sink nor the extra CA file
    // carries over to the next test.
    void TearDown() override {
        Log::RemoveSink(logs);
        HttpClient::SetExtraCaFile({});
    }

    // Uses a new client for each call, so no connection from an earlier post is reused. The host
    // is the name the certificate is checked against; it must still lead to the peer's address.
    HttpResponse PostTo(const TestPeer& peer, const std::string& host = "127.0.0.1") {
        HttpClient client;
        std::optional<HttpResponse> answer;
        RequestOptions options;
        options.timeoutSeconds = 10;
        client.PostForm("https://" + host + ":" + std::to_string(peer.Port()) + "/echo", {{"k", "v w"}},
                        options, [&](const HttpResponse& r) { answer = r; });
        // EXPECT is needed here because ASSERT can only be used in functions returning void.
        EXPECT_TRUE(PollUntil(client, [&] { return answer.has_value(); }));
        // After a timeout the caller still gets a response to check, with status 0 and a text of
        // its own.
        return answer.value_or(HttpResponse{0, "", "no answer in time"});
    }

    std::shared_ptr<CaptureSink> logs = std::make_shared<CaptureSink>();
    // Made anew for each test. Failure shows only through Ok(), so tests assert that before
    // handing the files to a peer.
    CertificateFiles local{"Nomfare Test Peer", {"localhost", "127.0.0.1", "::1"}};
};

TEST_F(HttpClientTls, AnUntrustedCertificateFailsBeforeAnythingIsSent) {
    ASSERT_TRUE(local.Ok());
    TestPeer peer("127.0.0.1", local.CertFile(), local.KeyFile());
    ASSERT_TRUE(peer.Listening());
    const HttpResponse answer = PostTo(peer);
    EXPECT_EQ(answer.status, 0);
    EXPECT_NE(answer.error.find("certificate"), std::string::npos) << answer.error;
    // The handshake failed, so the form data never reached a handler.
    EXPECT_EQ(peer.RequestCount(), 0u);
    EXPECT_TRUE(logs->Contains(LogType::Error,
                               "[HttpClient] The certificate of '127.0.0.1' was refused: " + answer.error));
}

TEST_F(HttpClientTls, TrustedThroughTheExtraCaFileSucceeds) {
    ASSERT_TRUE(local.Ok());
    TestPeer peer("127.0.0.1", local.CertFile(), local.KeyFile());
    ASSERT_TRUE(peer.Listening());
    // A self-signed certificate is its own issuer, so the same file can serve as the CA.
    HttpClient::SetExtraCaFile(local.CertFile());
    EXPECT_EQ(HttpClient::ExtraCaFile(), local.CertFile());
    // One host is matched as an IP address and the other as a DNS name, which are separate kinds
    // of entry in the certificate.
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const HttpResponse answer = PostTo(peer, host);
        EXPECT_TRUE(answer.ok()) << host << ": " << answer.error;
        EXPECT_EQ(answer.body, "echo:k=v%20w");
    }
    EXPECT_EQ(peer.RequestCount(), 2u);
}

TEST_F(HttpClientTls, AHostNameTheCertificateDoesNotNameFails) {
    CertificateFiles other("other.example.test", {"other.example.test"});
    ASSERT_TRUE(other.Ok());
    TestPeer peer("127.0.0.1", other.CertFile(), other.KeyFile());
    ASSERT_TRUE(peer.Listening());
    // With the certificate trusted, the host name is the only thing left to refuse, so this
    // failure cannot come from the trust check.
    HttpClient::SetExtraCaFile(other.CertFile());
    const HttpResponse answer = PostTo(peer);
    EXPECT_EQ(answer.status, 0);
    EXPECT_NE(answer.error.find("127.0.0.1"), std::string::npos) << answer.error;
    EXPECT_EQ(peer.RequestCount(), 0u);
    EXPECT_TRUE(logs->Contains(LogType::Error,
                               "[HttpClient] The certificate of '127.0.0.1' was refused: " + answer.error));
}

TEST_F(HttpClientTls, AnUnreadableExtraCaFileFailsTheRequest) {
    ASSERT_TRUE(local.Ok());
    TestPeer peer("127.0.0.1", local.CertFile(), local.KeyFile());
    // No file has this name. The request must fail and not quietly go on without the extra CA.
    HttpClient::SetExtraCaFile(local.CertFile() + ".missing");
    const HttpResponse answer = PostTo(peer);
    EXPECT_EQ(answer.status, 0);
    EXPECT_NE(answer.error.find("extra CA file"), std::string::npos) << answer.error;
    EXPECT_EQ(peer.RequestCount(), 0u);
}

TEST(SelfSignedCertificate, NamesTheSubjectAndEachAltNameWithItsKind) {
    const auto made = MakeSelfSignedCertificate("Local Service", {"svc.example.test", "10.1.2.3", "::1"});
    ASSERT_TRUE(made.has_value());
    EXPECT_NE(made->keyPem.find("BEGIN PRIVATE KEY"), std::string::npos);

    // The BIO reads the PEM text in place without copying, so the string must outlive it. The
    // parsed certificate is separate, which is why the BIO can be freed before the checks.
    BIO* bio = BIO_new_mem_buf(made->certPem.data(), static_cast<int>(made->certPem.size()));
    X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    ASSERT_NE(cert, nullptr);
    // These calls return 1 for a match, 0 for none and a negative value on error, so comparing
    // with 0 also rules out an error.
    EXPECT_EQ(X509_check_host(cert, "svc.example.test", 0, 0, nullptr), 1);
    EXPECT_EQ(X509_check_host(cert, "other.example.test", 0, 0, nullptr), 0);
    EXPECT_EQ(X509_check_ip_asc(cert, "10.1.2.3", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(cert, "::1", 0), 1);
    EXPECT_EQ(X509_check_ip_asc(cert, "10.1.2.4", 0), 0);
    char name[128] = {};
    X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, name, sizeof name);
    EXPECT_STREQ(name, "Local Service");
    // Checking the certificate against itself shows that it names itself as issuer; the signature
    // is not verified by this call.
    EXPECT_EQ(X509_check_issued(cert, cert), X509_V_OK);
    X509_free(cert);

    // Two certificates for the same names are distinct.
    const auto again = MakeSelfSignedCertificate("Local Service", {"svc.example.test"});
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(again->certPem, made->certPem);
}

}  // namespace
}  // namespace engine::net
