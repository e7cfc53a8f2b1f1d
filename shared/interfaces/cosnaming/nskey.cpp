/*
 * Fills a fixed-size key from an id and a kind, measuring both first so that an overlong text is
 * reported before it is cut.
 */
#include "cosnaming/nskey.h"

#include <string_view>

#include <dunlib/logger.h>
#include <dunlib/stringhelper.h>

void nskey(ID_Kind_Struct& key, const char16_t* id, const char16_t* kind) {
  const size_t idlen = std::u16string_view(id ? id : u"").size();
  const size_t kindlen = std::u16string_view(kind ? kind : u"").size();
  // Strictly less leaves room for the terminator: an id of 1023 characters fits, one of 1024 is
  // reported.
  if (!(idlen < MAX_NCKEY_ID_LENGTH && kindlen < MAX_NCKEY_KIND_LENGTH))
    Dunlib400::SAssert(__FILE__, __LINE__, "idlen < MAX_NCKEY_ID_LENGTH && kindlen < MAX_NCKEY_KIND_LENGTH");
  Dunlib400::CopyStringN(key.id, id, MAX_NCKEY_ID_LENGTH);
  Dunlib400::CopyStringN(key.kind, kind, MAX_NCKEY_KIND_LENGTH);
}
