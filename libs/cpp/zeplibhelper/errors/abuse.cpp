/*
 * Builds and throws ZEP_zep_abuse exceptions, and turns the message list of a caught one back into
 * text. The constructors all end in the `common` overload that takes a parameter array; it fills
 * the object's fields and then throws, so constructing an abuse never completes normally. The
 * message list is flat: an id element that carries its parameter count, followed by that many text
 * elements. The text functions walk this same layout through the traits below.
 */
#include <zeplibhelper/abuse.h>

#include <string>

#include <dunlib/logger.h>
#include <dunlib/szepstring.h>
#include <zeplibhelper/textconversion.h>

#include "mappingtext.h"
#include "../values/decimaltext.h"
#include "messagetext.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;
using Dunlib400::SZEPString;

namespace detail {

// Lets the shared message text code read the CORBA sequence. Elements are unions, so id and count
// may be asked only of an element for which isId holds, and text only where isText holds.
template <>
struct MessageListTraits<ZEP_MessageSeq> {
  using Element = ZEP_message_union;
  static std::size_t size(const ZEP_MessageSeq& list) { return list.length(); }
  static bool isId(const Element& e) { return e._d() == ZEP::mt_id; }
  static bool isText(const Element& e) { return e._d() == ZEP::mt_string; }
  static uint32_t id(const Element& e) { return static_cast<uint32_t>(e.msgId().msgId); }
  static int32_t count(const Element& e) { return e.msgId().num_strings; }
  static SWCharString text(const Element& e) { return SZEPString::FromWire(e.msgString()); }
};

}  // namespace detail

namespace {

constexpr uint32_t kDefaultLocale = 0;
// num_strings is a 16-bit count.
constexpr uint32_t kMaxParams = 32767;

// Code 5, file a.cpp, id 100 and parameters x and y give "ZEP_Abuse exception 5 at a.cpp 100 {x,
// y}" and a line end. A non-empty additional text follows on its own line after a tab and three
// dots.
SWCharString AbuseDetail(const char* file, int16_t code, const char16_t* additional, int32_t msgId,
                         const char16_t* const* params, uint32_t count) {
  SWCharString detail = u"ZEP_Abuse exception ";
  detail += detail::DecimalText(code);
  detail += u" at ";
  detail += ToWideString(file != nullptr ? file : "");
  detail += u" ";
  detail += detail::DecimalText(msgId);
  detail += u" {";
  for (uint32_t i = 0; i < count; ++i) {
    if (i > 0) detail += u", ";
    detail += SWCharString(params[i]);
  }
  detail += u"}\n";
  if (additional != nullptr && *additional != u'\0') {
    detail += u"\t...";
    detail += SWCharString(additional);
    detail += u"\n";
  }
  return detail;
}

// The count must already be at most kMaxParams, because it is narrowed to a signed 16-bit field
// here.
ZEP_message_union IdElement(int32_t msgId, uint32_t count) {
  ZEP_message_id id;
  id.msgId = msgId;
  id.num_strings = static_cast<CORBA::Short>(count);
  ZEP_message_union element;
  element.msgId(id);
  return element;
}

ZEP_message_union TextElement(const char16_t* text) {
  ZEP_message_union element;
  element.msgString(SZEPString(SWCharString(text)).wchar());
  return element;
}

}  // namespace

abuse::abuse(const char* file, int16_t code, const char16_t* additional, int32_t msgId, const char16_t* p1,
             const char16_t* p2, const char16_t* p3, const CORBA::Any* supplementary) {
  common(file, code, additional, msgId, p1, p2, p3, supplementary);
}

abuse::abuse(const char* file, int16_t code, const char16_t* additional, int32_t msgId,
             const char16_t* const* params, uint32_t count, const CORBA::Any* supplementary) {
  common(file, code, additional, msgId, params, count, supplementary);
}

abuse::abuse(const char16_t* file, int16_t code, const char16_t* additional, int32_t msgId, const char16_t* p1,
             const char16_t* p2, const char16_t* p3, const CORBA::Any* supplementary) {
  common(ToAnsiString(file).c_str(), code, additional, msgId, p1, p2, p3, supplementary);
}

abuse::abuse(const char16_t* file, int16_t code, const char16_t* additional, int32_t msgId,
             const char16_t* const* params, uint32_t count, const CORBA::Any* supplementary) {
  common(ToAnsiString(file).c_str(), code, additional, msgId, params, count, supplementary);
}

abuse::~abuse() = default;

void abuse::common(const char* file, int16_t code, const char16_t* additional, int32_t msgId,
                   const char16_t* const* params, uint32_t count, const CORBA::Any* supplementary) {
  // Parameters beyond the limit are dropped after the assertion. Without the cap, 32768 would be
  // stored as -32768 in the id element and no longer agree with the number of texts behind it.
  if (count > kMaxParams) {
    Dunlib400::SAssert(__FILE__, __LINE__, "count <= 32767");
    count = kMaxParams;
  }
  errCode = code;
  // Element 0 is the id and the parameters follow it, so two parameters need a length of 3.
  messages.length(count + 1);
  messages[0] = IdElement(msgId, count);
  for (uint32_t i = 0; i < count; ++i) messages[i + 1] = TextElement(params[i]);
  details = SZEPString(AbuseDetail(file, code, additional, msgId, params, count)).wchar();
  if (supplementary != nullptr) supplErrInfo = *supplementary;
  // The thrown object has the type ZEP_zep_abuse, not abuse, so handlers must catch the former.
  throw ZEP_zep_abuse(*this);
}

void abuse::common(const char* file, int16_t code, const char16_t* additional, int32_t msgId, const char16_t* p1,
                   const char16_t* p2, const char16_t* p3, const CORBA::Any* supplementary) {
  const char16_t* params[] = {p1, p2, p3};
  common(file, code, additional, msgId, params, GetNArgs(p1, p2, p3), supplementary);
}

// The result says how many leading entries of {p1, p2, p3} are used, so the non-null ones must
// come first: ("a", "b", null) gives 2.
uint32_t abuse::GetNArgs(const char16_t* p1, const char16_t* p2, const char16_t* p3) {
  return (p1 != nullptr) + (p2 != nullptr) + (p3 != nullptr);
}

// `position` is the start index on entry and receives the index reached on return, so a caller can
// continue with the next message. The copy is needed because the builder advances a size_t.
SWCharString buildZEPExceptionMsg(const ZEP_MessageSeq& messages, uint32_t& position) {
  std::size_t pos = position;
  SWCharString text = detail::BuildMessageText(messages, pos, kDefaultLocale);
  position = static_cast<uint32_t>(pos);
  return text;
}

SWCharString getZEPExceptionMsg(const ZEP_zep_abuse& a) {
  uint32_t position = 0;
  return buildZEPExceptionMsg(a.messages, position);
}

}  // namespace Zeplibhelper400
