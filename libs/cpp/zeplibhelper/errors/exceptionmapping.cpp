/*
 * Translates CORBA exceptions into GenericClientException, which carries an error code, a message
 * list and a detail text. The constructors do the translation; the Map functions add the source
 * position, write the reason to the event log and trace the detail, and the MapThrow functions
 * then throw the result. System exceptions are looked up in a table generated from a .def file,
 * with the SOCKS exceptions and an unknown case as fallbacks. User and other exceptions get the
 * unknown code and message.
 */
#include <zeplibhelper/exceptionmapping.h>

#include <cstdio>
#include <string>
#include <typeinfo>

#include <dunlib/logger.h>
#include <dunlib/resmanager.h>
#include <zeplibhelper/socksexception.h>
#include <zeplibhelper/textconversion.h>

#include "errormessageids.h"
#include "mappingtext.h"
#include "../values/decimaltext.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr int32_t kSocksNegotiationCode = static_cast<int32_t>(0x80040815);
constexpr int32_t kSocksServerCode = static_cast<int32_t>(0x80040816);
constexpr int32_t kUnknownCode = static_cast<int32_t>(0x80040817);
constexpr uint32_t kServerErrorBase = 0x80040000;

constexpr uint16_t kEventCategory = 21;
constexpr uint32_t kEventMessage = 34700;
constexpr int kSystemEventLevel = 2;
constexpr int kOtherEventLevel = 0;

// Holds a reference to the type_info, which is valid because type_info objects live until the
// program ends.
struct SystemExceptionRow {
  const std::type_info& type;
  int32_t code;
  uint32_t messageId;
};

const SystemExceptionRow kSystemExceptions[] = {
#define ZEP_SYSTEM_EXCEPTION(name, code, id) {typeid(CORBA::name), static_cast<int32_t>(code), id},
#include "corbasystemexceptions.def"
#undef ZEP_SYSTEM_EXCEPTION
};

uint32_t SocksReplyMessageId(uint16_t reply) {
  switch (reply) {
#define ZEP_SOCKS_REPLY(reply, id) \
  case reply:                      \
    return id;
#include "socksreplies.def"
#undef ZEP_SOCKS_REPLY
    // A reply that is not in the .def list asserts and still yields a message id, so the caller
    // has a text to load.
    default:
      Dunlib400::SAssert(__FILE__, __LINE__, "0");
      return detail::ErrorMessageIds::SocksUnknownReply;
  }
}

// The step shown to the user counts from 1.
SWCharString SocksStepText(CORBA::ULong minor) { return detail::DecimalText((minor >> 16) + 1); }

// The minor code packs two values: the step, counted from 0, in the upper 16 bits and the reply in
// the lower 16. 0x00020005 is thus shown as step 3 and looked up as reply 5.
uint16_t SocksReply(CORBA::ULong minor) { return static_cast<uint16_t>(minor & 0xFFFF); }

const char* StatusText(CORBA::CompletionStatus status) {
  switch (status) {
    case CORBA::COMPLETED_YES:
      return " Status: Failed on the server.";
    case CORBA::COMPLETED_NO:
      return " Status: Failed on the client.";
    case CORBA::COMPLETED_MAYBE:
      return " Status: not known.";
  }
  return "";
}

// omniORB carries no reason text: its minor code's name stands in, or the
// minor code itself where the ORB has no name for it.
std::string ReasonText(const CORBA::SystemException& e) {
  if (const char* name = e.NP_minorString()) return name;
  // The text takes ten characters and a terminator, so 16 is enough for any 32-bit minor code.
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(e.minor()));
  return code;
}

// E decides which constructor maps the exception. It is the static type, so a system exception
// passed in as CORBA::Exception is mapped by the general constructor and loses its table entry and
// its minor code.
template <class E>
void MapAndRecord(const E& e, const char* file, int line, GenericClientException& out, int eventLevel,
                  const char16_t* traceText) {
  out = GenericClientException(e);
  // add_Detail puts its text in front, so the position stands before the type and status in the
  // detail.
  out.add_Detail(detail::PositionText("", file, line));
  const SWCharString reason = out.get_Reason();
  Dunlib400::SLog(eventLevel, kEventCategory, kEventMessage, reason);
  STRACE(0, traceText, out.get_Detail());
}

}  // namespace

