#ifndef ZEPLIBHELPER_ANYVARIANT_H
#define ZEPLIBHELPER_ANYVARIANT_H

// Conversion of one value between a CORBA Any and a COM VARIANT, for hosts
// that work with COM values (the holders have conversions of their own).
//
// Any to VARIANT: null and void give VT_EMPTY; short, long, float, double,
// boolean (-1/0), octet and wstring their VARIANT kinds; a sequence<wstring>
// a one-dimensional VT_ARRAY | VT_VARIANT of VT_BSTR from index 1 (an
// element that cannot be allocated is VT_ERROR E_OUTOFMEMORY). long long,
// unsigned long long, long double, wchar and kinds above wstring are passed
// over: true, target unchanged. Every other kind: reported, false, target
// unchanged. The target must be an initialised variant; it is cleared before
// it is set.
//
// VARIANT to Any: VT_I2 and VT_I4 give a CORBA long, VT_R4 a float, VT_R8 a
// double, VT_BSTR a wstring, VT_BOOL a boolean (any non-zero is true), VT_UI1
// an octet, each also by reference; VT_VARIANT | VT_BYREF converts the
// variant it points at (one level). A one-dimensional array of VT_BSTR,
// VT_VARIANT, VT_R4, VT_R8, VT_DATE or VT_BOOL (also by reference) gives a
// sequence<wstring>, element by element as text (numbers as their shortest
// decimal text, booleans "-1"/"0", dates "yyyy-MM-dd HH:mm:ss" as they
// stand). VT_DATE alone, other arrays, an element without a text and every
// other type: reported, false, target unchanged.
//
// No state; any thread.

#include <omniORB4/CORBA.h>

#include <win/oleauto.h>

namespace Zeplibhelper400 {

bool sicCORBA_AnyToVARIANT(const CORBA::Any& value, VARIANT& target);
bool sicVARIANTToCORBA_Any(const VARIANT& value, CORBA::Any& target);

}  // namespace Zeplibhelper400

#endif
