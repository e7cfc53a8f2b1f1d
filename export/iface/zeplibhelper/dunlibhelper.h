#ifndef ZEPLIBHELPER_DUNLIBHELPER_H
#define ZEPLIBHELPER_DUNLIBHELPER_H

// The utility library's logger and resource manager for hosts with a plain C
// interface: undecorated C functions; a truth value is one byte (0 or 1).
// The header reads as C as well as C++.
// They add no locking of their own; the logger and resource manager are
// thread-safe.
//
//   EXTERN_C_DUNLIBHELPER_Initialize(argc, argv);   // once, before tracing
//   if (EXTERN_C_DUNLIBHELPER_ShouldTrace(0, __FILE__))
//     EXTERN_C_DUNLIBHELPER_Trace(__FILE__, __LINE__, 0, "host: started");
//   EXTERN_C_DUNLIBHELPER_Terminate();              // once, at the end

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// SLogger::Initialize with (argc, argv) as the arguments, then SResManager::Initialize.
void EXTERN_C_DUNLIBHELPER_Initialize(int argc, char** argv);
// SLogger::Terminate, then SResManager::Terminate, whose result this is.
uint8_t EXTERN_C_DUNLIBHELPER_Terminate(void);
// The narrow form of SAssert.
void EXTERN_C_DUNLIBHELPER_Assert(const char* file, int line, const char* expression, const char* message);
// False when tracing is off globally; otherwise ShouldTrace_slowpath (level, file, line 0).
uint8_t EXTERN_C_DUNLIBHELPER_ShouldTrace(int level, const char* file);
uint8_t EXTERN_C_DUNLIBHELPER_ShouldAssert(void);
// A trace point: when tracing is on for (level, file, line), writes `text`
// (UTF-8; "?" when it is not) as one trace line.
void EXTERN_C_DUNLIBHELPER_Trace(const char* file, int line, int level, const char* text);

#ifdef __cplusplus
}
#endif

#endif
