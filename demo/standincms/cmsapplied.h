#ifndef STANDINCMS_CMSAPPLIED_H
#define STANDINCMS_CMSAPPLIED_H

// What the configurable servers told the stand-in CMS they applied: each
// non-empty response (arriving by commit) is merged into the server's model
// here. The model keeps the last object version, the disabled state and
// configuration error when a response carries them, and per edge (by SI_ID)
// the edge's version and the actual parameters of its SI_CONFIG_ACTUAL,
// replaced whole by each response that names the edge. A server has a model
// from its registration (Start) on; Start again forgets what it applied.
//
// Each merge answers the model as one line (no token, no URI):
//
//   zep.Rows version 2 disabled false config error 0 container 201 version 2: Rows=300
//   zep.Rows version 3 disabled true config error 1 container 201 version 3: Rows=300 (refused 5000, error 7)

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <zeplibhelper/wireob.h>

namespace StandInCms {

struct AppliedParam {
  std::u16string name;
  std::u16string value;                    // SI_VALUE's text
  std::optional<std::u16string> refused;   // SI_BAD_VALUE's text
  std::optional<int32_t> errorId;          // SI_ERROR_ID
};

struct AppliedEdge {
  bool container = false;  // else a service edge
  std::optional<int32_t> version;
  std::vector<AppliedParam> params;
};

struct AppliedModel {
  std::optional<int32_t> version;
  std::optional<bool> disabled;
  std::optional<int32_t> configError;
  std::map<int32_t, AppliedEdge> edges;
  bool answered = false;  // a response came back since Start
};

class AppliedModels {
 public:
  // The server registered: a new, empty model.
  void Start(const std::u16string& server);
  // Merges the response; the model's line, or nothing when the server has no model.
  std::optional<std::string> Merge(const std::u16string& server, const Zeplibhelper400::CWireObject& response);
  // Whether a response came back since the server's registration.
  bool Answered(const std::u16string& server);

 private:
  std::mutex mutex_;
  std::map<std::u16string, AppliedModel> models_;
};

}  // namespace StandInCms

#endif
