#ifndef ZEPLIBHELPER_TEMPORARYFILESEXCEPTION_H
#define ZEPLIBHELPER_TEMPORARYFILESEXCEPTION_H

// TemporaryFilesException: a failure of TemporaryFiles. Either the object was
// asked for before TemporaryFiles::Initialize (toString is "TemporaryFiles has
// not been initialized"), or it wraps a file-system failure (a unique name
// could not be made, or a name given to Initialize or GetUniqueFileName would
// leave the temporary tree), and toString is that failure's.
// Only TemporaryFiles throws it; callers catch and copy it.

#include <dunlib/sfilesys.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class TemporaryFiles;

class TemporaryFilesException : public Dunlib400::SFileSysException {
 public:
  TemporaryFilesException(const TemporaryFilesException&) = default;
  TemporaryFilesException& operator=(const TemporaryFilesException&) = default;
  ~TemporaryFilesException() override = default;

  Dunlib400::SWCharString toString() const override;
  const char* what() const noexcept override;

 protected:
  friend class TemporaryFiles;
  // The not-initialised case.
  TemporaryFilesException();
  // Wraps a file-system failure.
  explicit TemporaryFilesException(const Dunlib400::SFileSysException& cause);

 private:
  bool notInitialized_;
};

}  // namespace Zeplibhelper400

#endif
