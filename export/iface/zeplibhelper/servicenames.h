#ifndef ZEPLIBHELPER_SERVICENAMES_H
#define ZEPLIBHELPER_SERVICENAMES_H

// The names under which servers offer their services (YORVFactory::newService),
// the administration services and the short server kinds, spelled once for
// hosts and the library. Each member points at a constant zero-terminated text
// in the library's read-only data; the alias members (servicenames.def) point
// at the very same text as their source member of the same class.
//
//   SZEPString name(std::u16string_view(NativeChar_Services::ZEPs_ILogon));
//   factory->newService(name.wchar(), uri.wchar());
//
// NativeChar_Services and ZEP_Char_Services hold UTF-16 texts and share most
// members; AnsiChar_Services holds 8-bit texts.

namespace Zeplibhelper400 {

class NativeChar_Services {
 public:
#define ZEP_SERVICE_BOTH(member, text) static const char16_t* const member;
#define ZEP_SERVICE_NATIVE(member, text) static const char16_t* const member;
#define ZEP_SERVICE_ZEP(member, text)
#define ZEP_SERVICE_ALIAS(member, source) static const char16_t* const member;
#include <zeplibhelper/servicenames.def>
};

class ZEP_Char_Services {
 public:
#define ZEP_SERVICE_BOTH(member, text) static const char16_t* const member;
#define ZEP_SERVICE_NATIVE(member, text)
#define ZEP_SERVICE_ZEP(member, text) static const char16_t* const member;
#define ZEP_SERVICE_ALIAS(member, source) static const char16_t* const member;
#include <zeplibhelper/servicenames.def>
};

class AnsiChar_Services {
 public:
  static const char* const APS_ServiceName;
};

}  // namespace Zeplibhelper400

#endif
