#ifndef WIN_OLEAUTO_H
#define WIN_OLEAUTO_H

// The COM automation value types, as far as the library uses them.
//
// BSTR: a UTF-16 string allocated by SysAllocString or SysAllocStringLen,
// with its length in bytes in the 32 bits before the first character and a
// terminating 0 after the last; null is the empty string. UniqueBSTR owns one.
//
// VARIANT: a tagged value. vt holds one of the VT_ kinds below, optionally
// with VT_BYREF (the value is reached through a pointer that the variant does
// not own) or VT_ARRAY (a SAFEARRAY the variant owns). VariantInit makes it
// VT_EMPTY; VariantClear frees what it owns (a BSTR, an array) and makes it
// VT_EMPTY again, so a variant must be initialised before its first use.
//
// SAFEARRAY: one dimension only, of VARIANT, BSTR or fixed-size elements;
// SafeArrayDestroy frees the elements it owns and fails while the data is
// accessed. UniqueSAFEARRAY owns one.
//
// Conversions (VariantChangeType) and comparisons (VarCmp) cover VT_EMPTY,
// VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_DATE (as its number), VT_BSTR,
// VT_BOOL, VT_UI1, VT_UI2 and VT_UI4. Text is locale-free: decimal numbers,
// "-1"/"0" for booleans written, also "True"/"False" read. A date has no text
// form here. Strings compare by UTF-16 code unit (NORM_IGNORECASE: without
// case), whatever the locale; a string is greater than any number.
//
//   VARIANT v;
//   VariantInit(&v);
//   v.vt = VT_BSTR;
//   v.bstrVal = SysAllocString(u"42");
//   VariantChangeType(&v, &v, 0, VT_I4);  // v.lVal == 42
//   VariantClear(&v);

#include <cstdint>
#include <memory>

#include "win/winerror.h"

using OLECHAR = char16_t;
using BSTR = OLECHAR*;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using DATE = double;
using LCID = uint32_t;
using UINT = uint32_t;
using BYTE = uint8_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using LONG = int32_t;
using ULONG = uint32_t;
using FLOAT = float;
using DOUBLE = double;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF
};

struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
};

// fFeatures bits.
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_VARIANT = 0x0800;

struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
};

struct VARIANT {
  VARTYPE vt;
  uint16_t wReserved1;
  uint16_t wReserved2;
  uint16_t wReserved3;
  union {
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    DATE date;
    BSTR bstrVal;
    USHORT uiVal;
    ULONG ulVal;
    SAFEARRAY* parray;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    DATE* pdate;
    BSTR* pbstrVal;
    USHORT* puiVal;
    ULONG* pulVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
  };
};

using VARIANTARG = VARIANT;

// BSTR. Allocation failure gives null.
BSTR SysAllocString(const OLECHAR* text);
// `length` characters of `text`, or zeroed ones when `text` is null.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

struct SysStringDeleter {
  void operator()(BSTR text) const noexcept { SysFreeString(text); }
};
using UniqueBSTR = std::unique_ptr<OLECHAR, SysStringDeleter>;

// VARIANT.
void VariantInit(VARIANTARG* variant);
HRESULT VariantClear(VARIANTARG* variant);
// Clears `dest`, then copies `src` deeply (a BSTR and an array are copied;
// a by-reference variant is copied as the same reference).
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// `src` (also through VT_BYREF) converted to `vt` into `dest`, which may be
// `src` itself; `dest` is unchanged on failure.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);

inline constexpr LCID LOCALE_USER_DEFAULT = 0x400;
inline constexpr ULONG NORM_IGNORECASE = 0x1;
inline constexpr HRESULT VARCMP_LT = 0;
inline constexpr HRESULT VARCMP_EQ = 1;
inline constexpr HRESULT VARCMP_GT = 2;
inline constexpr HRESULT VARCMP_NULL = 3;

// VARCMP_LT, VARCMP_EQ or VARCMP_GT; VARCMP_NULL when either side is VT_NULL;
// DISP_E_BADVARTYPE for kinds outside the list above.
HRESULT VarCmp(const VARIANT* left, const VARIANT* right, LCID lcid, ULONG flags);

// SAFEARRAY. Element kinds: VT_VARIANT, VT_BSTR, VT_I2, VT_I4, VT_R4, VT_R8,
// VT_DATE, VT_ERROR, VT_BOOL, VT_UI1, VT_UI2, VT_UI4; elements start zeroed
// (VT_EMPTY variants, null strings). Null for another kind or no memory.
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
HRESULT SafeArrayDestroy(SAFEARRAY* array);
// A deep copy, as VariantCopy copies.
HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy);
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
UINT SafeArrayGetDim(SAFEARRAY* array);
HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* lowerBound);
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* upperBound);

struct SafeArrayDeleter {
  void operator()(SAFEARRAY* array) const noexcept { SafeArrayDestroy(array); }
};
using UniqueSAFEARRAY = std::unique_ptr<SAFEARRAY, SafeArrayDeleter>;

#endif
