/*
 * Defines the service name constants of two classes by including one list twice, with the entry
 * macros given new bodies before each pass. The second set of definitions compiles only if the
 * list has undefined the macros by its end.
 */
#include "zeplibhelper/servicenames.h"

namespace Zeplibhelper400 {

#define ZEP_SERVICE_BOTH(member, text) const char16_t* const NativeChar_Services::member = u"" text;
#define ZEP_SERVICE_NATIVE(member, text) const char16_t* const NativeChar_Services::member = u"" text;
#define ZEP_SERVICE_ZEP(member, text)
// Copies the source's pointer, so the source must stand earlier in the list: these constants
// initialize in order of definition.
#define ZEP_SERVICE_ALIAS(member, source) \
  const char16_t* const NativeChar_Services::member = NativeChar_Services::source;
#include <zeplibhelper/servicenames.def>

#define ZEP_SERVICE_BOTH(member, text) const char16_t* const ZEP_Char_Services::member = u"" text;
// Expands to nothing, so a native-only entry gets no definition in this class.
#define ZEP_SERVICE_NATIVE(member, text)
#define ZEP_SERVICE_ZEP(member, text) const char16_t* const ZEP_Char_Services::member = u"" text;
#define ZEP_SERVICE_ALIAS(member, source) \
  const char16_t* const ZEP_Char_Services::member = ZEP_Char_Services::source;
#include <zeplibhelper/servicenames.def>

const char* const AnsiChar_Services::APS_ServiceName = "info-aps";

}  // namespace Zeplibhelper400
