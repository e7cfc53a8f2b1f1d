#ifndef TESTSUPPORT_FILEOWNER_H
#define TESTSUPPORT_FILEOWNER_H

// What tests need of files beyond std::filesystem: owners, FIFOs, and the
// user the test runs as. Each throws std::runtime_error when the system refuses.
//
//   ZepTest::ChangeOwner(path, ZepTest::kOtherUser, ZepTest::kOtherUser);   // needs root
//   EXPECT_EQ(ZepTest::OwnerOf(path), ZepTest::CurrentUser());

#include <string>

namespace ZepTest {

// A user and group id that owns nothing on the machine.
constexpr int kOtherUser = 65534;

int CurrentUser();
bool RunsAsRoot();
// The owner of path itself (a link is not followed).
int OwnerOf(const std::string& path);
void ChangeOwner(const std::string& path, int uid, int gid);
void MakeFifo(const std::string& path);

}  // namespace ZepTest

#endif
