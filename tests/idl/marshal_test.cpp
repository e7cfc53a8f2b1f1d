// Marshalling of values a newer peer may send: an enum value or union
// discriminator outside the IDL's cases is kept as sent, and unions copy and
// assign their active member.

#include <gtest/gtest.h>

#include <type_traits>

#include <zepnames.h>

#include "support/orbfixture.h"

namespace {

template <class T>
T Unmarshal(CORBA::ULong wire) {
  cdrMemoryStream stream;
  wire >>= stream;
  T value;
  value <<= stream;
  return value;
}

CORBA::ULong MarshalledSize(const ZEP_message_union& u) {
  cdrMemoryStream stream;
  u >>= stream;
  return stream.bufSize();
}

ZEP_message_union TextCase(const CORBA::WChar* text) {
  ZEP_message_union u;
  u.msgString(text);
  return u;
}

TEST(ZepEnum, UnknownValueIsKept) {
  static_assert(std::is_same_v<std::underlying_type_t<ZEP_severity>, CORBA::ULong>);
  for (CORBA::ULong wire : {0u, 4u, 7u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(wire);
    EXPECT_EQ(wire, static_cast<CORBA::ULong>(Unmarshal<ZEP_severity>(wire)));
    EXPECT_EQ(wire, static_cast<CORBA::ULong>(Unmarshal<ZEP_message_type>(wire)));
  }
}

TEST(ZepMessageUnion, UnknownDiscriminatorIsKeptAndMarshalsAlone) {
  ZEP_message_union received = Unmarshal<ZEP_message_union>(2);
  EXPECT_EQ(2u, static_cast<CORBA::ULong>(received._d()));
  ZEP_message_union copy(received);
  EXPECT_EQ(2u, static_cast<CORBA::ULong>(copy._d()));
  EXPECT_EQ(4u, MarshalledSize(copy));
  EXPECT_EQ(2u, static_cast<CORBA::ULong>(Unmarshal<ZEP_message_union>(2)._d()));
}

TEST(ZepMessageUnion, AssignmentReplacesTheActiveMember) {
  ZEP_message_id id;
  id.msgId = 12;
  id.num_strings = 1;
  ZEP_message_union target;
  target.msgId(id);

  ZEP_message_union source = TextCase(L"first");
  target = source;
  source.msgString(L"second");
  EXPECT_EQ(mt_string, target._d());
  EXPECT_EQ(std::wstring(L"first"), target.msgString());

  // A case without member releases the text the target held.
  target = Unmarshal<ZEP_message_union>(2);
  EXPECT_EQ(2u, static_cast<CORBA::ULong>(target._d()));
  EXPECT_EQ(4u, MarshalledSize(target));

  target = target;
  EXPECT_EQ(2u, static_cast<CORBA::ULong>(target._d()));
}

}  // namespace
