#pragma once

#include <string>

namespace platform::test {

// A throw-away self-signed certificate and key written as PEM files into a fresh temporary
// directory, removed again with the object. The certificate doubles as its own CA file.
class TestCertificate {
  public:
    // subjectAltName entries, e.g. "DNS:localhost,IP:127.0.0.1".
    explicit TestCertificate(const std::string& altNames);
    ~TestCertificate();

    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;

    bool Ok() const { return ok_; }
    const std::string& CertPath() const { return certPath_; }
    const std::string& KeyPath() const { return keyPath_; }

  private:
    std::string dir_;
    std::string certPath_;
    std::string keyPath_;
    bool ok_ = false;
};

}  // namespace platform::test
