/*
 * Holds a framework error as a code, a text, a resource id and a list of text parameters. The
 * constructors only collect these; the resource text is loaded and formatted with the parameters
 * when toString is called. For a CORBA exception, its reason is worked out at construction, so the
 * exception object itself is not kept.
 */
#include <zeplibhelper/zepframeworkexception.h>

#include <dunlib/resmanager.h>
#include <dunlib/resstring.h>
#include <zeplibhelper/genericclientexception.h>

namespace Zeplibhelper400 {

using Dunlib400::SIArray;
using Dunlib400::SWCharString;

namespace {

constexpr uint32_t kDefaultLocale = 0;

SWCharString ReasonText(const CORBA::Exception& e) {
  // Overloads are chosen by static type, so the downcasts are needed to reach the constructor for
  // system or user exceptions; passing e directly would select the general one.
  if (const auto* system = CORBA::SystemException::_downcast(&e)) return GenericClientException(*system).get_Reason();
  if (const auto* user = CORBA::UserException::_downcast(&e)) return GenericClientException(*user).get_Reason();
  return GenericClientException(e).get_Reason();
}

}  // namespace

ZEPFrameworkException::ZEPFrameworkException(ErrorCodes code, const char16_t* text, uint32_t resId,
                                             const char16_t* p1, const char16_t* p2, const char16_t* p3,
                                             const char16_t* p4, const char16_t* p5, const char16_t* p6,
                                             const char16_t* p7, const char16_t* p8)
    : m_resId(resId), m_code(code), m_text(text) {
  AddLeadingParams({p1, p2, p3, p4, p5, p6, p7, p8});
}

ZEPFrameworkException::ZEPFrameworkException(ErrorCodes code, const char16_t* text, uint32_t resId,
                                             const SIArray<SWCharString>& params)
    : m_resId(resId), m_code(code), m_text(text), m_params(params) {}

ZEPFrameworkException::ZEPFrameworkException(ErrorCodes code, const char16_t* text, uint32_t resId,
                                             const CORBA::Exception& e, const char16_t* p1, const char16_t* p2,
                                             const char16_t* p3)
    : m_resId(resId), m_code(code), m_text(text), m_params{ReasonText(e)} {
  // The reason of e is already in m_params, so it is parameter one and p1 becomes parameter two.
  AddLeadingParams({p1, p2, p3});
}

void ZEPFrameworkException::AddLeadingParams(std::initializer_list<const char16_t*> params) {
  for (const char16_t* param : params) {
    // The first null ends the list: "a", null, "c" stores just "a". A parameter that is to be
    // blank must be passed as an empty string to keep later ones in place.
    if (param == nullptr) break;
    m_params.emplace_back(param);
  }
}

SWCharString ZEPFrameworkException::toString() const {
  Dunlib400::SResString formatter(Dunlib400::SResManager::LoadStringW(m_resId, kDefaultLocale), u'%');
  for (const SWCharString& param : m_params) formatter.AddParam(param);
  return formatter.GetString();
}

}  // namespace Zeplibhelper400
