/*
 * Holds a client-side error as a code, a flat list of messages, a detail text and supplementary
 * information, and renders it for display. In the list, an id element with its parameter count
 * comes before its parameter texts; add_Message writes this layout and get_Reason walks it. The
 * element type is a checked union that remembers which member is set and asserts when another one
 * is read. The locale for rendering is a static member, so changing it affects the reasons of
 * existing exceptions too.
 */
#include <zeplibhelper/genericclientexception.h>

#include <algorithm>

#include "errormessageids.h"
#include "messagetext.h"

namespace Zeplibhelper400 {

using Dunlib400::SIArray;
using Dunlib400::SWCharString;

namespace {

// Cuts the text to leave room for a terminator and clears the rest: with size 8, ten characters
// are cut to 7 and one zero, while three are followed by 5 zeros. A null buffer or a zero size
// asserts and writes nothing.
void CopyToBuffer(const SWCharString& text, char16_t* buffer, uint32_t size) {
  if (buffer == nullptr) {
    Dunlib400::SAssert(__FILE__, __LINE__, "buffer != NULL");
    return;
  }
  if (size == 0) {
    Dunlib400::SAssert(__FILE__, __LINE__, "size > 0");
    return;
  }
  const std::size_t copied = std::min<std::size_t>(text.length(), size - 1);
  std::copy_n(text.c_str(), copied, buffer);
  std::fill(buffer + copied, buffer + size, u'\0');
}

}  // namespace

uint32_t GenericClientException::m_ExceptionLocale = 1033;

// message_union

GenericClientException::message_type GenericClientException::message_union::_d() const {
  if (!m_initialised) Dunlib400::SAssert(__FILE__, __LINE__, "_ob_i_");
  return m_d;
}

void GenericClientException::message_union::_d(message_type d) {
  // The discriminator must already have this value; changing the member is the work of the msgId
  // and msgString setters, which also store its value.
  if (!_OB_check(d)) Dunlib400::SAssert(__FILE__, __LINE__, "_OB_check(_ob_d)");
  m_d = d;
}

void GenericClientException::message_union::msgId(const message_id& id) {
  const message_id value = id;  // `id` may be this union's own member
  _OB_remove();
  m_msgId = value;
  m_d = message_type::msgId;
  m_initialised = true;
}

const GenericClientException::message_id& GenericClientException::message_union::msgId() const {
  if (!_OB_check(message_type::msgId)) Dunlib400::SAssert(__FILE__, __LINE__, "_OB_check((message_type)0)");
  return m_msgId;
}

GenericClientException::message_id& GenericClientException::message_union::msgId() {
  if (!_OB_check(message_type::msgId)) Dunlib400::SAssert(__FILE__, __LINE__, "_OB_check((message_type)0)");
  return m_msgId;
}

void GenericClientException::message_union::msgString(const SWCharString& text) {
  const SWCharString value = text;  // shares the buffer; `text` may be this union's own member
  _OB_remove();
  m_msgString = value;
  m_d = message_type::msgString;
  m_initialised = true;
}

const SWCharString& GenericClientException::message_union::msgString() const {
  if (!_OB_check(message_type::msgString)) Dunlib400::SAssert(__FILE__, __LINE__, "_OB_check((message_type)1)");
  return m_msgString;
}

// Both members exist side by side, so clearing resets each of them and no old text stays behind an
// id.
void GenericClientException::message_union::_OB_remove() {
  m_msgId = message_id();
  m_msgString.clear();
  m_d = kNoMember;
  m_initialised = false;
}

// An uninitialised union matches no member, and asserts here before the caller's own assertion.
bool GenericClientException::message_union::_OB_check(message_type d) const {
  if (!m_initialised) {
    Dunlib400::SAssert(__FILE__, __LINE__, "_ob_i_");
    return false;
  }
  return m_d == d;
}

// GenericClientException

GenericClientException::GenericClientException() { add_Message(detail::ErrorMessageIds::DefaultError, {}); }

GenericClientException::GenericClientException(int32_t code, const MessageList& messages, const SWCharString& detail)
    : m_errorCode(code), m_messages(messages), m_detail(detail) {}

GenericClientException::GenericClientException(int32_t code, const MessageList& messages, const SWCharString& detail,
                                               const SupplErrorInfo& supplErrInfo)
    : m_errorCode(code), m_messages(messages), m_detail(detail), m_supplErrInfo(supplErrInfo) {}

GenericClientException::GenericClientException(int32_t code, uint32_t resId, const SIArray<SWCharString>& params,
                                               const SWCharString& detail)
    : m_errorCode(code), m_detail(detail) {
  add_Message(resId, params);
}

// Members are first default-initialised and then assigned; the default constructor is not
// involved, so no default message gets in front of the copied ones.
GenericClientException::GenericClientException(const GenericClientException& other) { CopyMember(other); }

GenericClientException& GenericClientException::operator=(const GenericClientException& other) {
  if (this != &other) CopyMember(other);
  return *this;
}

GenericClientException::~GenericClientException() = default;

// Serves both copying and assignment, so a new data member has to be added here or copies will
// lack it.
void GenericClientException::CopyMember(const GenericClientException& other) {
  m_errorCode = other.m_errorCode;
  m_messages = other.m_messages;
  m_detail = other.m_detail;
  m_supplErrInfo = other.m_supplErrInfo;
}

// Appends one id element and one element for each parameter: two parameters add three elements.
// The count in the id must equal the texts that follow, because readers rely on it to find the
// next message.
void GenericClientException::add_Message(uint32_t resId, const SIArray<SWCharString>& params) {
  message_union head;
  head.msgId(message_id{resId, static_cast<int32_t>(params.size())});
  m_messages.push_back(head);
  for (const SWCharString& param : params) {
    message_union text;
    text.msgString(param);
    m_messages.push_back(text);
  }
}

// A message without a text shows as its id and parameters; the peer's
// detail text follows then, as the only words the peer gave.
SWCharString GenericClientException::get_Reason() const {
  SWCharString reason;
  std::size_t pos = 0;
  // One builder serves the whole loop, because it remembers whether any message lacked its text,
  // which is asked afterwards.
  const detail::MessageTextBuilder<MessageList> builder(m_messages, m_ExceptionLocale,
                                                        detail::BadParameter::EmptiesMessage);
  // Build moves pos past the message it rendered, which is what ends this loop; each message gets
  // its own line.
  while (pos < m_messages.size()) {
    reason += builder.Build(pos);
    reason += u'\n';
  }
  if (builder.textWasMissing() && !m_detail.isEmpty()) {
    reason += u"detail: ";
    reason += m_detail;
    // Looking at the last character is allowed because the outer condition excludes an empty
    // detail. The test avoids a blank line when the detail already ends with a line end.
    if (m_detail.view().back() != u'\n') reason += u'\n';
  }
  return reason;
}

void GenericClientException::get_Reason(char16_t* buffer, uint32_t size) const {
  CopyToBuffer(get_Reason(), buffer, size);
}

void GenericClientException::get_Detail(char16_t* buffer, uint32_t size) const {
  CopyToBuffer(m_detail, buffer, size);
}

// The newest text comes first: adding "A" to the detail "B" gives "A", a line end and "B". Working
// on a copy keeps `text` intact even if it refers to m_detail itself.
void GenericClientException::add_Detail(const SWCharString& text) {
  SWCharString detail = text;
  detail += u'\n';
  detail += m_detail;
  m_detail = detail;
}

void GenericClientException::SetExceptionLocale(uint32_t locale) { m_ExceptionLocale = locale; }

uint32_t GenericClientException::GetExceptionLocale() { return m_ExceptionLocale; }

}  // namespace Zeplibhelper400
