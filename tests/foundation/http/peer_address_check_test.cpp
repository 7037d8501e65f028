// The pieces of the check for servers addressed by IP: reading the address of
// a URL's host and finding it among a certificate's IP-address entries. The
// requests themselves are in tls_test.cpp and http_dns_test.cpp.
#include "foundation/http/peer_address_check.h"

#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

using Bytes = std::vector<unsigned char>;

// Frees the context that unique_ptr holds. unique_ptr calls its deleter only for a non-null
// pointer, so the empty Certificate() returned on failure frees nothing.
struct CertificateDeleter {
    void operator()(const CERT_CONTEXT* certificate) const { CertFreeCertificateContext(certificate); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateDeleter>;

// A certificate of the test CA folder (PEM), decoded by the system.
Certificate LoadCertificate(const std::string& stem) {
    // A file that cannot be opened leaves pem empty, which ends in an empty pointer; the calling
    // test then reports the certificate's name.
    std::wstring path = testsupport::WinePath(IXO_TEST_CA_DIR "/" + stem + ".pem");
    std::string pem;
    if (FILE* file = _wfopen(path.c_str(), L"rb")) {
        char block[4096];
        size_t read = 0;
        while ((read = fread(block, 1, sizeof(block), file)) > 0) pem.append(block, read);
        fclose(file);
    }
    // Decoding takes two calls: with a null buffer the first only works out the size, and the
    // second fills the buffer.
    DWORD size = 0;
    if (pem.empty() || !CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER,
                                             nullptr, &size, nullptr, nullptr))
        return Certificate();
    // On the second call size goes in as the capacity and comes out as the bytes written, so the
    // context is built from size rather than der.size().
    Bytes der(size);
    if (!CryptStringToBinaryA(pem.c_str(), static_cast<DWORD>(pem.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                              &size, nullptr, nullptr))
        return Certificate();
    return Certificate(CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), size));
}

// Addresses are raw bytes in network order, 4 for IPv4 and 16 for IPv6, the form that certificate
// entries use too.
const Bytes kLoopback = {127, 0, 0, 1};
const Bytes kLoopback2 = {127, 0, 0, 2};
const Bytes kIpv6Loopback = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
// IPv4-mapped form: ten zero bytes, ff ff, then the four IPv4 bytes. Its last four bytes equal
// kLoopback, so a comparison of only the tail would match wrongly.
const Bytes kMappedLoopback = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 127, 0, 0, 1};

}  // namespace

// A host that merely begins with an address, such as 127.0.0.1.ixo.test, is still a DNS name.
// Port, path and query are no part of the address, and the brackets of an IPv6 host are dropped.
TEST(PeerAddressCheck, ReadsTheAddressOfAnIpLiteralHostOnly) {
    struct Case {
        const char* url;
        bool literal;
        Bytes address;
    } cases[] = {
        {"https://127.0.0.1", true, kLoopback},
        {"https://127.0.0.2:8443/resolve?name=a.test", true, kLoopback2},
        {"http://10.1.2.3/x", true, {10, 1, 2, 3}},
        {"https://[::1]:443/", true, kIpv6Loopback},
        {"https://localhost:443/", false, {}},
        {"https://127.0.0.1.ixo.test/", false, {}},
        {"https://ixo-dns1.test/", false, {}},
        {"no url at all", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        Bytes address;
        EXPECT_EQ(UrlHostAddress(c.url, &address), c.literal) << c.url;
        // The output is compared only for literals; what it holds after a false result is left
        // open.
        if (c.literal) {
            EXPECT_EQ(address, c.address) << c.url;
        }
    }
}

TEST(PeerAddressCheck, MatchesOnlyAnIpAddressEntryWithTheSameBytes) {
    struct Case {
        const char* certificate;
        Bytes address;
        bool named;
    } cases[] = {
        {"doh", kLoopback, true},  // localhost and 127.0.0.1
        {"doh", kLoopback2, false},
        {"doh", kMappedLoopback, false},  // the same host in IPv6 form is another entry
        {"doh", kIpv6Loopback, false},
        {"doh", {}, false},
        {"doh-other-address", kLoopback2, true},
        {"doh-other-address", kLoopback, false},
        {"doh-other-ca", kLoopback, true},  // the chain is libcurl's part of the check
        {"localhost", kLoopback, false},    // DNS names only
        {"wrong-name", kLoopback, false},
    };
    // Each certificate must load before it is checked, since a null one also gives false and would
    // make the negative cases pass for the wrong reason.
    for (const Case& c : cases) {
        Certificate certificate = LoadCertificate(c.certificate);
        ASSERT_TRUE(certificate) << c.certificate << ".pem does not load";
        EXPECT_EQ(CertificateNamesAddress(certificate.get(), c.address), c.named)
            << c.certificate << " address of " << c.address.size() << " bytes";
    }
    // A null certificate names no address, so the check refuses it.
    EXPECT_FALSE(CertificateNamesAddress(nullptr, kLoopback));
}
