#pragma once
// Self-signed TLS certificates made at run time, for local services and test peers that need a
// certificate a client can be told to trust (through HttpClient::SetExtraCaFile) without any key
// ever being stored in the source tree.

#include <optional>
#include <string>
#include <vector>

namespace engine::net {

struct SelfSignedCertificate {
    std::string certPem;  // the certificate, PEM encoded; also serves as its own trust anchor
    std::string keyPem;   // the private key (PKCS#8, unencrypted), PEM encoded
};

// A fresh P-256 key and a certificate for it, valid from an hour ago for `validDays` days.
// Each subject alternative name that reads as an IPv4 or IPv6 address is an IP entry, any other a
// DNS entry. Returns nothing (and logs the OpenSSL error) if OpenSSL fails.
std::optional<SelfSignedCertificate> MakeSelfSignedCertificate(
    const std::string& commonName, const std::vector<std::string>& subjectAltNames, int validDays = 365);

}  // namespace engine::net
