#ifndef ZEPIDL_CORBANAMES_H
#define ZEPIDL_CORBANAMES_H

// The ORB's own names as the library spells them (CORBA_Any, CORBA_UNKNOWN,
// CORBA_tk_long, ...), over omniORB's standard mapping, and the ORB's holder
// templates for generated types. The generated <module>names.h headers add
// the names of each IDL module.
//
//   OBObjVar<ZEP_ZEPi_InfoStoreEx3> store = ZEP_ZEPi_InfoStoreEx3::_narrow(obj);
//   OBSeqVar<ZEP_SeqProperty> bag = new ZEP_SeqProperty;

#include <omniORB4/CORBA.h>

typedef CORBA::Any CORBA_Any;
typedef CORBA::Any_var CORBA_Any_var;
typedef CORBA::Object CORBA_Object;
typedef CORBA::Object_ptr CORBA_Object_ptr;
typedef CORBA::Object_var CORBA_Object_var;
typedef CORBA::ORB CORBA_ORB;
typedef CORBA::ORB_ptr CORBA_ORB_ptr;
typedef CORBA::ORB_var CORBA_ORB_var;
typedef CORBA::BOA CORBA_BOA;
typedef CORBA::BOA_ptr CORBA_BOA_ptr;
typedef CORBA::BOA_var CORBA_BOA_var;
typedef CORBA::TypeCode CORBA_TypeCode;
typedef CORBA::TypeCode_ptr CORBA_TypeCode_ptr;
typedef CORBA::TypeCode_var CORBA_TypeCode_var;
typedef CORBA::String_var CORBA_String_var;
typedef CORBA::WString_var CORBA_WString_var;

typedef CORBA::Exception CORBA_Exception;
typedef CORBA::SystemException CORBA_SystemException;
typedef CORBA::UserException CORBA_UserException;
#define ZEPIDL_SYSTEM_EXCEPTION_NAME(name) typedef CORBA::name CORBA_##name;
OMNIORB_FOR_EACH_SYS_EXCEPTION(ZEPIDL_SYSTEM_EXCEPTION_NAME)
#undef ZEPIDL_SYSTEM_EXCEPTION_NAME

typedef CORBA::TCKind CORBA_TCKind;
#define ZEPIDL_TCKIND_NAME(kind) constexpr CORBA::TCKind CORBA_##kind = CORBA::kind;
ZEPIDL_TCKIND_NAME(tk_null)
ZEPIDL_TCKIND_NAME(tk_void)
ZEPIDL_TCKIND_NAME(tk_short)
ZEPIDL_TCKIND_NAME(tk_long)
ZEPIDL_TCKIND_NAME(tk_ushort)
ZEPIDL_TCKIND_NAME(tk_ulong)
ZEPIDL_TCKIND_NAME(tk_float)
ZEPIDL_TCKIND_NAME(tk_double)
ZEPIDL_TCKIND_NAME(tk_boolean)
ZEPIDL_TCKIND_NAME(tk_char)
ZEPIDL_TCKIND_NAME(tk_octet)
ZEPIDL_TCKIND_NAME(tk_any)
ZEPIDL_TCKIND_NAME(tk_TypeCode)
ZEPIDL_TCKIND_NAME(tk_Principal)
ZEPIDL_TCKIND_NAME(tk_objref)
ZEPIDL_TCKIND_NAME(tk_struct)
ZEPIDL_TCKIND_NAME(tk_union)
ZEPIDL_TCKIND_NAME(tk_enum)
ZEPIDL_TCKIND_NAME(tk_string)
ZEPIDL_TCKIND_NAME(tk_sequence)
ZEPIDL_TCKIND_NAME(tk_array)
ZEPIDL_TCKIND_NAME(tk_alias)
ZEPIDL_TCKIND_NAME(tk_except)
ZEPIDL_TCKIND_NAME(tk_longlong)
ZEPIDL_TCKIND_NAME(tk_ulonglong)
ZEPIDL_TCKIND_NAME(tk_longdouble)
ZEPIDL_TCKIND_NAME(tk_wchar)
ZEPIDL_TCKIND_NAME(tk_wstring)
#undef ZEPIDL_TCKIND_NAME

inline char* CORBA_string_dup(const char* text) { return CORBA::string_dup(text); }
inline void CORBA_string_free(char* text) { CORBA::string_free(text); }
inline CORBA::WChar* CORBA_wstring_dup(const CORBA::WChar* text) { return CORBA::wstring_dup(text); }
inline void CORBA_wstring_free(CORBA::WChar* text) { CORBA::wstring_free(text); }
inline bool CORBA_is_nil(CORBA::Object_ptr object) { return CORBA::is_nil(object); }

// Holders of a generated reference or sequence type.
template <class T>
using OBObjVar = typename T::_var_type;
template <class T>
using OBSeqVar = typename T::_var_type;

// Null-safe reference counting of a reference of any interface type.
template <class T>
T* OBDuplicate(T* object) {
  return T::_duplicate(object);
}
template <class T>
void OBRelease(T* object) {
  CORBA::release(object);
}

#endif
