/*
 * Builds the InfoStore query strings by plain concatenation, without running them. Names and kinds
 * pass through QuotedLiteral, while property lists and id lists go in unchanged.
 */
#include "directoryquerytext.h"

#include <dunlib/stringconv.h>
#include <zepframework/rawcmsdirectory.h>

namespace Zeplibhelper400::detail {

using Dunlib400::SWCharString;

SWCharString QuotedLiteral(const SWCharString& value) {
  SWCharString literal(u"'");
  for (char16_t c : value.view()) {
    literal += c;
    // The value O'Neil becomes 'O''Neil', so an inner quote cannot end the literal early.
    if (c == u'\'') literal += c;
  }
  literal += u'\'';
  return literal;
}

SWCharString ServerQueryText(const SWCharString& propertyList, bool centralServerQuery, const SWCharString& kind,
                             const SWCharString& name, bool like) {
  SWCharString query(u"SELECT ");
  query += propertyList;
  if (centralServerQuery) query += u", SI_CLUSTER_NAME";
  query += u" FROM KX_SYSTEMOBJS WHERE ";
  // The cluster object is joined by OR outside the server conditions, so its row comes back even
  // when the kind or name matches no server.
  if (centralServerQuery) {
    query += u"(SI_ID=";
    query += Dunlib400::SWCharStringConv::ToString(RawCMSDirectory::CLUSTER_INFO_OBJID);
    query += u") OR ";
  }
  query += u"(SI_PARENTID=16";
  if (!kind.isEmpty()) {
    query += u" AND SI_SERVER_KIND = ";
    query += QuotedLiteral(kind);
  }
  if (!name.isEmpty()) {
    query += like ? u" AND SI_NAME like " : u" AND SI_NAME = ";
    query += QuotedLiteral(name);
  }
  query += u")";
  query += u" ORDER BY SI_NAME ASC";
  return query;
}

SWCharString GroupQueryText(const SWCharString& idList) {
  // The list is not quoted or checked: it needs at least one number and no trailing comma.
  return SWCharString(u"SELECT SI_GROUP_MEMBERS, SI_SUBGROUPS FROM KX_SYSTEMOBJECTS WHERE SI_OBTYPE = 17 AND SI_ID in (") +
         idList + u")";
}

SWCharString ServiceQueryText(const SWCharString& propertyList) {
  return SWCharString(u"SELECT ") + propertyList + u" FROM KX_SYSTEMOBJS WHERE SI_PARENTID = 52" +
         u" ORDER BY SI_NAME ASC";
}

}  // namespace Zeplibhelper400::detail
