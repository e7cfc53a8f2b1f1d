#ifndef ZEPFRAMEWORK_ASKEDSERVER_H
#define ZEPFRAMEWORK_ASKEDSERVER_H

// The server a lookup asked for, as the parameter of its failure: the spec's
// server name, or, for a spec that names none, its kind and its CMS:
//   demo.SampleServer
//   of kind "nosuchkind" (CMS 127.0.0.1:6400)

#include <dunlib/swcharstring.h>
#include <zepframework/serverspec.h>

namespace Zeplibhelper400::detail {

Dunlib400::SWCharString AskedServer(const ServerSpec& spec);

}  // namespace Zeplibhelper400::detail

#endif
