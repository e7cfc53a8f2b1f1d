/*
 * Feeds ParseIOR stringified references from three sources: constants recorded from omniORB,
 * encodings built by CdrWriter for layouts the ORB does not produce, and a reference written by a
 * live ORB. Parse collects the addresses into a new list and ExpectAddresses compares host, port,
 * family and order. The rejection tests tell a missing prefix from a broken encoding by the
 * exception type, and check that a failed parse adds nothing to the caller's list.
 */
#include <gtest/gtest.h>
#include <omniORB4/CORBA.h>
#include <zeplibhelper/parseior.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace Dunlib400;
using namespace Zeplibhelper400;

namespace {

// Stringified references made by omniORB 4.2.5 (RootPOA::create_reference)
// with the endpoints named in each comment.
// giop:tcp:127.0.0.1:42043
constexpr char kPlain[] =
    "IOR:010000001300000049444c3a546573742f5468696e673a312e300000010000000000000060000000010102000a0000003132372e30"
    "2e302e31003ba40e000000fe9c11316b00002976000000000000000200000000000000080000000100000000545441010000001c000000"
    "01000000010001000100000001000105090101000100000009010100";
// giop:tcp:127.0.0.1:57451 and giop:tcp:[::1]:37595
constexpr char kMultiAddress[] =
    "IOR:010000001300000049444c3a546573742f5468696e673a312e300000010000000000000076000000010102000a0000003132372e30"
    "2e302e31006be00e000000fe9c11316b00002978000000000000000300000000000000080000000100000000545441010000001c000000"
    "01000000010001000100000001000105090101000100000009010100030000000e00000001000000040000003a3a3100db92";
// giop:ssl:127.0.0.1:35951 only (profile port 0)
constexpr char kSSL[] =
    "IOR:010000001300000049444c3a546573742f5468696e673a312e300000010000000000000070000000010102000a0000003132372e30"
    "2e302e310000000e000000fe9c11316b0000297b000000000000000300000000000000080000000100000000545441010000001c000000"
    "0100000001000100010000000100010509010100010000000901010014000000080000000100660066006f8c";
// giop:tcp:127.0.0.1:45773, giop:ssl:127.0.0.1:46467 and giop:ssl:[::1]:53703
constexpr char kMixed[] =
    "IOR:010000001300000049444c3a546573742f5468696e673a312e3000000100000000000000d0000000010102000a0000003132372e30"
    "2e302e3100cdb20e000000fe9c11316b0000297d000000000000000400000000000000080000000100000000545441010000001c000000"
    "01000000010001000100000001000105090101000100000009010100140000000800000001006600660083b5210000005800000001000"
    "000010000006600000024000000260000000100660066000000020000000a0000003132372e302e302e310083b5040000003a3a3100c7"
    "d1000000000000000000000000000000000000000000000000000000000000";

struct Expected {
  std::string host;
  int32_t port;
  int32_t family;
};

constexpr int32_t kV4 = CSISocket::FAMILY_IPV4;
constexpr int32_t kV6 = CSISocket::FAMILY_IPV6;

void ExpectAddresses(const std::list<CSISocket::Address>& got, const std::vector<Expected>& expected) {
  // A fatal failure leaves this helper at once, which keeps the iterator below from running past a
  // shorter list.
  ASSERT_EQ(got.size(), expected.size());
  auto it = got.begin();
  for (const Expected& e : expected) {
    EXPECT_EQ(it->host.str(), e.host);
    EXPECT_EQ(it->port, e.port);
    EXPECT_EQ(it->family, e.family);
    ++it;
  }
}

// Exceptions from ParseIOR pass through, which the EXPECT_THROW on the prefix relies on.
std::list<CSISocket::Address> Parse(const std::string& text) {
  std::list<CSISocket::Address> addresses;
  ParseIOR(text.c_str(), addresses);
  return addresses;
}

// A CDR encapsulation written by hand, for cases omniORB does not produce.
class CdrWriter {
 public:
  // The first octet states the byte order, 1 for little endian, and counts towards the alignment
  // of what follows.
  explicit CdrWriter(bool littleEndian) : little_(littleEndian) { bytes_.push_back(littleEndian ? 1 : 0); }
  CdrWriter& Octet(uint8_t v) { bytes_.push_back(v); return *this; }
  CdrWriter& UShort(uint16_t v) { return Number(v, 2); }
  CdrWriter& ULong(uint32_t v) { return Number(v, 4); }
  CdrWriter& String(const std::string& s) {
    // The length includes the terminating zero: "IDL:X:1.0" has 9 characters and is written with
    // length 10.
    ULong(static_cast<uint32_t>(s.size() + 1));
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return Octet(0);
  }
  // Copies the inner bytes as they are at this moment, with their own byte order octet, so the
  // inner writer must be complete before the call. Its alignment counts from its own start, not
  // from the outer one.
  CdrWriter& Encapsulation(const CdrWriter& inner) {
    ULong(static_cast<uint32_t>(inner.bytes_.size()));
    bytes_.insert(bytes_.end(), inner.bytes_.begin(), inner.bytes_.end());
    return *this;
  }
  std::string Stringified() const {
    std::string text = "IOR:";
    char hex[3];
    for (uint8_t b : bytes_) {
      std::snprintf(hex, sizeof hex, "%02x", b);
      text += hex;
    }
    return text;
  }

