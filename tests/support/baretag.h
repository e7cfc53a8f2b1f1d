#ifndef ZEPTEST_BARETAG_H
#define ZEPTEST_BARETAG_H

// A union as a peer with a newer IDL sends one whose discriminator has no
// case here: read from the bare discriminator, without a member.
//
//   auto chunk = ZepTest::FromBareTag<ZEP_ZEPs_Batch::BatchOutChunk>(14);

#include <omniORB4/CORBA.h>

namespace ZepTest {

template <class Union>
Union FromBareTag(CORBA::ULong discriminator) {
  cdrMemoryStream stream;
  discriminator >>= stream;
  Union value;
  value <<= stream;
  return value;
}

}  // namespace ZepTest

#endif