// The message list starts empty here, since the default constructor with its default message is
// not run.
GenericClientException::GenericClientException(const CORBA::SystemException& e) {
  for (const SystemExceptionRow& row : kSystemExceptions) {
    // Compares the exact dynamic type, so an exception class derived from a listed one does not
    // match its row.
    if (typeid(e) == row.type) {
      m_errorCode = row.code;
      add_Message(row.messageId, {});
      break;
    }
  }
  // A matching row has added at least one element, so an empty list means that no row matched.
  if (m_messages.empty()) {
    if (dynamic_cast<const CORBA_SOCKS_NEGOTIATION*>(&e) != nullptr) {
      m_errorCode = kSocksNegotiationCode;
      add_Message(detail::ErrorMessageIds::SocksNegotiation,
                  {SocksStepText(e.minor()), Dunlib400::SResManager::LoadStringW(SocksReplyMessageId(SocksReply(e.minor())),
                                                                                 m_ExceptionLocale)});
    } else if (dynamic_cast<const CORBA_SOCKS_SERVER*>(&e) != nullptr) {
      m_errorCode = kSocksServerCode;
      add_Message(detail::ErrorMessageIds::SocksServer, {SocksStepText(e.minor())});
    } else {
      Dunlib400::SAssert(__FILE__, __LINE__, "false", "Unknown corba exception");
      m_errorCode = kUnknownCode;
      add_Message(detail::ErrorMessageIds::UnknownCorbaException, {});
    }
  }
  std::string detail = "Type:";
  detail += e._rep_id();
  detail += StatusText(e.completed());
  detail += " Reason: ";
  detail += ReasonText(e);
  m_detail = ToWideString(detail.c_str());
}

// The cast selects the constructor for CORBA::Exception; without it this constructor would
// delegate to itself.
GenericClientException::GenericClientException(const CORBA::UserException& e)
    : GenericClientException(static_cast<const CORBA::Exception&>(e)) {}

GenericClientException::GenericClientException(const CORBA::Exception&)
    : m_errorCode(kUnknownCode), m_detail(u"Unknown corba exception") {
  Dunlib400::SAssert(__FILE__, __LINE__, "false", "Unknown corba exception");
  add_Message(detail::ErrorMessageIds::UnknownCorbaException, {});
}

void MapCORBASystemException(const CORBA::SystemException& e, const char* file, int line,
                             GenericClientException& out) {
  MapAndRecord(e, file, line, out, kSystemEventLevel, u"CORBA System exception: %1");
}

void MapCORBAUserException(const CORBA::UserException& e, const char* file, int line, GenericClientException& out) {
  MapAndRecord(e, file, line, out, kOtherEventLevel, u"CORBA User exception: %1");
}

void MapCORBAException(const CORBA::Exception& e, const char* file, int line, GenericClientException& out) {
  MapAndRecord(e, file, line, out, kOtherEventLevel, u"CORBA exception: %1");
}

// `out` starts with the default message, which the mapping replaces completely before the throw.
void MapThrowCORBASystem(const CORBA::SystemException& e, const char* file, int line) {
  GenericClientException out;
  MapCORBASystemException(e, file, line, out);
  throw out;
}

void MapThrowCORBAUser(const CORBA::UserException& e, const char* file, int line) {
  GenericClientException out;
  MapCORBAUserException(e, file, line, out);
  throw out;
}

void MapThrowCORBAException(const CORBA::Exception& e, const char* file, int line) {
  GenericClientException out;
  MapCORBAException(e, file, line, out);
  throw out;
}

// Sign extension comes before the OR: 5 becomes 0x80040005, while -2 stays 0xFFFFFFFE because its
// upper bits are already set.
uint32_t Map_Server_ErrorCode(int16_t code) {
  return static_cast<uint32_t>(static_cast<int32_t>(code)) | kServerErrorBase;
}

}  // namespace Zeplibhelper400