 private:
  // Pads with zeros to a multiple of the number's size, then writes the bytes in the chosen order.
  // After the byte order octet a ULong gets three padding bytes; 7000 (0x1B58) as a UShort is 58
  // 1B in little endian and 1B 58 in big endian.
  CdrWriter& Number(uint32_t v, size_t size) {
    while (bytes_.size() % size) bytes_.push_back(0);
    for (size_t i = 0; i < size; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * (little_ ? i : size - 1 - i))));
    return *this;
  }
  bool little_;
  std::vector<uint8_t> bytes_;
};

}  // namespace

TEST(ParseIOR, ListsTheAddressesOfOmniORBReferences) {
  // The SSL-only reference has port 0 in its profile, so that address is not listed and the only
  // entry comes from the component. In the mixed one the profile's plain address comes before the
  // two SSL addresses.
  struct Case {
    const char* what;
    const char* ior;
    std::vector<Expected> addresses;
  } cases[] = {
      {"plain", kPlain, {{"127.0.0.1", 42043, kV4}}},
      {"multi-address", kMultiAddress, {{"127.0.0.1", 57451, kV4}, {"::1", 37595, kV6}}},
      {"SSL only", kSSL, {{"127.0.0.1", 35951, kV4}}},
      {"plain and two SSL", kMixed, {{"127.0.0.1", 45773, kV4}, {"127.0.0.1", 46467, kV4}, {"::1", 53703, kV6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectAddresses(Parse(c.ior), c.addresses);
  }
}

TEST(ParseIOR, ReadsBothByteOrdersFamilyCodesAndSkipsOtherProfiles) {
  for (bool little : {true, false}) {
    SCOPED_TRACE(little ? "little endian" : "big endian");
    CdrWriter alternate(little);
    // The number after the port is the family code: 2 is expected as IPv4.
    alternate.String("alt.example.com").UShort(7000).UShort(2);
    CdrWriter modern(little);
    // Version 1.2 with host, port and a one-octet object key, then one component.
    modern.Octet(1).Octet(2).String("srv.example.com").UShort(6400).ULong(1).Octet(42);
    // Component 3 holds the alternate address. The closing 23 gives the family of the profile's
    // own host, expected as IPv6.
    modern.ULong(1).ULong(3).Encapsulation(alternate).UShort(23);
    CdrWriter old(little);  // IIOP 1.0: no components
    // Ends after an empty object key. With no family code the address is expected as IPv4.
    old.Octet(1).Octet(0).String("10.1.2.3").UShort(80).ULong(0);
    CdrWriter ior(little);
    // Type id, then the number of profiles: four, of which the first has a tag other than 0 and
    // must add no address.
    ior.String("IDL:X:1.0").ULong(4);
    ior.ULong(0x46534c01).Encapsulation(CdrWriter(little).String("unknown"));
    ior.ULong(0).Encapsulation(modern);
    ior.ULong(0).Encapsulation(old);
    ior.ULong(0).Encapsulation(old);  // every profile's address is listed, repeated or not
    ExpectAddresses(Parse(ior.Stringified()), {{"srv.example.com", 6400, kV6},
                                               {"alt.example.com", 7000, kV4},
                                               {"10.1.2.3", 80, kV4},
                                               {"10.1.2.3", 80, kV4}});
  }
}

TEST(ParseIOR, AppendsToTheListAndIgnoresNull) {
  std::list<CSISocket::Address> addresses{{SAnsiString("kept"), 1, kV4}};
  // A null text neither throws nor changes the list; the next call appends behind the entry
  // already there.
  ParseIOR(nullptr, addresses);
  ParseIOR(kPlain, addresses);
  ExpectAddresses(addresses, {{"kept", 1, kV4}, {"127.0.0.1", 42043, kV4}});
}

TEST(ParseIOR, RejectsAMissingPrefixWithInvObjref) {
  // The prefix must match in case and include the colon, so "ior:0100" and "IOR0100" both fail.
  for (const char* text : {"ior:0100", "", "IOR", "corbaloc::host/x", "IOR0100"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(Parse(text), CORBA::INV_OBJREF);
  }
}

TEST(ParseIOR, RejectsMalformedEncodingsWithMarshalAndLeavesTheListAlone) {
  const std::string valid = kMixed;
  // No octets at all, half an octet, a character that is not a hex digit, and a whole reference
  // with one digit too many.
  std::vector<std::string> bad = {"IOR:", "IOR:0", "IOR:0g", valid + "0"};
  // Every truncation of a reference at an octet boundary before its last component.
  for (size_t cut = 4; cut < valid.size() - 60; cut += 2) bad.push_back(valid.substr(0, cut));
  CdrWriter huge(true);
  // Announces 2^32 - 1 profiles with no data behind the count.
  huge.String("IDL:X:1.0").ULong(0xFFFFFFFFu);  // profile count
  bad.push_back(huge.Stringified());
  CdrWriter unterminated(true);
  // The string's length of 4 covers a, b, c and d, so its last octet is not the required zero.
  unterminated.ULong(4).Octet('a').Octet('b').Octet('c').Octet('d').ULong(0);
  bad.push_back(unterminated.Stringified());

  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    std::list<CSISocket::Address> addresses{{SAnsiString("kept"), 1, kV4}};
    EXPECT_THROW(ParseIOR(text.c_str(), addresses), CORBA::MARSHAL);
    // Cuts that lie behind the first host and port must not leave that address in the list either.
    EXPECT_EQ(addresses.size(), 1u);
  }
}

TEST(ParseIOR, ReadsWhatTheORBWrites) {
  // Counts the program name and the four option pairs, without the closing null.
  int argc = 9;
  const char* argv[] = {"test", "-ORBendPoint", "giop:tcp:127.0.0.1:", "-ORBendPoint", "giop:tcp:[::1]:",
                        "-ORBclientCallTimeOutPeriod", "5000", "-ORBtraceLevel", "0", nullptr};
  CORBA::ORB_var orb = CORBA::ORB_init(argc, const_cast<char**>(argv));
  CORBA::Object_var rootObject = orb->resolve_initial_references("RootPOA");
  PortableServer::POA_var root = PortableServer::POA::_narrow(rootObject);
  CORBA::Object_var reference = root->create_reference("IDL:Test/Thing:1.0");
  CORBA::String_var text = orb->object_to_string(reference);
  const std::list<CSISocket::Address> addresses = Parse(text.in());
  // Parse returned copies, so the ORB can go first; a failing ASSERT below then leaves no ORB
  // running.
  orb->destroy();

  ASSERT_EQ(addresses.size(), 2u);
  EXPECT_EQ(addresses.front().host.str(), "127.0.0.1");
  EXPECT_EQ(addresses.front().family, kV4);
  EXPECT_EQ(addresses.back().host.str(), "::1");
  EXPECT_EQ(addresses.back().family, kV6);
  // The end points name no port, so the system picks them and only their being positive can be
  // checked.
  EXPECT_GT(addresses.front().port, 0);
  EXPECT_GT(addresses.back().port, 0);
}
