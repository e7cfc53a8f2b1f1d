/*
 * Round-trips a variable through the process environment as UTF-16, and checks which assignments
 * are refused and how undecodable bytes are read.
 */
#include <dunlib/env.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "testsupport/environment.h"

using namespace Dunlib400;
using ZepTest::SetEnvironmentVariable;
using ZepTest::UnsetEnvironmentVariable;

TEST(SEnv, PutAndGet) {
  UnsetEnvironmentVariable("ZEP_ENV_TEST");
  EXPECT_EQ(SEnv::GetEnv(u"ZEP_ENV_TEST"), SWCharString());
  EXPECT_TRUE(SEnv::PutEnv(u"ZEP_ENV_TEST=-Da=b \u00E9"));
  EXPECT_EQ(SEnv::GetEnv(u"ZEP_ENV_TEST"), SWCharString(u"-Da=b \u00E9"));
  // An empty value sets the variable rather than removing it; GetEnv returns an empty string in
  // both cases, so std::getenv tells them apart.
  EXPECT_TRUE(SEnv::PutEnv(u"ZEP_ENV_TEST="));
  EXPECT_NE(std::getenv("ZEP_ENV_TEST"), nullptr);
  EXPECT_EQ(SEnv::GetEnv(u"ZEP_ENV_TEST"), SWCharString());

  // A low surrogate without its high half has no UTF-8 form, so the assignment is refused.
  const char16_t lone[] = {u'X', u'=', 0xDC00, 0};
  for (const SWCharString& bad : {SWCharString(u"=x"), SWCharString(u"NOEQUALS"), SWCharString(lone),
                                  SWCharString(std::u16string_view(u"A\0B=c", 5))}) {
    EXPECT_FALSE(SEnv::PutEnv(bad));
  }
  SetEnvironmentVariable("ZEP_ENV_TEST", "bad\xFF");
  EXPECT_EQ(SEnv::GetEnv(u"ZEP_ENV_TEST"), SWCharString(u"bad\uFFFD"));
  EXPECT_EQ(SEnv::GetEnv(u""), SWCharString());
  UnsetEnvironmentVariable("ZEP_ENV_TEST");
}
