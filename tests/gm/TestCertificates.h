/*
 * Construction does all the work: it creates a unique temporary folder, generates two P-256 keys,
 * builds a self-signed authority and a server certificate signed by it, and writes three PEM
 * files. Any failing step makes Ok return false, so check it before using the paths. The files
 * live only as long as the object, which must therefore outlast the service and client that read
 * them.
 */
#pragma once
// A throwaway certificate authority and a server certificate it signed for the loopback names,
// written to a temporary folder that is removed afterwards. Lets tests run the local service over
// HTTPS and tell the client to trust that authority only.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace gmtest {

class TestCertificates {
public:
    TestCertificates() {
        // mkdtemp replaces the six trailing X characters in place, so the path must be a writable
        // string. If it fails, _folder stays empty and _ok false.
        std::string pattern = (std::filesystem::temp_directory_path() / "nomfare-gm-certs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        _folder = pattern;
        _ok = Make();
    }
    // Runs after a failed Make too, clearing any files already written. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    ~TestCertificates() {
        std::error_code error;
        if (!_folder.empty())
            std::filesystem::remove_all(_folder, error);
    }
    // The object owns its folder; a copy's destructor would delete the files while the other
    // object still hands out their paths.
    TestCertificates(const TestCertificates&) = delete;
    TestCertificates& operator=(const TestCertificates&) = delete;

    bool Ok() const { return _ok; }
    std::string CaFile() const { return (_folder / "ca.pem").string(); }
    std::string CertFile() const { return (_folder / "server.pem").string(); }
    std::string KeyFile() const { return (_folder / "server-key.pem").string(); }

private:
    struct KeyFree {
        void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    };
    struct CertFree {
        void operator()(X509* p) const { X509_free(p); }
    };
    using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
    using Cert = std::unique_ptr<X509, CertFree>;

    // The context tells OpenSSL which certificates to derive values from: "hash" uses the
    // subject's public key, and "keyid:always" reads the issuer's key identifier. Pass the same
    // certificate twice when it is self-signed.
    static bool AddExt(X509* cert, X509* issuer, int nid, const char* value) {
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        if (!ext)
            return false;
        const bool ok = X509_add_ext(cert, ext, -1) == 1;
        // X509_add_ext stores its own copy, so the extension is freed here whether or not adding
        // it worked.
        X509_EXTENSION_free(ext);
        return ok;
    }

    // Returns a certificate with no issuer and no signature; the caller sets the issuer, adds
    // extensions and signs last. Serials must differ among certificates of one issuer, hence 1 and
    // 2 below.
    static Cert NewCert(EVP_PKEY* key, const char* commonName, long serial) {
        Cert cert(X509_new());
        X509_set_version(cert.get(), X509_VERSION_3);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
        // Starting an hour in the past keeps the certificate valid for a clock that runs slightly
        // behind. It ends seven days from now.
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
        X509_set_pubkey(cert.get(), key);
        X509_NAME_add_entry_by_txt(X509_get_subject_name(cert.get()), "CN", MBSTRING_UTF8,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
        return cert;
    }

    static bool WriteCert(const std::filesystem::path& file, X509* cert) {
        FILE* out = std::fopen(file.c_str(), "wb");
        if (!out)
            return false;
        const bool ok = PEM_write_X509(out, cert) == 1;
        std::fclose(out);
        return ok;
    }

    bool Make() {
        Key caKey(EVP_EC_gen("P-256"));
        Key serverKey(EVP_EC_gen("P-256"));
        if (!caKey || !serverKey)
            return false;
        Cert ca = NewCert(caKey.get(), "Nomfare Throwaway Test CA", 1);
        // Issuer and subject are the same name, as a self-signed root needs.
        X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
        // The signature covers the extensions, so it comes last. The subject key identifier must
        // be in place before the server certificate is built, because that one refers to it.
        if (!AddExt(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
            !AddExt(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
            !AddExt(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
            X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
            return false;
        }
        Cert server = NewCert(serverKey.get(), "localhost", 2);
        X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
        if (!AddExt(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
            !AddExt(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature") ||
            !AddExt(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
            !AddExt(server.get(), ca.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1") ||
            !AddExt(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always") ||
            X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) {
            return false;
        }
        FILE* keyOut = std::fopen(KeyFile().c_str(), "wb");
        if (!keyOut)
            return false;
        // No cipher is given, so the key is written without a passphrase and can be loaded without
        // a prompt.
        const bool keyOk =
            PEM_write_PrivateKey(keyOut, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
        std::fclose(keyOut);
        // The authority's private key is never written out and is freed on return, so no further
        // certificates can be signed by it.
        return keyOk && WriteCert(CaFile(), ca.get()) && WriteCert(CertFile(), server.get());
    }

    std::filesystem::path _folder;
    bool _ok = false;
};

}  // namespace gmtest
