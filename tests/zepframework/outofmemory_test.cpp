/*
 * Checks that the wrapper passes a callable's result through and turns std::bad_alloc into a
 * ZEPFrameworkException with the out-of-memory code, a fixed text and resource id, and no
 * substitution parameters.
 */
#include <gtest/gtest.h>

#include <new>

#include "../../libs/cpp/zepframework/outofmemory.h"
#include "frameworktest.h"

using namespace Zeplibhelper400;

TEST(CallOrThrowOutOfMemory, ABadAllocBecomesTheFrameworksCode13) {
  EXPECT_EQ(detail::CallOrThrowOutOfMemory([] { return 7; }), 7);
  try {
    detail::CallOrThrowOutOfMemory([]() -> int { throw std::bad_alloc(); });
    FAIL() << "no exception";
  } catch (const ZEPFrameworkException& e) {
    EXPECT_EQ(e.errCode(), ZEPFrameworkException::OUT_OF_MEMORY);
    EXPECT_EQ(e.details(), u"Out of memory");
    EXPECT_EQ(e.getResId(), 42502u);
    EXPECT_TRUE(e.getSubstParam().empty());
  }
}
