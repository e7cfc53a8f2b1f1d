#ifndef ZEPFRAMEWORK_SYNCHRONIZATIONEXCEPTION_H
#define ZEPFRAMEWORK_SYNCHRONIZATIONEXCEPTION_H

// SynchronizationException: a misuse of an MRWLock, or a request that could
// not be allocated. A plain value, thrown and caught by value; the lock is
// as it was before the failing call.
//
//   INVALID_WAIT_TIME     a time-out below -1
//   UPGRADE_NOT_SUPPORTED a write request inside a read hold, or upgrade()
//   NOT_HOLDING           unlock() or downgrade() without a hold
//   OUT_OF_MEMORY         the request could not be allocated

#include <cstdint>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class SynchronizationException {
 public:
  enum Codes : int32_t {
    INVALID_WAIT_TIME = 0,
    UPGRADE_NOT_SUPPORTED = 1,
    NOT_HOLDING = 2,
    OUT_OF_MEMORY = 3,
  };

  SynchronizationException(Codes code, const char16_t* text) : m_code(code), m_text(text) {}

  Codes getCode() const { return m_code; }
  const Dunlib400::SWCharString& getText() const { return m_text; }

 private:
  Codes m_code;
  Dunlib400::SWCharString m_text;
};

}  // namespace Zeplibhelper400

#endif
