#ifndef COSNAMING_NSKEY_H
#define COSNAMING_NSKEY_H

// The keys of the name-service client library (platform/nameservice).
//
// ID_Kind_Struct: one name, a zero-terminated id and kind.
//   - A context key {id, ""} names a naming context directly under the root
//     (made on the first bind); the empty id is the root itself.
//   - A factory key {id, kind} is one name component taken as it stands:
//     "." and "/" in it are plain characters.
// nskey fills a key. A text too long for its field is cut to fit with its
// terminator, after the assertion report
// "idlen < MAX_NCKEY_ID_LENGTH && kindlen < MAX_NCKEY_KIND_LENGTH".
//
// Naming_Context_Info: one item of NS_FindNSItems, owned by the library until
// NS_Release: the binding's key, a value not used, its binding type
// (BINDING_OBJECT or BINDING_CONTEXT) and its object.
//
//   ID_Kind_Struct context, factory;
//   nskey(context, u"cms", u"");
//   nskey(factory, u"demo.SampleServer", u"APSClassFactory");

#include <cstdint>

#include <omniORB4/CORBA.h>

constexpr uint32_t MAX_NCKEY_ID_LENGTH = 1024;
constexpr uint32_t MAX_NCKEY_KIND_LENGTH = 256;

struct ID_Kind_Struct {
  char16_t id[MAX_NCKEY_ID_LENGTH];
  char16_t kind[MAX_NCKEY_KIND_LENGTH];
};

constexpr int32_t BINDING_OBJECT = 0;
constexpr int32_t BINDING_CONTEXT = 1;

struct Naming_Context_Info {
  ID_Kind_Struct key;
  int32_t value;
  int32_t bindingType;
  CORBA::Object_ptr object;
};

// Null texts count as empty.
void nskey(ID_Kind_Struct& key, const char16_t* id, const char16_t* kind);

#endif
