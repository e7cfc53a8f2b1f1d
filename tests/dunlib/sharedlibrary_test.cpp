/*
 * Checks that a library is loaded by its bare file name and that its entry points are then found
 * by name. Load has to succeed before an address can be asked for, and failures are thrown as
 * exceptions.
 */
#include <dunlib/sharedlibrary.h>
#include <gtest/gtest.h>

#include <cstring>

using namespace Dunlib400;

TEST(CSharedLibrary, FileNameOfABaseName) {
  EXPECT_EQ(CSharedLibrary::DllName2FileName(u"x"), SWCharString(u"libx.so"));
  EXPECT_EQ(CSharedLibrary::DllName2FileName(u"zepnsclient"), SWCharString(u"libzepnsclient.so"));
}

TEST(CSharedLibrary, LoadsByFileNameAndFindsEntryPoints) {
  CSharedLibrary c;
  EXPECT_THROW(c.GetAddress("strlen"), CSharedLibraryException);
  c.Load(u"libc.so.6");  // found where the system loader looks
  ASSERT_TRUE(c.IsLoaded());
  using StrLen = size_t (*)(const char*);
  EXPECT_EQ(c.GetFunction<StrLen>("strlen")("four"), 4u);
  try {
    c.GetFunction<StrLen>("NS_NoSuchEntryPoint");
    FAIL() << "a missing entry point must throw";
  } catch (const CSharedLibraryException& e) {
    // The message must name the missing entry point, or a failed lookup could not be told from
    // others.
    EXPECT_NE(std::strstr(e.what(), "NS_NoSuchEntryPoint"), nullptr) << e.what();
  }
}

TEST(CSharedLibrary, RefusesPathsAndMissingFiles) {
  // The names with a slash are refused as paths. A new object for each name shows that a failed
  // Load leaves nothing loaded.
  for (const char16_t* name : {u"", u"/usr/lib/x86_64-linux-gnu/libc.so.6", u"./libdunlib.so", u"libno-such-library.so"}) {
    SCOPED_TRACE(testing::PrintToString(SWCharString(name).str()));
    CSharedLibrary library;
    EXPECT_THROW(library.Load(name), CSharedLibraryException);
    EXPECT_FALSE(library.IsLoaded());
  }
}
