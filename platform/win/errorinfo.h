#ifndef WIN_ERRORINFO_H
#define WIN_ERRORINFO_H

// COM error info: the record a failing call leaves on its thread for its COM
// caller, and the class-id -> ProgID table that names the record's source.
//
//   ErrorInfo info{iid, progId, u"Access denied."};
//   SetErrorInfo(0, &info);          // replaces the thread's record
//   ErrorInfo got;
//   if (GetErrorInfo(0, &got) == S_OK) ...   // takes it: the thread has none after
//
// The record is per thread; the ProgID table is process-wide and locked.

#include <string>
#include <string_view>

#include "win/guiddef.h"
#include "win/winerror.h"

struct ErrorInfo {
  GUID guid{};               // the interface that failed
  std::u16string source;     // ProgID of the class that failed, empty when unknown
  std::u16string description;
};

// Replaces the calling thread's record with a copy of info; null clears it.
HRESULT SetErrorInfo(uint32_t reserved, const ErrorInfo* info);
// S_OK and the record, which is taken from the thread; S_FALSE when there is none.
HRESULT GetErrorInfo(uint32_t reserved, ErrorInfo* info);

// S_OK and the ProgID registered for clsid; REGDB_E_CLASSNOTREG when none is.
HRESULT ProgIDFromCLSID(const CLSID& clsid, std::u16string* progId);
// Registers (or replaces) the ProgID of a class; an empty ProgID removes it.
void RegisterProgID(const CLSID& clsid, std::u16string_view progId);

#endif
