// Repository ids, versions, kinds and order of the type codes of ImplServ,
// the global Pinger interfaces, ZEP::ZEPa and ZEP::ZEPs, and the ids the
// generated classes answer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <implservnames.h>
#include <pingernames.h>
#include <zepanames.h>
#include <zepsnames.h>

#include "idl/typecodetable.h"

namespace {

using Named = ZepTest::NamedTypeCode;
using ZepTest::ExpectTypeCodeTable;

// The macro supplies the prefix, so expected ids follow it when it changes. The first piece is a
// std::string because two bare character pointers cannot be joined with +.
const std::string kPrefix = std::string("IDL:") + ZEP_REPOSITORY_PREFIX + "/";
// ZEPs ids carry no prefix, although ZEPa, in the same outer ZEP module, has one. Building these
// ids from kPrefix would make the ids in the ZEPs table differ.
const std::string kZeps = "IDL:ZEP/ZEPs/";

// The helper joins base, path, a colon and the version, so the second row expects kPrefix followed
// by "ImplServ/YORVFactory/connection_failure:1.0". A type declared inside an interface follows
// that interface in the list and carries its name in the path.
TEST(ImplServTypeCodes, PrefixedIdsInDeclarationOrder) {
  // The empty last list means no anonymous sequence may be listed: the helper wants exactly 4 + 0
  // codes. A fatal assertion inside the helper ends just the helper, so the checks below still run
  // after a wrong count.
  ExpectTypeCodeTable(implserv_typeCodes(), kPrefix + "ImplServ/",
                      {
                          {"YORVFactory", "3.1", CORBA::tk_objref},
                          {"YORVFactory/connection_failure", "1.0", CORBA::tk_except},
                          {"YORVFactory/SeqObjects", "1.0", CORBA::tk_alias},
                          {"YORVFactoryEx", "3.1", CORBA::tk_objref},
                      },
                      {});
  // name() is the bare name, without base, path or version, so the id checks above do not cover
  // it.
  EXPECT_STREQ("YORVFactory", ImplServ::_tc_YORVFactory->name());
  // The members of connection_failure are typed through ZEP's aliases.
  CORBA::TypeCode_ptr failure = ImplServ::YORVFactory::_tc_connection_failure;
  // This has to be fatal, because member_type() raises Bounds for an index past the last member.
  ASSERT_EQ(3u, failure->member_count());
  // member_type() hands over a reference that the caller must release, hence the _var. The failure
  // pointer above is borrowed from the generated constant and is not released.
  CORBA::TypeCode_var errNum = failure->member_type(0);
  CORBA::TypeCode_var severity = failure->member_type(1);
  // Matching the alias id shows that the member keeps its typedef. A member declared with the
  // plain integer type would have no id, and id() would raise BadKind.
  EXPECT_EQ(kPrefix + "ZEP/err_num:1.0", errNum->id());
  EXPECT_EQ(kPrefix + "ZEP/severity_TYPE:1.0", severity->id());
  // Two steps are needed: the content of the alias is the unnamed sequence, and the content of
  // that sequence is the element type.
  CORBA::TypeCode_var objects = ImplServ::YORVFactory::_tc_SeqObjects->content_type();
  CORBA::TypeCode_var object = objects->content_type();
  EXPECT_STREQ("IDL:omg.org/CORBA/Object:1.0", object->id());
}

// These interfaces sit outside a module, so the base is just "IDL:" and the second row expects
// "IDL:Pinger:1.0". PingerEx has version 3.0, so the version cannot be assumed to be shared within
// one IDL file.
TEST(PingerTypeCodes, GlobalIdsWithoutPrefix) {
  ExpectTypeCodeTable(pinger_typeCodes(), "IDL:",
                      {
                          {"SeqSessionIds", "1.0", CORBA::tk_alias},
                          {"Pinger", "1.0", CORBA::tk_objref},
                          {"PingerEx", "3.0", CORBA::tk_objref},
                      },
                      {});
}

// Seven named codes and one anonymous sequence make eight, so the sequence is looked up at index
// 7. Its element id is written out in full with base and version, because the helper compares that
// id as given and adds nothing to it.
TEST(ZepaTypeCodes, PrefixedIdsInDeclarationOrder) {
  const std::string base = kPrefix + "ZEP/ZEPa/";
  ExpectTypeCodeTable(zepa_typeCodes(), base,
                      {
                          {"ZEPListener", "3.0", CORBA::tk_objref},
                          {"ZEPListener/EventStruct", "1.0", CORBA::tk_struct},
                          {"ZEPListener/Event_TYPE", "1.0", CORBA::tk_alias},
                          {"ZEPServiceAdmin", "3.0", CORBA::tk_objref},
                          {"ZEPServiceAdminEx", "3.0", CORBA::tk_objref},
                          {"SeqZEPServiceAdmin", "1.0", CORBA::tk_alias},
                          {"ZEPAdministrator", "3.0", CORBA::tk_objref},
                      },
                      {{CORBA::tk_objref, base + "ZEPServiceAdmin:3.0"}});
}

// Rows are matched by index, so a type added to the IDL needs its row at the same place. A missing
// row stops the helper at the count, while two swapped rows show up as two pairs of wrong ids.
TEST(ZepsTypeCodes, UnprefixedIdsInDeclarationOrder) {
  const std::vector<Named> named = {
      {"STATUS", "1.0", CORBA::tk_alias},
      {"ERRCODE", "1.0", CORBA::tk_alias},
      {"Buffer", "1.0", CORBA::tk_alias},
      {"RIGHT", "1.0", CORBA::tk_alias},
      {"Logon", "3.0", CORBA::tk_objref},
      {"LogonEx", "3.0", CORBA::tk_objref},
      {"LogonEx3", "3.0", CORBA::tk_objref},
      {"LogonEx4", "3.0", CORBA::tk_objref},
      {"Session", "3.0", CORBA::tk_objref},
      {"SessionEx", "3.0", CORBA::tk_objref},
      {"Batch", "3.0", CORBA::tk_objref},
      {"Batch/BatchInTag", "1.0", CORBA::tk_enum},
      {"Batch/LoadCacheInStruct", "1.0", CORBA::tk_struct},
      {"Batch/AdmLoadCacheInStruct", "1.0", CORBA::tk_struct},
      {"Batch/GrantRightBoolInStruct", "1.0", CORBA::tk_struct},
      {"Batch/GrantRightDWordInStruct", "1.0", CORBA::tk_struct},
      {"Batch/GrantRightStringInStruct", "1.0", CORBA::tk_struct},
      {"Batch/RemoveRightInStruct", "1.0", CORBA::tk_struct},
      {"Batch/PrincipalsInStruct", "1.0", CORBA::tk_struct},
      {"Batch/ProgIdsWithCustomRightsInStruct", "1.0", CORBA::tk_struct},
      {"Batch/CheckExplicitRightDenyInStruct", "1.0", CORBA::tk_struct},
      {"Batch/AdmLoadCacheExplicitInStruct", "1.0", CORBA::tk_struct},
      {"Batch/BatchInChunk", "1.0", CORBA::tk_union},
      {"Batch/BatchOutTag", "1.0", CORBA::tk_enum},
      {"Batch/CallFailureOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/RightInfoOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/LoadCacheBoolOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/LoadCacheDWordOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/LoadCacheStringOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/AdmRightInfoOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/AdmLoadCacheBoolOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/AdmLoadCacheDWordOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/AdmLoadCacheStringOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/PrincipalsOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/ProgIdsWithCustomRightsOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/CheckExplicitRightDenyOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/AdmLoadCacheExplicitBoolSeqElem", "1.0", CORBA::tk_struct},
      {"Batch/AdmLoadCacheExplicitBoolOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/AdmLoadCacheExplicitDWordSeqElem", "1.0", CORBA::tk_struct},
      {"Batch/AdmLoadCacheExplicitDWordOutStruct", "1.0", CORBA::tk_struct},
      {"Batch/BatchOutChunk", "1.0", CORBA::tk_union},
      {"Batch/BatchInStream", "1.0", CORBA::tk_alias},
      {"Batch/BatchOutStream", "1.0", CORBA::tk_alias},
      {"SessionBatch", "3.0", CORBA::tk_objref},
      {"SessionBatchEx", "1.0", CORBA::tk_objref},
  };
  // The anonymous sequences follow the 45 named codes, at indexes 45 to 48, and have an order of
  // their own that must be kept as well.
  ExpectTypeCodeTable(zeps_typeCodes(), kZeps, named,
                      {
                          {CORBA::tk_struct, kZeps + "Batch/AdmLoadCacheExplicitBoolSeqElem:1.0"},
                          {CORBA::tk_struct, kZeps + "Batch/AdmLoadCacheExplicitDWordSeqElem:1.0"},
                          {CORBA::tk_union, kZeps + "Batch/BatchInChunk:1.0"},
                          {CORBA::tk_union, kZeps + "Batch/BatchOutChunk:1.0"},
                      });
  // 45 named and 4 anonymous codes make 49. The helper merely compares the list with the table, so
  // a type dropped from both would pass there and is caught here.
  EXPECT_EQ(49u, zeps_typeCodes().size());
}

// An interface reference is narrowed by comparing id strings, so the id held by the class and the
// one in the type code must agree to the last character, version included.
TEST(ServiceTypeCodes, ClassesAnswerTheTypeCodeIds) {
  struct Case {
    const char* classId;
    CORBA::TypeCode_ptr code;
  };
  // The exception id is read from a temporary and used after that temporary is gone, so _rep_id()
  // has to return text that outlives the object. The interfaces give theirs as static members.
  const Case cases[] = {
      {ImplServ::YORVFactory::_PD_repoId, ImplServ::_tc_YORVFactory},
      {ImplServ::YORVFactoryEx::_PD_repoId, ImplServ::_tc_YORVFactoryEx},
      {ImplServ_YORVFactory::connection_failure()._rep_id(),
       ImplServ::YORVFactory::_tc_connection_failure},
      {::Pinger::_PD_repoId, _tc_Pinger},
      {::PingerEx::_PD_repoId, _tc_PingerEx},
      {ZEP::ZEPa::ZEPListener::_PD_repoId, ZEP::ZEPa::_tc_ZEPListener},
      {ZEP::ZEPa::ZEPServiceAdmin::_PD_repoId, ZEP::ZEPa::_tc_ZEPServiceAdmin},
      {ZEP::ZEPa::ZEPServiceAdminEx::_PD_repoId, ZEP::ZEPa::_tc_ZEPServiceAdminEx},
      {ZEP::ZEPa::ZEPAdministrator::_PD_repoId, ZEP::ZEPa::_tc_ZEPAdministrator},
      {ZEP::ZEPs::LogonEx4::_PD_repoId, ZEP::ZEPs::_tc_LogonEx4},
      {ZEP::ZEPs::SessionEx::_PD_repoId, ZEP::ZEPs::_tc_SessionEx},
      {ZEP::ZEPs::Batch::_PD_repoId, ZEP::ZEPs::_tc_Batch},
      {ZEP::ZEPs::SessionBatchEx::_PD_repoId, ZEP::ZEPs::_tc_SessionBatchEx},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.classId);
    // EXPECT_STREQ compares the text. EXPECT_EQ on two character pointers would compare addresses,
    // and equal ids stored in two places would fail.
    EXPECT_STREQ(c.code->id(), c.classId);
  }
}

TEST(ZepsConstants, LogonStatusAndRetryCode) {
  EXPECT_EQ(2u, ZEP_ZEPs_S_GRANTED);
  // The name holds the value in hexadecimal: 0x2919 is 8192 + 2304 + 16 + 9 = 10521.
  EXPECT_EQ(10521, ZEP_ZEPs_E_0x2919);
}

}  // namespace
