/*
 * Defines result codes as signed 32-bit values whose top bit marks failure, so success and failure
 * are told apart by comparing with 0. The casts turn constants such as 0x80004003, too large for
 * int32_t, into the negative numbers this needs.
 */
#ifndef WIN_WINERROR_H
#define WIN_WINERROR_H

// HRESULT and the codes the COM value layer and its callers use.

#include <cstdint>

using HRESULT = int32_t;
using SCODE = int32_t;

inline constexpr HRESULT S_OK = 0;
// Passes SUCCEEDED like S_OK, so a caller of GetErrorInfo must compare with S_OK to know that it
// received a record.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000A);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = static_cast<HRESULT>(0x8002000D);
inline constexpr HRESULT DISP_E_BADINDEX = static_cast<HRESULT>(0x8002000B);

inline constexpr bool SUCCEEDED(HRESULT hr) noexcept { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) noexcept { return hr < 0; }

#endif
