/*
 * Checks how VerifyAPSConnection decides whether a name stands for one of the known servers. Names
 * starting with "@" are compared with the connected name, others with the map's keys and, for a
 * possible match, with the address inside that key's IOR. Verify supplies the string conversions,
 * and SLogCapture counts the traces of skipped entries.
 */
#include <dunlib/logcapture.h>
#include <gtest/gtest.h>
#include <zeplibhelper/parseior.h>

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

// A reference written by omniORB with the one address 127.0.0.1:42043.
constexpr char kLoopbackIOR[] =
    "IOR:010000001300000049444c3a546573742f5468696e673a312e300000010000000000000060000000010102000a0000003132372e30"
    "2e302e31003ba40e000000fe9c11316b00002976000000000000000200000000000000080000000100000000545441010000001c000000"
    "01000000010001000100000001000105090101000100000009010100";

using Servers = SIMap<SWCharStringCI, SAnsiString>;

bool Verify(const char16_t* name, const Servers& servers, const char16_t* connected = u"") {
  return VerifyAPSConnection(SWCharString(name), SWCharString(connected), servers);
}

}  // namespace

TEST(VerifyAPSConnection, ClusterNamesAreComparedWithTheConnectedName) {
  const Servers servers{{SWCharString(u"@prod"), SAnsiString(kLoopbackIOR)}};
  EXPECT_TRUE(Verify(u"@Prod", servers, u"@PROD"));
  // The map holds "@prod", yet the answer is false: for a cluster name the connected name decides,
  // not the map.
  EXPECT_FALSE(Verify(u"@prod", servers, u"@test"));
}

TEST(VerifyAPSConnection, MatchesServerNamesAndTheAddressesOfPossibleMatches) {
  // "localhost" may be the short name of the unresolvable key, and the key's IOR is on 127.0.0.1.
  const Servers possible{{SWCharString(u"localhost.zep.invalid"), SAnsiString(kLoopbackIOR)}};
  // The IOR is the same as in possible, but "other" cannot be the long form of "localhost", so the
  // address does not help.
  const Servers unrelated{{SWCharString(u"other.zep.invalid"), SAnsiString(kLoopbackIOR)}};
  const Servers noIOR{{SWCharString(u"localhost.zep.invalid"), SAnsiString()}};
  const Servers byName{{SWCharString(u"CMS.zep.invalid:6400"), SAnsiString()}};

  EXPECT_TRUE(Verify(u"localhost", possible));
  EXPECT_TRUE(Verify(u"localhost:6400", possible));
  EXPECT_FALSE(Verify(u"localhost", unrelated));
  EXPECT_FALSE(Verify(u"localhost", noIOR));
  // The IOR is empty, so this match rests on the name alone, ignoring case and the key's ":6400".
  EXPECT_TRUE(Verify(u"cms.zep.invalid", byName));
}

TEST(VerifyAPSConnection, SkipsReferencesWithoutPrefixAndPassesMarshalOn) {
  SLogCapture capture;
  const Servers notAnIOR{{SWCharString(u"localhost.zep.invalid"), SAnsiString("corbaloc::x/y")},
                         {SWCharString(u"localhost.zep.invalid2"), SAnsiString(kLoopbackIOR)}};
  EXPECT_TRUE(Verify(u"localhost", notAnIOR));
  EXPECT_EQ(capture.Traces().size(), 1u);

  // The "IOR:" prefix is present but "zz" is not hexadecimal, so decoding fails with MARSHAL
  // instead of the entry being skipped.
  const Servers broken{{SWCharString(u"localhost.zep.invalid"), SAnsiString("IOR:01zz")}};
  EXPECT_THROW(Verify(u"localhost", broken), CORBA::MARSHAL);
}
