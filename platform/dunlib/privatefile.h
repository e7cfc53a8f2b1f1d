#ifndef DUNLIB_PRIVATEFILE_H
#define DUNLIB_PRIVATEFILE_H

// ReadPrivateFile: the whole text of a secret file (a password, a key) that
// only its owner can read. The file is opened without following a link and
// without blocking on a FIFO; it must be a regular file of the user the
// process runs as, which neither its group nor others may read, of at most
// maxBytes. Answers the text, or nothing with `error` saying why (the path
// and the reason, never any of the contents).
//
//   std::string why;
//   std::optional<std::string> key = Dunlib400::ReadPrivateFile(path, 4096, why);

#include <cstddef>
#include <optional>
#include <string>

namespace Dunlib400 {

std::optional<std::string> ReadPrivateFile(const std::string& path, std::size_t maxBytes, std::string& error);

}  // namespace Dunlib400

#endif
