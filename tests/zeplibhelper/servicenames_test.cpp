/*
 * Checks the service-name constants of the native, ZEP and ANSI character classes. Which members a
 * class has is settled while compiling, through detection traits and static assertions, so a wrong
 * member stops the build. The tests then compare the texts, check that aliases share one pointer,
 * and pass one name through SZEPString to wide characters.
 */
#include "zeplibhelper/servicenames.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include <dunlib/szepstring.h>

namespace {

using Zeplibhelper400::AnsiChar_Services;
using Zeplibhelper400::NativeChar_Services;
using Zeplibhelper400::ZEP_Char_Services;

// Whether class T has the member ZEPa_QDSAdmin, APS_ServiceName, ...
#define DETECT_MEMBER(name)                                                  \
  template <class T, class = void>                                           \
  struct Has_##name : std::false_type {};                                    \
  template <class T>                                                         \
  struct Has_##name<T, std::void_t<decltype(T::name)>> : std::true_type {};
// Each use defines a trait Has_<name>. When T lacks the member, forming decltype(T::name) is a
// substitution failure, not an error, so the primary template answers false.
DETECT_MEMBER(ZEPa_QDSAdmin)
DETECT_MEMBER(APS_ServiceName)
DETECT_MEMBER(ZEP_YJ_IStrumlet)
DETECT_MEMBER(YORVs_ILogon)
DETECT_MEMBER(ZEP2_IMQ)
#undef DETECT_MEMBER

static_assert(Has_ZEPa_QDSAdmin<NativeChar_Services>::value && !Has_ZEPa_QDSAdmin<ZEP_Char_Services>::value);
static_assert(Has_APS_ServiceName<NativeChar_Services>::value && !Has_APS_ServiceName<ZEP_Char_Services>::value);
static_assert(Has_ZEP_YJ_IStrumlet<NativeChar_Services>::value && !Has_ZEP_YJ_IStrumlet<ZEP_Char_Services>::value);
static_assert(Has_ZEP2_IMQ<NativeChar_Services>::value && !Has_ZEP2_IMQ<ZEP_Char_Services>::value);
// This one runs the other way round: the member belongs to ZEP_Char_Services and must be absent
// from NativeChar_Services.
static_assert(!Has_YORVs_ILogon<NativeChar_Services>::value && Has_YORVs_ILogon<ZEP_Char_Services>::value);

TEST(NativeCharServices, TextsStandAsGiven) {
  struct Case {
    const char16_t* native;
    const char16_t* zep;
    std::u16string text;
  };
  // The texts cannot be derived from the member names: ZEPfs_IFileStore holds "FileStoreV2" and
  // ZEP_XQServer holds "rptappserver".
  const Case cases[] = {
      {NativeChar_Services::ZEPi_IInfoStore, ZEP_Char_Services::ZEPi_IInfoStore, u"InfoStore"},
      {NativeChar_Services::ZEPs_ILogon, ZEP_Char_Services::ZEPs_ILogon, u"Logon"},
      {NativeChar_Services::ZEPip_IIinfoProcessing, ZEP_Char_Services::ZEPip_IIinfoProcessing, u"InfoProcessing"},
      {NativeChar_Services::ZEPfs_IFileStore, ZEP_Char_Services::ZEPfs_IFileStore, u"FileStoreV2"},
      {NativeChar_Services::ZEPqv_IReportSourceRepositoryV8, ZEP_Char_Services::ZEPqv_IReportSourceRepositoryV8,
       u"ReportSourceRepository"},
      {NativeChar_Services::ZEP_XQServer, ZEP_Char_Services::ZEP_XQServer, u"rptappserver"},
      {NativeChar_Services::PING_IPinger, ZEP_Char_Services::PING_IPinger, u"Pinger"},
      {NativeChar_Services::EmptyString, ZEP_Char_Services::EmptyString, u""},
      {NativeChar_Services::ZEPa_IPageServerAdministrator, ZEP_Char_Services::ZEPa_IPageServerAdministrator,
       u"ZEPAdministrator"},
  };
  for (const Case& c : cases) {
    // Copying unit by unit narrows correctly only because these texts are plain ASCII.
    SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
    // Fatal on purpose: the comparisons below read through the pointers, which is undefined for
    // null.
    ASSERT_NE(nullptr, c.native);
    ASSERT_NE(nullptr, c.zep);
    EXPECT_EQ(c.text, c.native);
    EXPECT_EQ(c.text, c.zep);
  }
  EXPECT_EQ(std::u16string(u"info-aps"), NativeChar_Services::APS_ServiceName);
  EXPECT_STREQ("info-aps", AnsiChar_Services::APS_ServiceName);
  EXPECT_EQ(std::u16string(u"Logon"), ZEP_Char_Services::YORVs_ILogon);
}

TEST(NativeCharServices, AliasesShareTheirSourcesPointer) {
  // Both sides are plain char16_t pointers, so EXPECT_EQ compares addresses and not characters. An
  // alias defined with a literal of its own could fail here although its text is equal.
  EXPECT_EQ(NativeChar_Services::ZEPa_IZEPAdministrator, NativeChar_Services::ZEPa_IPageServerAdministrator);
  EXPECT_EQ(NativeChar_Services::ZEPa_IZEPAdministrator, NativeChar_Services::ZEPa_IQDS21ProcAdministrator);
  EXPECT_EQ(NativeChar_Services::ZEPip_IIinfoProcessing, NativeChar_Services::ZEPip_IInfoServerInfoProcessing);
  EXPECT_EQ(ZEP_Char_Services::ZEPa_IZEPAdministrator, ZEP_Char_Services::ZEPa_IEventServerAdministrator);
  EXPECT_EQ(ZEP_Char_Services::ZEPip_IIinfoProcessing, ZEP_Char_Services::ZEPip_IInfoServerInfoProcessing);
}

TEST(NativeCharServices, ReachesTheOrbThroughSZEPString) {
  Dunlib400::SZEPString wire{std::u16string_view(NativeChar_Services::ZEPa_IZEPAdministrator)};
  // The std::wstring on the left makes this a comparison of text, not of pointers.
  EXPECT_EQ(std::wstring(L"ZEPAdministrator"), wire.wchar());
}

}  // namespace
