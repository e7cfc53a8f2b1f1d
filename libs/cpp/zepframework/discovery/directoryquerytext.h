#ifndef ZEPFRAMEWORK_DIRECTORYQUERYTEXT_H
#define ZEPFRAMEWORK_DIRECTORYQUERYTEXT_H

// The query texts the directories send to a central server's InfoStore.
// Names and kinds enter only as quoted literals of the query language.
//
//   ServerQueryText(u"SI_SERVER_NAME", false, u"pjs", u"srv1", false)
//   // SELECT SI_SERVER_NAME FROM KX_SYSTEMOBJS WHERE (SI_PARENTID=16 AND
//   //   SI_SERVER_KIND = 'pjs' AND SI_NAME = 'srv1') ORDER BY SI_NAME ASC

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

// value between single quotes, every inner single quote doubled.
Dunlib400::SWCharString QuotedLiteral(const Dunlib400::SWCharString& value);

// The servers of a kind (all when empty) and name (all when empty; a like
// pattern when like). A central-server query also selects SI_CLUSTER_NAME and
// the cluster object.
Dunlib400::SWCharString ServerQueryText(const Dunlib400::SWCharString& propertyList, bool centralServerQuery,
                                        const Dunlib400::SWCharString& kind, const Dunlib400::SWCharString& name,
                                        bool like);
// The member lists of the groups of idList ("7,8").
Dunlib400::SWCharString GroupQueryText(const Dunlib400::SWCharString& idList);
// The service objects.
Dunlib400::SWCharString ServiceQueryText(const Dunlib400::SWCharString& propertyList);

}  // namespace Zeplibhelper400::detail

#endif
