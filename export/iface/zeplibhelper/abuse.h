#ifndef ZEPLIBHELPER_ABUSE_H
#define ZEPLIBHELPER_ABUSE_H

// abuse: raises a server's ZEP_zep_abuse in one statement. Constructing one
// with arguments fills every member and throws a copy typed ZEP_zep_abuse:
// the message list holds one message (msgId with the given parameters),
// details a diagnostic text naming code, file, message id and parameters,
// supplErrInfo a copy of the supplementary Any when one is given.
//
//   abuse(__FILE__, 5, nullptr, 10500, objectName, nullptr, nullptr, nullptr);
//
// The three-parameter forms take the leading non-null parameters. An abuse
// lives only as a local or temporary object (operator new is private).
//
// buildZEPExceptionMsg and getZEPExceptionMsg turn a received message list
// back into text in the default locale; malformed lists are reported as
// assertions and give the empty text for the message concerned.

#include <cstdint>
#include <vector>  // before zepnames.h, which uses std::vector

#include <dunlib/swcharstring.h>
#include <zepnames.h>

namespace Zeplibhelper400 {

struct abuse : public ZEP_zep_abuse {
  abuse() = default;
  abuse(const char* file, int16_t code, const char16_t* additional, int32_t msgId, const char16_t* p1,
        const char16_t* p2, const char16_t* p3, const CORBA::Any* supplementary);
  abuse(const char* file, int16_t code, const char16_t* additional, int32_t msgId, const char16_t* const* params,
        uint32_t count, const CORBA::Any* supplementary);
  abuse(const char16_t* file, int16_t code, const char16_t* additional, int32_t msgId, const char16_t* p1,
        const char16_t* p2, const char16_t* p3, const CORBA::Any* supplementary);
  abuse(const char16_t* file, int16_t code, const char16_t* additional, int32_t msgId,
        const char16_t* const* params, uint32_t count, const CORBA::Any* supplementary);
  abuse(const abuse& other) = default;
  abuse& operator=(const abuse& other) = default;
  ~abuse() override;

 protected:
  [[noreturn]] void common(const char* file, int16_t code, const char16_t* additional, int32_t msgId,
                           const char16_t* const* params, uint32_t count, const CORBA::Any* supplementary);
  [[noreturn]] void common(const char* file, int16_t code, const char16_t* additional, int32_t msgId,
                           const char16_t* p1, const char16_t* p2, const char16_t* p3,
                           const CORBA::Any* supplementary);
  static uint32_t GetNArgs(const char16_t* p1, const char16_t* p2, const char16_t* p3);

 private:
  static void* operator new(std::size_t size) = delete;
};

// The text of the message at position, which ends behind it and its parameters.
Dunlib400::SWCharString buildZEPExceptionMsg(const ZEP_MessageSeq& messages, uint32_t& position);
// The text of the first message of the list.
Dunlib400::SWCharString getZEPExceptionMsg(const ZEP_zep_abuse& a);

}  // namespace Zeplibhelper400

#endif
