/*
 * Puts the text together piece by piece; the part in brackets appears only if the spec has a CMS.
 */
#include "askedserver.h"

namespace Zeplibhelper400::detail {

Dunlib400::SWCharString AskedServer(const ServerSpec& spec) {
  if (!spec.getName().isEmpty()) return spec.getName();
  Dunlib400::SWCharString asked(u"of kind \"");
  asked += spec.getKind().view();
  asked += u'"';
  if (!spec.getCMS().isEmpty()) {
    asked += u" (CMS ";
    asked += spec.getCMS().view();
    asked += u')';
  }
  return asked;
}

}  // namespace Zeplibhelper400::detail
