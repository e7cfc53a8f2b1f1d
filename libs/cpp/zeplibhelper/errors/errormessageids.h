/*
 * Turns the ZEP_MESSAGE_ID entries of errormessageids.def into compile-time constants, so code can
 * use message ids by name.
 */
#ifndef ZEPLIBHELPER_ERRORMESSAGEIDS_H
#define ZEPLIBHELPER_ERRORMESSAGEIDS_H

#include <cstdint>

namespace Zeplibhelper400::detail {

struct ErrorMessageIds {
#define ZEP_MESSAGE_ID(name, id) static constexpr uint32_t name = id;
#include "errormessageids.def"
#undef ZEP_MESSAGE_ID
};

}  // namespace Zeplibhelper400::detail

#endif
