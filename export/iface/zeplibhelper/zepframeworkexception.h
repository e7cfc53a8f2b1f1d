#ifndef ZEPLIBHELPER_ZEPFRAMEWORKEXCEPTION_H
#define ZEPLIBHELPER_ZEPFRAMEWORKEXCEPTION_H

// ZEPFrameworkException: the failure of the framework layers that find
// servers, manage sessions and services and run the failover proxies. Callers
// test errCode() to decide what to do; details() is the raiser's English text
// for traces; toString() builds the localized message from the resource id
// and the substitution parameters ("%1" is the first) in the default locale.
// A plain value, thrown and caught by value; building one never fails.
//
//   throw ZEPFrameworkException(ZEPFrameworkException::NOT_FOUND, u"server not found", 61303, serverName.c_str());
//   throw ZEPFrameworkException(ZEPFrameworkException::NOT_RECOVERABLE,
//                               u"CORBA system exception that is irrecovrable", 61312, corbaException);

#include <cstdint>
#include <initializer_list>

#include <dunlib/containers.h>
#include <dunlib/swcharstring.h>
#include <omniORB4/CORBA.h>

namespace Zeplibhelper400 {

class ZEPFrameworkException {
 public:
  enum ErrorCodes : int32_t {
    SERVER_ERROR = 0,                // a server answered with its zep_abuse
    SESSION_EXPIRED = 1,             // expired, or re-logon with the failover token refused
    NOT_FOUND = 2,                   // no object reference for the server
    INVALID_CMS_PORT = 3,
    CMS_DOWN = 5,                    // no central server of the cluster reachable
    FACTORY_CONNECTION_FAILURE = 6,
    NO_SERVER = 9,                   // no server of the wanted kind available
    CORBA_SYSTEM_EXCEPTION = 10,     // during lookup or validation
    NO_SERVER_GROUP = 11,
    BAD_SERVICE_OBJECT = 12,         // null, or not of the service's interface
    OUT_OF_MEMORY = 13,
    MANUAL_RETRY = 15,               // the caller has to repeat the call
    RECONNECT_FAILED = 16,           // failover failed, or the service is marked dead
    NOT_RECOVERABLE = 17,            // a CORBA failure the stub helper does not recover from
    CRITERION_NOT_MET = 18,
    SERVICE_HOSTS_DOWN = 19,
    QUERY_TOO_LARGE = 20,            // a central server's answer passed the rows or pages a query may take
  };

  // Parameters: the leading non-null ones among p1 to p8.
  ZEPFrameworkException(ErrorCodes code, const char16_t* text, uint32_t resId, const char16_t* p1 = nullptr,
                        const char16_t* p2 = nullptr, const char16_t* p3 = nullptr, const char16_t* p4 = nullptr,
                        const char16_t* p5 = nullptr, const char16_t* p6 = nullptr, const char16_t* p7 = nullptr,
                        const char16_t* p8 = nullptr);
  ZEPFrameworkException(ErrorCodes code, const char16_t* text, uint32_t resId,
                        const Dunlib400::SIArray<Dunlib400::SWCharString>& params);
  // First parameter: the reason text of e mapped as a GenericClientException
  // (by its kind: system, user or plain); then the leading non-null ones among p1 to p3.
  ZEPFrameworkException(ErrorCodes code, const char16_t* text, uint32_t resId, const CORBA::Exception& e,
                        const char16_t* p1 = nullptr, const char16_t* p2 = nullptr, const char16_t* p3 = nullptr);
  ZEPFrameworkException(const ZEPFrameworkException&) = default;
  ZEPFrameworkException& operator=(const ZEPFrameworkException&) = default;
  ~ZEPFrameworkException() = default;

  ErrorCodes errCode() const { return m_code; }
  uint32_t getResId() const { return m_resId; }
  const Dunlib400::SIArray<Dunlib400::SWCharString>& getSubstParam() const { return m_params; }
  Dunlib400::SWCharString details() const { return m_text; }
  Dunlib400::SWCharString toString() const;

 private:
  void AddLeadingParams(std::initializer_list<const char16_t*> params);

  uint32_t m_resId;
  ErrorCodes m_code;
  Dunlib400::SWCharString m_text;
  Dunlib400::SIArray<Dunlib400::SWCharString> m_params;
};

}  // namespace Zeplibhelper400

#endif
