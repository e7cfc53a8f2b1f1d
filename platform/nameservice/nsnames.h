#ifndef NAMESERVICE_NSNAMES_H
#define NAMESERVICE_NSNAMES_H

// Private: between the library's UTF-16 keys and CosNaming's names, whose
// ids and kinds travel as UTF-8 bytes.

#include <string>
#include <string_view>

#include <cosnaming/nskey.h>
#include <dunlib/swcharstring.h>
#include <omniORB4/CORBA.h>

namespace Zepnameservice {

// A key's id or kind up to its terminator, never past the field.
std::u16string_view KeyId(const ID_Kind_Struct& key);
std::u16string_view KeyKind(const ID_Kind_Struct& key);

// The one-component name {id, kind}, taken as it stands. Failure 35 when the
// id is empty or a text has no UTF-8 form.
CosNaming::Name OneComponent(std::u16string_view id, std::u16string_view kind);

// A component's id and kind as a key holds them: cut to fit its fields
// (terminator included). False when a text is not UTF-8. The texts are
// emptied first, so that they can be used again from one component to the next.
bool ComponentTexts(const CosNaming::NameComponent& component, std::u16string& id, std::u16string& kind);

// "id" or "id.kind" for failure texts.
Dunlib400::SWCharString Describe(const ID_Kind_Struct& key);

}  // namespace Zepnameservice

#endif
