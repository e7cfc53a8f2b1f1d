/*
 * Maps the thread-specific storage calls onto pthread keys.
 */
#include "dunlib/jtctss.h"

#include <pthread.h>

#include <system_error>

namespace Dunlib400 {

// Keys are cast to JTCThreadKey and back, so a wider pthread_key_t would lose bits.
static_assert(sizeof(pthread_key_t) <= sizeof(JTCThreadKey));

JTCThreadKey JTCTSS::allocate() {
  pthread_key_t key;
  // The null destructor leaves the values to their owners when a thread ends.
  int code = pthread_key_create(&key, nullptr);
  // The pthread call returns its error code instead of setting errno.
  if (code != 0) throw std::system_error(code, std::generic_category(), "pthread_key_create");
  return static_cast<JTCThreadKey>(key);
}

void JTCTSS::release(JTCThreadKey key) { pthread_key_delete(static_cast<pthread_key_t>(key)); }

void* JTCTSS::get(JTCThreadKey key) { return pthread_getspecific(static_cast<pthread_key_t>(key)); }

void JTCTSS::set(JTCThreadKey key, void* value) { pthread_setspecific(static_cast<pthread_key_t>(key), value); }

}  // namespace Dunlib400
