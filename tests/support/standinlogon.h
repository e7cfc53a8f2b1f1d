#ifndef ZEPTEST_STANDINLOGON_H
#define ZEPTEST_STANDINLOGON_H

// What a test needs to log on to the stand-in CMS: the user and a password
// made for this run, written with a token key into a scratch folder; the
// options that hand the files to the stand-ins of one cluster; and the
// credentials buffer of UserLogonEx3.
//
//   ZepTest::StandInLogon logon;
//   ZepTest::StandInCms cms(table, logon.Options());
//   store->UserLogonEx3(0, logon.Credentials(), L"", reply.out(), continuation.out());

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <zepsnames.h>

#include "scratchfolder.h"

namespace ZepTest {

class StandInLogon {
 public:
  static constexpr const char* kUser = "demo";

  StandInLogon()
      : scratch_("standinlogon_" + std::to_string(NextInstance())), password_(RandomHex()), key_(RandomHex() + RandomHex()) {
    Write("credentials", std::string(kUser) + "\n" + password_ + "\n");
    Write("token.key", key_);
  }

  const std::string& password() const { return password_; }
  std::filesystem::path credentialsFile() const { return scratch_.path() / "credentials"; }
  std::filesystem::path tokenKeyFile() const { return scratch_.path() / "token.key"; }

  // The stand-in's options: this user, and this cluster's token key.
  std::vector<std::string> Options() const {
    return {"--credentials", credentialsFile().string(), "--token-key", tokenKeyFile().string()};
  }

  // "<user>\0<password>"
  static ZEP_ZEPs_Buffer Credentials(const std::string& user, const std::string& password) {
    const std::string text = user + '\0' + password;
    ZEP_ZEPs_Buffer buffer(static_cast<CORBA::ULong>(text.size()));
    buffer.length(static_cast<CORBA::ULong>(text.size()));
    for (CORBA::ULong i = 0; i < buffer.length(); ++i) buffer[i] = static_cast<CORBA::Octet>(text[i]);
    return buffer;
  }
  ZEP_ZEPs_Buffer Credentials() const { return Credentials(kUser, password_); }

 private:
  static int NextInstance() {
    static std::atomic<int> count{0};
    return ++count;
  }
  static std::string RandomHex() {
    std::random_device random;
    std::string hex;
    for (int i = 0; i < 4; ++i) {
      char part[9];
      std::snprintf(part, sizeof part, "%08x", random());
      hex += part;
    }
    return hex;
  }
  void Write(const char* name, const std::string& text) const {
    std::ofstream(scratch_.path() / name, std::ios::binary | std::ios::trunc) << text;
    std::filesystem::permissions(scratch_.path() / name, std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
  }

  ScratchFolder scratch_;
  const std::string password_;
  const std::string key_;
};

}  // namespace ZepTest

#endif
