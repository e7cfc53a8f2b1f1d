#ifndef STANDINCMS_CMSQUERY_H
#define STANDINCMS_CMSQUERY_H

// The query texts the stand-in CMS understands: exactly the three forms that
// the library's directories build, and no other text.
//
//   servers:  SELECT <list>[, SI_CLUSTER_NAME] FROM KX_SYSTEMOBJS WHERE [(SI_ID=4) OR ](SI_PARENTID=16
//             [ AND SI_SERVER_KIND = '<kind>'][ AND SI_NAME like '<pattern>'| AND SI_NAME = '<name>'])
//             ORDER BY SI_NAME ASC
//   groups:   SELECT <list> FROM KX_SYSTEMOBJECTS WHERE SI_OBTYPE = 17 AND SI_ID in (<id>,<id>...)
//   services: SELECT <list> FROM KX_SYSTEMOBJS WHERE SI_PARENTID = 52 ORDER BY SI_NAME ASC
//
// A list holds names of the property-name table (compared without case, as
// the table does), separated by commas and spaces. A literal stands between
// single quotes, an inner quote doubled. The keywords and the spacing are
// matched exactly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace StandInCms {

struct Query {
  enum class Form { Servers, Groups, Services };
  Form form = Form::Servers;
  std::vector<int32_t> properties;  // property ids, in the order of the list
  bool clusterRow = false;          // "(SI_ID=4) OR "
  std::optional<std::u16string> kind;
  std::optional<std::u16string> name;
  bool like = false;                // the name is a pattern: "%" stands for any run
  std::vector<int32_t> groupIds;
};

// The query of a text; nothing when the text is not one of the three forms
// or names a property that is not in the table.
std::optional<Query> ParseQuery(std::u16string_view text);

// Comparison without letter case (ASCII and Latin letters through towlower).
bool SameText(std::u16string_view a, std::u16string_view b);
// "%" in pattern matches any run of characters; without letter case.
bool MatchesLike(std::u16string_view text, std::u16string_view pattern);
bool LessText(std::u16string_view a, std::u16string_view b);

}  // namespace StandInCms

#endif
