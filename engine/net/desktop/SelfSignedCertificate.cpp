/*
 * Builds a self-signed P-256 server certificate in memory and returns it with its private key as
 * two PEM strings. MakeSelfSignedCertificate fills one X509 object step by step, and the order
 * matters: the public key goes in before the extensions, because the key identifier is hashed from
 * it, and the signature comes last, because it covers everything set before. A failing step logs
 * OpenSSL's reason and returns nullopt, while the smart pointers release what was made so far.
 */
#include "engine/net/SelfSignedCertificate.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/log/Log.h"

namespace engine::net {
namespace {

// The free function is a template argument, so the deleter holds no state. It must return void,
// which BIO_free does not but BIO_free_all does.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

bool LooksLikeIp(const std::string& name) {
    // Sixteen bytes hold an IPv6 address; an IPv4 one fills only four. A name with brackets or a
    // port parses as neither and counts as a DNS name.
    unsigned char buffer[16];
    return inet_pton(AF_INET, name.c_str(), buffer) == 1 || inet_pton(AF_INET6, name.c_str(), buffer) == 1;
}

bool AddExtension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The certificate is passed as both issuer and subject, which is what self-signed means here;
    // the "hash" key identifier reads the public key through this context.
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (extension == nullptr)
        return false;
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed whether or not adding succeeded.
    X509_EXTENSION_free(extension);
    return added;
}

std::string ToPem(const std::function<int(BIO*)>& write) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || write(bio.get()) != 1)
        return {};
    char* data = nullptr;
    // The pointer leads into the BIO's own buffer, which has no terminating zero and dies with the
    // BIO, so the text is copied out by length.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return size > 0 ? std::string(data, static_cast<std::size_t>(size)) : std::string();
}

std::string OpenSslError() {
    char text[256] = "unknown error";
    if (const unsigned long code = ERR_get_error(); code != 0)
        ERR_error_string_n(code, text, sizeof text);
    // Dropping the remaining queue keeps old errors from being reported for a later failure.
    ERR_clear_error();
    return text;
}

}  // namespace

std::optional<SelfSignedCertificate> MakeSelfSignedCertificate(
    const std::string& commonName, const std::vector<std::string>& subjectAltNames, int validDays) {
    auto fail = [](const char* step) -> std::optional<SelfSignedCertificate> {
        Log::Errorf("[SelfSignedCertificate] {} failed: {}", step, OpenSslError());
        return std::nullopt;
    };

    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key)
        return fail("key generation");

    CertPtr cert(X509_new());
    if (!cert || X509_set_version(cert.get(), X509_VERSION_3) != 1)
        return fail("certificate creation");

    // A random positive serial keeps two certificates made for the same name distinguishable.
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        return fail("serial number");
    // Clearing the top bit keeps the encoded serial at 16 bytes; with it set, DER would need a
    // leading zero byte to stay positive.
    serial[0] &= 0x7f;
    BIGNUM* serialNumber = BN_bin2bn(serial, sizeof serial, nullptr);
    const bool serialSet =
        serialNumber && BN_to_ASN1_INTEGER(serialNumber, X509_get_serialNumber(cert.get()));
    BN_free(serialNumber);
    if (!serialSet)
        return fail("serial number");

    // Validity starts an hour back so that peers with slightly slow clocks accept it at once. With
    // validDays 30 it ends 2,592,000 seconds from now.
    if (!X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600) ||
        !X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(validDays) * 24 * 3600)) {
        return fail("validity");
    }
    if (X509_set_pubkey(cert.get(), key.get()) != 1)
        return fail("public key");

    X509_NAME* name = X509_get_subject_name(cert.get());
    if (X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1,
                                   0) != 1 ||
        X509_set_issuer_name(cert.get(), name) != 1) {
        return fail("subject name");
    }

    std::string altNames;
    for (const std::string& alt : subjectAltNames) {
        // For example, "localhost" and "::1" become "DNS:localhost,IP:::1". With no names the
        // extension is left out.
        if (!altNames.empty())
            altNames += ',';
        altNames += (LooksLikeIp(alt) ? "IP:" : "DNS:") + alt;
    }
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !AddExtension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        (!altNames.empty() && !AddExtension(cert.get(), NID_subject_alt_name, altNames))) {
        return fail("extensions");
    }
    // X509_sign returns the signature's size, so zero is the failure value.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
        return fail("signing");

    SelfSignedCertificate result;
    result.certPem = ToPem([&](BIO* bio) { return PEM_write_bio_X509(bio, cert.get()); });
    // No cipher and no passphrase are given, so the key's PEM text loads without one.
    result.keyPem = ToPem([&](BIO* bio) {
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    if (result.certPem.empty() || result.keyPem.empty())
        return fail("PEM encoding");
    return result;
}

}  // namespace engine::net
