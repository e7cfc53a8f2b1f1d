#ifndef ZEPLIBHELPER_EXCEPTIONMAPPING_H
#define ZEPLIBHELPER_EXCEPTIONMAPPING_H

// Mapping CORBA and server failures to GenericClientException.
//
// A system exception maps by its exact type to a code and one message; the
// SOCKS exceptions (and types derived from them) name the failed step and the
// proxy's reply; any other CORBA exception maps as unknown (0x80040817). The
// plain CORBA::Exception form never looks at the dynamic type. A server's
// zep_abuse keeps its message list and decodes a failed batch commit from
// its supplementary Any. File and line name the caller's position and go in
// front of the detail text; pass them with ZEP_HERE:
//
//   catch (const CORBA::SystemException& e) { MapThrowCORBASystem(e, ZEP_HERE); }
//   catch (const ZEP_zep_abuse& a) { MapServerException(a, ZEP_HERE, out); }
//
// The CORBA forms write an event-log record (category 21, message 34700;
// level 2 for system exceptions, 0 for the others) and a trace line; the
// server form only traces. They keep no state and run on any thread.

#include <cstdint>

#include <omniORB4/CORBA.h>
#include <zeplibhelper/genericclientexception.h>
#include <zepnames.h>

#define ZEP_HERE __FILE__, __LINE__

namespace Zeplibhelper400 {

void MapCORBASystemException(const CORBA::SystemException& e, const char* file, int line,
                             GenericClientException& out);
void MapCORBAUserException(const CORBA::UserException& e, const char* file, int line, GenericClientException& out);
void MapCORBAException(const CORBA::Exception& e, const char* file, int line, GenericClientException& out);

[[noreturn]] void MapThrowCORBASystem(const CORBA::SystemException& e, const char* file, int line);
[[noreturn]] void MapThrowCORBAUser(const CORBA::UserException& e, const char* file, int line);
[[noreturn]] void MapThrowCORBAException(const CORBA::Exception& e, const char* file, int line);

void MapServerException(const ZEP_zep_abuse& a, const char* file, int line, GenericClientException& out);
[[noreturn]] void MapThrowServer(const ZEP_zep_abuse& a, const char* file, int line);

// 0x80040000 or-ed with the server's 16-bit error number sign-extended.
uint32_t Map_Server_ErrorCode(int16_t code);

}  // namespace Zeplibhelper400

#endif
