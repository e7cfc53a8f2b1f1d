#ifndef ZEPTEST_BARETAG_H
#define ZEPTEST_BARETAG_H

// A union or enum as a peer with a newer IDL sends one whose discriminator or
// value has no case here: read from the bare tag (a union gets no member).
//
//   auto chunk = ZepTest::FromBareTag<ZEP_ZEPs_Batch::BatchOutChunk>(14);
//   auto severity = ZepTest::FromBareTag<ZEP_severity>(7);

#include <omniORB4/CORBA.h>

namespace ZepTest {

template <class T>
T FromBareTag(CORBA::ULong tag) {
  cdrMemoryStream stream;
  tag >>= stream;
  T value;
  value <<= stream;
  return value;
}

}  // namespace ZepTest

#endif
