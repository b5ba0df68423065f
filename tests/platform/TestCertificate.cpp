/*
 * Makes a self-signed P-256 certificate and its private key as PEM files in a fresh temporary
 * folder. The constructor creates the folder and passes both paths to the writer, whose result
 * becomes the success flag; the destructor removes the folder with its content.
 */
#include "tests/platform/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace platform::test {

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

// The certificate is passed as both issuer and subject because it signs itself. X509_add_ext
// stores a copy, so the extension is freed here whether or not adding it worked.
bool AddExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (ext == nullptr) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

bool WriteFiles(const std::string& altNames, const std::string& certPath,
                const std::string& keyPath) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    if (!key || !cert) return false;
    // The field counts from zero, so 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting an hour in the past keeps the certificate valid for a clock that runs slightly
    // behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("wasp test"), -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    if (!AddExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !AddExtension(cert.get(), NID_key_usage, "critical,digitalSignature,keyCertSign") ||
        !AddExtension(cert.get(), NID_subject_key_identifier, "hash") ||
        !AddExtension(cert.get(), NID_subject_alt_name, altNames.c_str()))
        return false;
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) <= 0) return false;

    std::unique_ptr<FILE, FileCloser> certFile(std::fopen(certPath.c_str(), "wb"));
    std::unique_ptr<FILE, FileCloser> keyFile(std::fopen(keyPath.c_str(), "wb"));
    if (!certFile || !keyFile) return false;
    // No cipher is given, so the key is written unencrypted and loads without a passphrase.
    return PEM_write_X509(certFile.get(), cert.get()) == 1 &&
           PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ==
               1;
}

}  // namespace

TestCertificate::TestCertificate(const std::string& altNames) {
    std::string pattern = (std::filesystem::temp_directory_path() / "wasp-cert-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer that ends in a
    // null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // On failure dir_ stays empty, which tells the destructor that there is nothing to remove.
    if (::mkdtemp(buffer.data()) == nullptr) return;
    dir_ = buffer.data();
    certPath_ = dir_ + "/cert.pem";
    keyPath_ = dir_ + "/key.pem";
    ok_ = WriteFiles(altNames, certPath_, keyPath_);
}

TestCertificate::~TestCertificate() {
    if (dir_.empty()) return;
    std::error_code ec;
    // The error_code form reports a failed removal through ec instead of throwing from the
    // destructor.
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace platform::test
