#ifndef ZEPFRAMEWORK_RAWSOCKETDIRECTORY_H
#define ZEPFRAMEWORK_RAWSOCKETDIRECTORY_H

// RawSocketDirectory: the directory that needs no central server yet. It
// fetches the IOR of the server factory of the spec's kind from the port
// listener at the spec's cms ("host[:port]", port 6400 when none) with
// GetIOR, and answers one row holding SI_SERVER_IOR. A too small buffer is
// doubled up to MAX_BUFFER_LENGTH; a host name not found is tried once more
// as its short name (the part before the first dot).
//
// Failures are ZEPFrameworkException: 3 an invalid port, 2 no IOR (or one
// longer than MAX_IOR_LENGTH characters), 13 out of memory.

#include <cstdint>

#include <zepframework/idirectory.h>

namespace Zeplibhelper400 {

class RawSocketDirectory : public IDirectory {
 public:
  static constexpr uint32_t FIRST_BUFFER_LENGTH = 1024;
  static constexpr uint32_t MAX_BUFFER_LENGTH = 0x20000;
  static constexpr uint32_t MAX_IOR_LENGTH = 5120;

  void find(const Dunlib400::CSmartRefCountPtr<ServerSpec>& spec, const Dunlib400::SWCharString& uri,
            const Dunlib400::SWCharString& propertyList, int like, Rows& out) override;

 protected:
  ~RawSocketDirectory() override = default;
};

}  // namespace Zeplibhelper400

#endif
