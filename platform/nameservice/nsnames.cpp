/*
 * Converts between fixed-size UTF-16 key fields and CosNaming components, and builds failure
 * texts. Going out, Field finds the end of a key's text and OneComponent encodes it; coming in,
 * ComponentTexts decodes and cuts through FieldText. The views from KeyId and KeyKind point into
 * the key, which must outlive them.
 */
#include "nsnames.h"

#include <string>

#include <dunlib/unicode.h>

#include "nsfailure.h"

namespace Zepnameservice {
namespace {

std::u16string_view Field(const char16_t* field, size_t capacity) {
  size_t length = 0;
  while (length < capacity && field[length] != 0) ++length;
  return std::u16string_view(field, length);
}

bool Utf8(std::u16string_view text, std::string& narrow) {
  return Dunlib400::SWCharString(text).copyTo(narrow);
}

bool FieldText(const char* narrow, size_t capacity, std::u16string& wide) {
  wide.clear();
  if (!Dunlib400::Utf8ToUtf16(narrow ? narrow : "", wide)) return false;
  // One unit is kept for the terminator: at capacity 8, a text of 10 units is cut to 7.
  if (wide.size() >= capacity) wide.resize(capacity - 1);
  return true;
}

}  // namespace

Dunlib400::SWCharString WideText(const char* text) {
  Dunlib400::SWCharString wide;
  // A placeholder instead of an error, so that the failure being described can still be reported.
  if (!wide.copyFrom(text ? text : "")) wide = u"(not UTF-8)";
  return wide;
}

Dunlib400::SWCharString Join(std::initializer_list<std::u16string_view> parts) {
  Dunlib400::SWCharString text;
  for (std::u16string_view part : parts) text += part;
  return text;
}

std::u16string_view KeyId(const ID_Kind_Struct& key) { return Field(key.id, MAX_NCKEY_ID_LENGTH); }
std::u16string_view KeyKind(const ID_Kind_Struct& key) { return Field(key.kind, MAX_NCKEY_KIND_LENGTH); }

CosNaming::Name OneComponent(std::u16string_view id, std::u16string_view kind) {
  std::string narrowId, narrowKind;
  if (id.empty()) throw Failure(NS_ERR_INVALID_NAME, u"a name needs an id");
  if (!Utf8(id, narrowId) || !Utf8(kind, narrowKind))
    throw Failure(NS_ERR_INVALID_NAME, u"a name holds text that is not Unicode");
  CosNaming::Name name;
  name.length(1);
  // The member takes over the duplicated string and frees it later; narrowId itself ends with this
  // function.
  name[0].id = CORBA::string_dup(narrowId.c_str());
  name[0].kind = CORBA::string_dup(narrowKind.c_str());
  return name;
}

bool ComponentTexts(const CosNaming::NameComponent& component, std::u16string& id, std::u16string& kind) {
  // If the id does not decode, kind keeps its earlier text, so use both only after true.
  return FieldText(component.id.in(), MAX_NCKEY_ID_LENGTH, id) &&
         FieldText(component.kind.in(), MAX_NCKEY_KIND_LENGTH, kind);
}

Dunlib400::SWCharString Describe(const ID_Kind_Struct& key) {
  Dunlib400::SWCharString text(KeyId(key));
  if (!KeyKind(key).empty()) {
    text += u'.';
    text += KeyKind(key);
  }
  return text;
}

}  // namespace Zepnameservice
