// Repository ids, versions, kinds and order of the type codes of ZEP and
// ZEP::ZEPi, and the type codes that Anys of their sequences carry.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include <zepinames.h>

#include "support/orbfixture.h"

namespace {

// This base already ends in "ZEP/", so table paths start at the type's own name, and the anonymous
// rows add the version themselves.
const std::string kPrefixed = std::string("IDL:") + ZEP_REPOSITORY_PREFIX + "/ZEP/";
// ZEPi lies within ZEP but its ids have no prefix, so it needs a base of its own.
const std::string kZepi = "IDL:ZEP/ZEPi/";

// One row for a declared type. The path is what stands between base and version, with a slash for
// nesting, as in "InfoStore/BatchError".
struct Named {
  const char* path;
  const char* version;
  CORBA::TCKind kind;
};

// For an anonymous sequence: its element's kind and, for declared types, id.
struct Anonymous {
  CORBA::TCKind elementKind;
  // Left empty for kinds such as tk_any or tk_ulong, which have no repository id. Asking those for
  // one would raise BadKind, so an empty text also tells the check to skip the call.
  std::string elementId;
};

// Codes are expected in two runs, first the named types and then the anonymous sequences, both
// matched by position.
void ExpectTable(const std::vector<CORBA::TypeCode_ptr>& codes, const std::string& base,
                 const std::vector<Named>& named, const std::vector<Anonymous>& anonymous) {
  // The count must be settled first and fatally, since the loops below index codes without a
  // bounds check.
  ASSERT_EQ(named.size() + anonymous.size(), codes.size());
  for (size_t i = 0; i < named.size(); ++i) {
    SCOPED_TRACE(named[i].path);
    // base is a std::string, so the whole left side is one too, and the comparison with the
    // returned character pointer is by content.
    EXPECT_EQ(base + named[i].path + ":" + named[i].version, codes[i]->id());
    EXPECT_EQ(named[i].kind, codes[i]->kind());
  }
  for (size_t i = 0; i < anonymous.size(); ++i) {
    SCOPED_TRACE(i);
    // Anonymous rows start where the named ones end. With 27 named types, row 4 is read from
    // codes[31].
    CORBA::TypeCode_ptr code = codes[named.size() + i];
    // Fatal because content_type() raises BadKind on a code that is neither a sequence, an array
    // nor an alias. Rows after a failing one are then not checked.
    ASSERT_EQ(CORBA::tk_sequence, code->kind());
    CORBA::TypeCode_var element = code->content_type();
    EXPECT_EQ(anonymous[i].elementKind, element->kind());
    if (!anonymous[i].elementId.empty()) {
      EXPECT_EQ(anonymous[i].elementId, element->id());
    }
  }
}

TEST(ZepTypeCodes, PrefixedIdsInDeclarationOrder) {
  // Read the rows left to right and then down, two types to a line, in the order of the
  // declarations.
  const std::vector<Named> named = {
      {"hQUERY", "1.0", CORBA::tk_alias},          {"hREQUEST", "1.0", CORBA::tk_alias},
      {"err_num", "1.0", CORBA::tk_alias},         {"err_msgid", "1.0", CORBA::tk_alias},
      {"abort_reason", "1.0", CORBA::tk_enum},     {"abort_reason_TYPE", "1.0", CORBA::tk_alias},
      {"severity", "1.0", CORBA::tk_enum},         {"severity_TYPE", "1.0", CORBA::tk_alias},
      {"nameValuePair", "1.0", CORBA::tk_struct},  {"nameValuePair_TYPE", "1.0", CORBA::tk_alias},
      {"property", "1.0", CORBA::tk_struct},       {"property_TYPE", "1.0", CORBA::tk_alias},
      {"dateTime", "1.0", CORBA::tk_struct},       {"dateTime_TYPE", "1.0", CORBA::tk_alias},
      {"SeqNames", "1.0", CORBA::tk_alias},        {"SeqTypeCode", "1.0", CORBA::tk_alias},
      {"SeqAny", "1.0", CORBA::tk_alias},          {"SeqNVPair", "1.0", CORBA::tk_alias},
      {"SeqProperty", "1.0", CORBA::tk_alias},     {"SeqOctet", "1.0", CORBA::tk_alias},
      {"SeqAnsiStrings", "1.0", CORBA::tk_alias},  {"message_id", "1.0", CORBA::tk_struct},
      {"message_type", "1.0", CORBA::tk_enum},     {"message_union", "1.0", CORBA::tk_union},
      {"MessageSeq", "1.0", CORBA::tk_alias},      {"ZEPEvent", "3.2", CORBA::tk_objref},
      {"zep_abuse", "3.2", CORBA::tk_except},
  };
  // The order counts beyond this table: the Any tests below address the string sequence as 27 + 0
  // and the property sequence as 27 + 4. SeqOctet and SeqAnsiStrings are named above, but no
  // anonymous entry with an octet or string element is expected.
  const std::vector<Anonymous> anonymous = {
      {CORBA::tk_wstring, ""},
      {CORBA::tk_TypeCode, ""},
      {CORBA::tk_any, ""},
      {CORBA::tk_alias, kPrefixed + "nameValuePair_TYPE:1.0"},
      {CORBA::tk_alias, kPrefixed + "property_TYPE:1.0"},
      {CORBA::tk_union, kPrefixed + "message_union:1.0"},
  };
  ExpectTable(zep_typeCodes(), kPrefixed, named, anonymous);
  // 27 named and 6 anonymous codes. The fixed number catches a type lost from both the list and
  // the table.
  EXPECT_EQ(33u, zep_typeCodes().size());
}

TEST(ZepiTypeCodes, UnprefixedIdsInDeclarationOrder) {
  const std::vector<Named> named = {
      {"UID", "1.0", CORBA::tk_alias},
      {"info_wire_ob", "1.0", CORBA::tk_struct},
      {"info_wire_ob_TYPE", "1.0", CORBA::tk_alias},
      {"InfoWireObjects", "1.0", CORBA::tk_alias},
      {"info_wire_ob3", "1.0", CORBA::tk_struct},
      {"info_wire_ob3_TYPE", "1.0", CORBA::tk_alias},
      {"InfoWireObjects3", "1.0", CORBA::tk_alias},
      {"_ObjectID_Ex", "1.0", CORBA::tk_struct},
      {"ObjectIDEx", "1.0", CORBA::tk_alias},
      {"InfoWireObjectIDs", "1.0", CORBA::tk_alias},
      {"InfoWireObjectIDExs", "1.0", CORBA::tk_alias},
      {"UIDs", "1.0", CORBA::tk_alias},
      {"InfoCollectionListener", "3.0", CORBA::tk_objref},
      {"InfoStore", "3.0", CORBA::tk_objref},
      {"InfoStore/BatchError", "1.0", CORBA::tk_struct},
      {"InfoObjectWireIterator", "1.0", CORBA::tk_objref},
      {"InfoObjectWireIteratorEx3", "1.0", CORBA::tk_objref},
      {"InfoStoreEx", "3.0", CORBA::tk_objref},
      {"InfoStoreEx2", "3.0", CORBA::tk_objref},
      {"InfoStoreEx3", "3.0", CORBA::tk_objref},
      {"InfoWireObjectsBatch3", "1.0", CORBA::tk_alias},
      {"QueryStringBatch3", "1.0", CORBA::tk_alias},
      {"InfoObjectWireIteratorBatch3", "1.0", CORBA::tk_alias},
      {"InfoStoreEx4", "4.0", CORBA::tk_objref},
  };
  // No wide-string row appears here although UIDs and QueryStringBatch3 are declared above. They
  // share a C++ type with ZEP_SeqNames, and that sequence's code is checked in the ZEP table.
  const std::vector<Anonymous> anonymous = {
      {CORBA::tk_alias, kZepi + "info_wire_ob_TYPE:1.0"},
      {CORBA::tk_alias, kZepi + "info_wire_ob3_TYPE:1.0"},
      {CORBA::tk_ulong, ""},
      {CORBA::tk_alias, kZepi + "ObjectIDEx:1.0"},
      {CORBA::tk_alias, kZepi + "InfoWireObjects3:1.0"},
      {CORBA::tk_objref, kZepi + "InfoObjectWireIteratorEx3:1.0"},
  };
  ExpectTable(zepi_typeCodes(), kZepi, named, anonymous);
  // 24 named and 6 anonymous codes.
  EXPECT_EQ(30u, zepi_typeCodes().size());
}

TEST(ZepTypeCodes, ClassesAnswerTheTypeCodeIds) {
  EXPECT_STREQ(ZEP::_tc_zep_abuse->id(), ZEP_zep_abuse()._rep_id());
  EXPECT_STREQ(ZEP::_tc_ZEPEvent->id(), ZEP::ZEPEvent::_PD_repoId);
  // InfoStoreEx4 is version 4.0 while the stores before it are 3.0, so a version copied from a
  // neighbour would be noticed here.
  EXPECT_STREQ(ZEP::ZEPi::_tc_InfoStoreEx4->id(), ZEP::ZEPi::InfoStoreEx4::_PD_repoId);
}

TEST(ZepTypeCodes, AliasesAreTheElementsOfTheirSequences) {
  // The first content_type() goes from the alias to its sequence, the second from the sequence to
  // its element.
  CORBA::TypeCode_var content = ZEP::_tc_SeqProperty->content_type();
  CORBA::TypeCode_var element = content->content_type();
  EXPECT_STREQ(ZEP::_tc_property_TYPE->id(), element->id());
  // InfoWireObjectIDs is a sequence of plain unsigned long, not of UID.
  content = ZEP::ZEPi::_tc_InfoWireObjectIDs->content_type();
  // Assigning to a _var releases the reference it held, so both variables can be reused without
  // leaking the earlier codes.
  element = content->content_type();
  EXPECT_EQ(CORBA::tk_ulong, element->kind());
}

TEST(ZepAny, TypedefSequencesCarryTheAnonymousTypeCode) {
  ZEP_SeqProperty bag;
  // The length has to be set before an element is indexed, since a new sequence is empty.
  bag.length(1);
  bag[0].name = L"SI_NAME";
  // The CORBA::Long cast fixes which insertion operator is chosen, and with it the type stored in
  // the inner Any.
  bag[0].value <<= CORBA::Long(5);
  bag[0].flag = 0;
  CORBA::Any any;
  // Inserting by reference copies the sequence, so bag still belongs to the test.
  any <<= bag;
  CORBA::TypeCode_var type = any.type();
  EXPECT_EQ(CORBA::tk_sequence, type->kind());
  // Index 31 is the fifth anonymous sequence, the one of property_TYPE. equal() does not look
  // through aliases as equivalent() does, so an Any carrying the SeqProperty alias would fail
  // here.
  EXPECT_TRUE(type->equal(zep_typeCodes()[27 + 4]));
  const ZEP_SeqProperty* out = nullptr;
  // The extracted pointer still belongs to the Any, so it is not deleted and is valid while the
  // Any keeps this value.
  ASSERT_TRUE(any >>= out);
  EXPECT_EQ(1u, out->length());
}

TEST(ZepAny, SeqNamesAndUidsAreOneType) {
  // Because these typedefs name one C++ type, they share one insertion operator, and an Any cannot
  // tell which of the names was used. Splitting them into distinct types would break code that
  // inserts one and extracts another.
  static_assert(std::is_same_v<ZEP_SeqNames, ZEP_ZEPi_UIDs>);
  static_assert(std::is_same_v<ZEP_SeqNames, ZEP_ZEPi_QueryStringBatch3>);
  ZEP_ZEPi_UIDs uids;
  uids.length(2);
  uids[0] = L"AbC";
  uids[1] = L"";
  CORBA::Any any;
  any <<= uids;
  CORBA::TypeCode_var type = any.type();
  // Index 27 is the first code after the named ones, the sequence of wide strings.
  EXPECT_TRUE(type->equal(zep_typeCodes()[27]));
  const ZEP_SeqNames* names = nullptr;
  ASSERT_TRUE(any >>= names);
  ASSERT_EQ(2u, names->length());
  EXPECT_EQ(std::wstring(L"AbC"), std::wstring((*names)[0]));
}

TEST(ZepAny, ExtractionOfAnotherTypeAnswersFalse) {
  CORBA::Any any;
  any <<= ZEP_SeqNames();
  const ZEP_SeqProperty* bag = nullptr;
  EXPECT_FALSE(any >>= bag);
  // A refused extraction must leave the pointer null.
  EXPECT_EQ(nullptr, bag);
  const ZEP_SeqNames* names = nullptr;
  // The refused attempt must not use up the value: the right type can still be taken out, even
  // from an empty sequence.
  EXPECT_TRUE(any >>= names);
}

}  // namespace
