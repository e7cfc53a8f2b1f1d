#ifndef ZEPLIBHELPER_YORVSIMPLEFACTORYEXCEPTION_H
#define ZEPLIBHELPER_YORVSIMPLEFACTORYEXCEPTION_H

// YORVSimpleFactoryException: why a server factory (yorvsimplefactory.h) or
// a factory manager (yorvsimplefactorymgr.h) could not start. It carries a
// code (the table yorvsimplefactoryexception.def), a subject and a message.
//
//   try { factory->startServer(); }
//   catch (const YORVSimpleFactoryException& e) {
//     if (e.ErrCode() == YORVSimpleFactoryException::ERR_FailBound) ...
//     std::cerr << e.summary();   // "<subject>: <reason><message>"
//   }

#include <cstdint>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class YORVSimpleFactoryException {
 public:
#define ZEP_FACTORY_ERROR(name, value, resource) static constexpr uint16_t name = value;
#include "zeplibhelper/yorvsimplefactoryexception.def"
#undef ZEP_FACTORY_ERROR

  YORVSimpleFactoryException(uint16_t code, Dunlib400::SWCharString subject, Dunlib400::SWCharString message)
      : m_code(code), m_subject(std::move(subject)), m_message(std::move(message)) {}
  virtual ~YORVSimpleFactoryException() = default;

  // Resource 34201 with the subject and the code's reason text.
  virtual Dunlib400::SWCharString toString() const;
  // toString followed by the message.
  virtual Dunlib400::SWCharString summary() const;
  uint16_t ErrCode() const noexcept { return m_code; }
  const Dunlib400::SWCharString& subject() const noexcept { return m_subject; }
  const Dunlib400::SWCharString& message() const noexcept { return m_message; }

 private:
  uint16_t m_code;
  Dunlib400::SWCharString m_subject;
  Dunlib400::SWCharString m_message;
};

}  // namespace Zeplibhelper400

#endif
