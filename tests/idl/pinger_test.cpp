// The oneway pings over loopback IIOP: they return at once and arrive at the
// server with their arguments.

#include <type_traits>

#include <pingernames.h>

#include "idl/factorypeer.h"

namespace {

using ZepTest::PeerObject;

class PingerExTest : public ZepTest::FactoryPeerTest {};

// One C++ type with ZEP::SeqNames: an Any of session ids is built by its operators.
static_assert(std::is_same_v<SeqSessionIds, ZEP_SeqNames>);

TEST_F(PingerExTest, OnewayPingsArriveWithTheirArguments) {
  PingerEx_var pinger = Reference<PingerEx>(PeerObject::kPinger);
  ASSERT_FALSE(CORBA::is_nil(pinger));

  pinger->Ping(42);
  EXPECT_EQ("Ping 42", NextReport().value_or("(nothing)"));

  SeqSessionIds ids;
  ids.length(2);
  ids[0] = L"session-1";
  ids[1] = L"session-2";
  pinger->PingEx(ids);
  EXPECT_EQ("PingEx 2 session-1 session-2", NextReport().value_or("(nothing)"));

  pinger->PingEx(SeqSessionIds());
  EXPECT_EQ("PingEx 0", NextReport().value_or("(nothing)"));
}

}  // namespace
