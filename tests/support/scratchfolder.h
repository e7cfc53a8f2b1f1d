#ifndef ZEPTEST_SCRATCHFOLDER_H
#define ZEPTEST_SCRATCHFOLDER_H

// A fresh folder below the working folder (not a shared one like /tmp),
// named <stem>_<process id>, emptied when made and removed with everything in
// it when the object goes.
//
//   ZepTest::ScratchFolder scratch("sfilesys_test");
//   fs::path shared = scratch.MakeShared("shared");  // like /tmp

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include <dunlib/system.h>

namespace ZepTest {

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& stem)
      : path_(std::filesystem::canonical(std::filesystem::current_path()) /
              (stem + "_" + std::to_string(Dunlib400::CSIProcess::GetCurrentProcessID()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (error) ADD_FAILURE() << "cannot remove " << path_ << ": " << error.message();
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // Makes path()/name a folder everyone may write to, with the sticky bit set.
  std::filesystem::path MakeShared(const std::string& name) const {
    const std::filesystem::path shared = path_ / name;
    std::filesystem::create_directory(shared);
    std::filesystem::permissions(shared, std::filesystem::perms::all | std::filesystem::perms::sticky_bit);
    return shared;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace ZepTest

#endif
