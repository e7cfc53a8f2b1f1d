#ifndef DUNLIB_LOGRECORDS_H
#define DUNLIB_LOGRECORDS_H

// The records the logger writes, as a capture (logcapture.h) keeps them.

#include <cstdint>
#include <string>

#include "dunlib/containers.h"
#include "dunlib/swcharstring.h"

namespace Dunlib400 {

struct STraceRecord {
  int32_t level = 0;
  std::string file;
  int32_t line = 0;
  SWCharString text;
};

struct SAssertRecord {
  std::string file;
  int32_t line = 0;
  SWCharString expression;
  SWCharString message;
};

struct SEventRecord {
  int32_t level = 0;
  int32_t category = 0;
  uint32_t messageId = 0;
  SIArray<SWCharString> params;
  SWCharString text;  // the message in the default locale with the parameters filled in
};

// One call of ShouldTrace_slowpath.
struct STraceQuery {
  int32_t level = 0;
  std::string file;
  int32_t line = 0;
};

}  // namespace Dunlib400

#endif
