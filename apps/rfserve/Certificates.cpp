/*
 * Makes a self-signed CA and a server certificate signed with the CA's key, each on a fresh P-256
 * key, and writes them as PEM. The CA comes first because its name and key identifier are copied
 * into the server certificate. Failed checks throw, and the owning pointers then free the OpenSSL
 * objects. The CA's private key is not written out, so it is gone once Make returns.
 */
#include "Certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace rfserve {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("cannot make the test certificates: ") + what);
}

Key NewKey() {
    Key key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

// The context tells OpenSSL where to look: "hash" is computed from the public key of cert, and
// "keyid" is copied from issuer. So cert needs its key set, and issuer its subject key identifier,
// before this is called.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    Check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert NewCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey) {
    Cert cert(X509_new());
    Check(cert != nullptr, "certificate");
    // The field counts from zero: 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    Check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // Clears the sign bit so the serial stays a positive integer: a first byte of 0xFF becomes
    // 0x7F.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Starting an hour in the past tolerates a client whose clock runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("rfserve"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    // Without an issuer the certificate names itself as issuer, which is why its subject is filled
    // in first.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (!issuer) {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost");
        AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid");
    }
    // Comes last because the signature covers all the fields and extensions set above. X509_sign
    // returns the signature's size, or 0 on failure.
    Check(X509_sign(cert.get(), issuerKey, EVP_sha256()) > 0, "signature");
    return cert;
}

void WritePem(const std::filesystem::path& path, const std::function<bool(FILE*)>& write, mode_t mode) {
    FILE* f = std::fopen(path.c_str(), "w");
    Check(f != nullptr, "cannot write a PEM file");
    ::chmod(path.c_str(), mode);
    bool ok = write(f);
    // fclose stands first so the file is closed even after a failed write, and so an error in
    // flushing buffered data counts as failure.
    ok = std::fclose(f) == 0 && ok;
    Check(ok, "PEM write");
}

}  // namespace

void Certificates::Make(const std::filesystem::path& folder) {
    Key caKey = NewKey();
    Cert ca = NewCert(caKey.get(), "rfserve throwaway CA", nullptr, caKey.get());
    Key serverKey = NewKey();
    Cert server = NewCert(serverKey.get(), "localhost", ca.get(), caKey.get());
    WritePem(
        folder / "ca.pem", [&](FILE* f) { return PEM_write_X509(f, ca.get()) == 1; }, 0644);
    WritePem(
        folder / "server.pem", [&](FILE* f) { return PEM_write_X509(f, server.get()) == 1; }, 0644);
    WritePem(
        folder / "server.key",
        [&](FILE* f) {
            // No cipher is given, so the key is stored unencrypted and loads without a passphrase.
            return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
        },
        0600);
}

}  // namespace rfserve
