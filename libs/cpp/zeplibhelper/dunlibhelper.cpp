/*
 * Gives C callers dunlib's logger, assertions and string resources through functions with C
 * linkage, with truth values returned as 0 or 1. Initialize starts the logger before the resource
 * manager, and Terminate ends them in the same order.
 */
#include "zeplibhelper/dunlibhelper.h"

#include <dunlib/logger.h>
#include <dunlib/resmanager.h>

#include "zeplibhelper/textconversion.h"

using namespace Dunlib400;

extern "C" {

void EXTERN_C_DUNLIBHELPER_Initialize(int argc, char** argv) {
  SIArray<SAnsiString> args;
  // A null argv gives an empty argument list, whatever argc says.
  for (int i = 0; argv && i < argc; ++i) args.emplace_back(argv[i]);
  SLogger::Initialize(args);
  SResManager::Initialize();
}

uint8_t EXTERN_C_DUNLIBHELPER_Terminate(void) {
  SLogger::Terminate();
  return SResManager::Terminate() ? 1 : 0;
}

void EXTERN_C_DUNLIBHELPER_Assert(const char* file, int line, const char* expression, const char* message) {
  SAssert(file, line, expression, message);
}

uint8_t EXTERN_C_DUNLIBHELPER_ShouldTrace(int level, const char* file) {
  if (g_traceIsOff.load(std::memory_order_relaxed)) return 0;
  return ShouldTrace_slowpath(level, file, 0) ? 1 : 0;
}

uint8_t EXTERN_C_DUNLIBHELPER_ShouldAssert(void) { return ShouldAssert() ? 1 : 0; }

void EXTERN_C_DUNLIBHELPER_Trace(const char* file, int line, int level, const char* text) {
  // Both tests come before the conversion, so a suppressed trace does not pay for widening its
  // text.
  if (g_traceIsOff.load(std::memory_order_relaxed) || !ShouldTrace_slowpath(level, file, line)) return;
  STraceMsg(level, file, line, Zeplibhelper400::ToWideString(text));
}
}
