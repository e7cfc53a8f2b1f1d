/*
 * Serves two failures with one exception type: the default constructor marks use before
 * initialization, and the other one wraps a file system error. The flag set at construction
 * decides whether toString() and what() give the fixed text or the base class's own.
 */
#include <zeplibhelper/temporaryfilesexception.h>

namespace Zeplibhelper400 {

using Dunlib400::SFileSysException;
using Dunlib400::SWCharString;

namespace {

// The same text in two encodings, because what() returns narrow characters and toString() wide
// ones; a change to one belongs in the other.
constexpr char kNotInitialized[] = "TemporaryFiles has not been initialized";
constexpr char16_t kNotInitializedWide[] = u"TemporaryFiles has not been initialized";

}  // namespace

TemporaryFilesException::TemporaryFilesException()
    : SFileSysException(0, u"TemporaryFiles::GetInstance", SWCharString()), notInitialized_(true) {}

TemporaryFilesException::TemporaryFilesException(const SFileSysException& cause)
    : SFileSysException(cause), notInitialized_(false) {}

SWCharString TemporaryFilesException::toString() const {
  return notInitialized_ ? SWCharString(kNotInitializedWide) : SFileSysException::toString();
}

const char* TemporaryFilesException::what() const noexcept {
  return notInitialized_ ? kNotInitialized : SFileSysException::what();
}

}  // namespace Zeplibhelper400
