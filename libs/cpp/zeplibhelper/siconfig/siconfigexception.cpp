// The configuration classes' exception family.

#include <zeplibhelper/siconfigexception.h>

namespace Zeplibhelper400 {

SICException::~SICException() = default;

}  // namespace Zeplibhelper400
