#ifndef ZEPTEST_TESTCERTIFICATES_H
#define ZEPTEST_TESTCERTIFICATES_H

// Certificates for SSL tests, made by the openssl command line in a fresh
// folder (mode 0700) below the system's temporary folder (removed by the
// destructor):
//
//   ca.pem                    the trusted CA
//   server.pem / server.key   signed by ca.pem; the key encrypted with the
//   client.pem / client.key   pass phrase in pass.txt
//   plain.key                 server.key without encryption
//   wrongca.pem               another CA
//   rogue.pem / rogue.key     signed by wrongca.pem, key encrypted as above
//   expired.pem / expired.key signed by ca.pem, expired a day before it was
//                             made; key encrypted as above
//   wrongpass.txt             another pass phrase
//
//   ZepTest::TestCertificates certs;
//   ASSERT_EQ("", certs.error());
//   std::string dir = certs.dir();

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <dunlib/system.h>

namespace ZepTest {

class TestCertificates {
 public:
  static constexpr const char* kPassPhrase = "s3cret phrase";

  TestCertificates() {
    static int counter = 0;
    dir_ = (std::filesystem::temp_directory_path() /
            ("zep-certs-" + std::to_string(Dunlib400::CSIProcess::GetCurrentProcessID()) + "-" + std::to_string(++counter)))
               .string();
    std::filesystem::create_directories(dir_);
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);  // keys and pass phrases inside
    Write("pass.txt", std::string("  ") + kPassPhrase + "\n");
    Write("wrongpass.txt", "not the phrase\n");
    MakeCa("ca", "Zep Test CA") && MakeCa("wrongca", "Zep Wrong CA") && MakeSigned("server", "ca") &&
        MakeSigned("client", "ca") && MakeSigned("rogue", "wrongca") && MakeSigned("expired", "ca", -1) &&
        Run("openssl pkey -in server.key -passin 'pass:" + std::string(kPassPhrase) + "' -out plain.key");
  }
  ~TestCertificates() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  const std::string& dir() const { return dir_; }
  // Empty when every certificate was made; else the command that failed.
  const std::string& error() const { return error_; }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  }

 private:
  bool Run(const std::string& command) {
    const std::string line = "cd '" + dir_ + "' && " + command + " >/dev/null 2>&1";
    if (std::system(line.c_str()) == 0) return true;
    error_ = command;
    return false;
  }

  bool MakeCa(const std::string& name, const std::string& cn) {
    return Run("openssl req -x509 -newkey rsa:2048 -nodes -keyout " + name + ".key -out " + name +
               ".pem -days 2 -subj '/CN=" + cn + "'");
  }

  // Valid for `days` from now; a negative count ends the validity before it begins.
  bool MakeSigned(const std::string& name, const std::string& ca, int days = 2) {
    return Run("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -aes-256-cbc -pass 'pass:" + std::string(kPassPhrase) + "' -out " +
               name + ".key") &&
           Run("openssl req -new -key " + name + ".key -passin 'pass:" + std::string(kPassPhrase) + "' -subj '/CN=" + name + "' -out " + name +
               ".csr") &&
           Run("openssl x509 -req -in " + name + ".csr -CA " + ca + ".pem -CAkey " + ca + ".key -CAcreateserial -days " +
               std::to_string(days) + " -out " +
               name + ".pem");
  }

  std::string dir_;
  std::string error_;
};

}  // namespace ZepTest

#endif
