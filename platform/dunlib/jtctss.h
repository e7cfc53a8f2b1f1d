#ifndef DUNLIB_JTCTSS_H
#define DUNLIB_JTCTSS_H

// JTCTSS: thread-specific storage of the thread library. allocate() makes a
// key whose value is null in every thread until that thread sets it; get and
// set read and write the calling thread's value; release() frees the key (the
// values are not deleted). allocate throws std::system_error when the system
// has no key left.
//
//   JTCThreadKey key = JTCTSS::allocate();
//   JTCTSS::set(key, &flag);
//   ... JTCTSS::get(key) == &flag on this thread, null on the others
//   JTCTSS::release(key);

#include <cstdint>

namespace Dunlib400 {

using JTCThreadKey = uint32_t;

class JTCTSS {
 public:
  static JTCThreadKey allocate();
  static void release(JTCThreadKey key);
  static void* get(JTCThreadKey key);
  static void set(JTCThreadKey key, void* value);
};

}  // namespace Dunlib400

#endif
