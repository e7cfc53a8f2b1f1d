/*
 * Joins a CMS name and one property into a URI, after refusing characters that would make the
 * parts ambiguous.
 */
#include "dunlib/siuri.h"

namespace Dunlib400 {
namespace {

bool Holds(const SWCharString& text, std::u16string_view characters) {
  return text.view().find_first_of(characters) != std::u16string_view::npos;
}

}  // namespace

SWCharString SIUri::makeURI() const {
  // The value may hold ";" and may be empty; the property name may not be empty.
  if (Holds(cms_, u";=") || Holds(name_, u";=") || name_.isEmpty() || Holds(value_, u"=")) return SWCharString();
  SWCharString uri(u"yorv:iiop://");
  uri += cms_.view();
  uri += u';';
  uri += name_.view();
  uri += u'=';
  uri += value_.view();
  return uri;
}

}  // namespace Dunlib400
