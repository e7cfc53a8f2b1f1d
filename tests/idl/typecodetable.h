#ifndef ZEPTEST_TYPECODETABLE_H
#define ZEPTEST_TYPECODETABLE_H

// Checks the type-code list of one IDL file (<file>_typeCodes()) against a
// table: the named types in declaration order (repository id = base + path +
// ":" + version, and kind), then the anonymous sequences (element kind and,
// for declared element types, the element's id).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <omniORB4/CORBA.h>

namespace ZepTest {

struct NamedTypeCode {
  const char* path;
  const char* version;
  CORBA::TCKind kind;
};

struct AnonymousTypeCode {
  CORBA::TCKind elementKind;
  std::string elementId;
};

inline void ExpectTypeCodeTable(const std::vector<CORBA::TypeCode_ptr>& codes,
                                const std::string& base,
                                const std::vector<NamedTypeCode>& named,
                                const std::vector<AnonymousTypeCode>& anonymous) {
  ASSERT_EQ(named.size() + anonymous.size(), codes.size());
  for (size_t i = 0; i < named.size(); ++i) {
    SCOPED_TRACE(named[i].path);
    EXPECT_EQ(base + named[i].path + ":" + named[i].version, codes[i]->id());
    EXPECT_EQ(named[i].kind, codes[i]->kind());
  }
  for (size_t i = 0; i < anonymous.size(); ++i) {
    SCOPED_TRACE(i);
    CORBA::TypeCode_ptr code = codes[named.size() + i];
    ASSERT_EQ(CORBA::tk_sequence, code->kind());
    CORBA::TypeCode_var element = code->content_type();
    EXPECT_EQ(anonymous[i].elementKind, element->kind());
    if (!anonymous[i].elementId.empty()) {
      EXPECT_EQ(anonymous[i].elementId, element->id());
    }
  }
}

}  // namespace ZepTest

#endif
