// The batch chunk unions and streams: the label each member name sets, their
// CDR form (tags, member order, octet sizes and alignment), chunks of tags
// without a case kept as the bare tag, and a Process round trip over loopback
// IIOP.

#include <cstring>
#include <string>
#include <vector>

#include <zepsnames.h>

#include "idl/factorypeer.h"
#include "support/baretag.h"

namespace {

using ZepTest::PeerObject;
using Chunk = ZEP_ZEPs_Batch::BatchInChunk;
using OutChunk = ZEP_ZEPs_Batch::BatchOutChunk;

// The marshalled bytes of a value, as the ORB writes it into a message body.
template <class T>
std::vector<uint8_t> Encode(const T& value) {
  cdrMemoryStream stream;
  value >>= stream;
  const auto* data = static_cast<const uint8_t*>(stream.bufPtr());
  return std::vector<uint8_t>(data, data + stream.bufSize());
}

template <class T>
T Decode(const std::vector<uint8_t>& bytes) {
  // The bytes go into a fresh stream from offset 0, because CDR alignment counts from the start of
  // the stream and would shift otherwise.
  cdrMemoryStream stream;
  stream.put_octet_array(bytes.data(), static_cast<CORBA::ULong>(bytes.size()));
  T value;
  value <<= stream;
  // A decoder that stops too early would still give a plausible value; asking for one more octet
  // exposes the bytes it left.
  EXPECT_FALSE(stream.checkInputOverrun(1, 1)) << "bytes left after the value";
  return value;
}

// Builds expected CDR bytes in the ORB's native byte order. Alignment
// padding has no fixed content; Matches skips it.
class Bytes {
 public:
  // Pads to a multiple of four before the value, counted from the start of the buffer: after 11
  // bytes one padding byte follows and the value starts at 12.
  Bytes& ULong(CORBA::ULong value) {
    while (bytes_.size() % 4) Put(0, true);
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    for (size_t i = 0; i < sizeof value; ++i) Put(p[i], false);
    return *this;
  }
  Bytes& Octet(uint8_t value) {
    Put(value, false);
    return *this;
  }
  // Copied bytes are not realigned, so append them at an offset where their own alignment still
  // holds. The tests here do so at offset 8.
  Bytes& Append(const std::vector<uint8_t>& more) {
    for (uint8_t byte : more) Put(byte, false);
    return *this;
  }
  const std::vector<uint8_t>& get() const { return bytes_; }

  ::testing::AssertionResult Matches(const std::vector<uint8_t>& actual) const {
    // The sizes are compared first, so the loop below can index both buffers with one counter.
    if (actual.size() != bytes_.size())
      return ::testing::AssertionFailure() << actual.size() << " bytes, not " << bytes_.size();
    for (size_t i = 0; i < actual.size(); ++i) {
      if (!padding_[i] && actual[i] != bytes_[i])
        return ::testing::AssertionFailure() << "byte " << i << " is " << int(actual[i])
                                             << ", not " << int(bytes_[i]);
    }
    return ::testing::AssertionSuccess();
  }

 private:
  // The one place where the two vectors grow, which keeps them equally long: padding_[i] tells
  // whether bytes_[i] is padding.
  void Put(uint8_t byte, bool padding) {
    bytes_.push_back(byte);
    padding_.push_back(padding);
  }
  std::vector<uint8_t> bytes_;
  std::vector<bool> padding_;
};

ZEP_ZEPs_Batch::LoadCacheInStruct LoadCache(CORBA::ULong right) {
  ZEP_ZEPs_Batch::LoadCacheInStruct request;
  request.RightID = right;
  request.ObjectID = L"obj";
  request.ObjectType = L"Folder";
  return request;
}

TEST(BatchInChunk, EachMemberNameSetsItsOwnLabel) {
  ZEP_ZEPs_Batch::AdmLoadCacheInStruct adm;
  ZEP_ZEPs_Batch::AdmLoadCacheExplicitInStruct expl;
  struct Case {
    const char* member;
    std::function<void(Chunk&)> set;
    CORBA::ULong label;
  };
  // The expected labels are plain numbers rather than the IDL constants, so a renumbered tag fails
  // the test. They are not contiguous: after 5 comes 13.
  const std::vector<Case> cases = {
      {"LoadCacheBool", [](Chunk& c) { c.LoadCacheBool(LoadCache(1)); }, 0},
      {"LoadCacheDWord", [](Chunk& c) { c.LoadCacheDWord(LoadCache(1)); }, 1},
      {"LoadCacheString", [](Chunk& c) { c.LoadCacheString(LoadCache(1)); }, 2},
      {"AdmLoadCacheBool", [&](Chunk& c) { c.AdmLoadCacheBool(adm); }, 3},
      {"AdmLoadCacheDWord", [&](Chunk& c) { c.AdmLoadCacheDWord(adm); }, 4},
      {"AdmLoadCacheString", [&](Chunk& c) { c.AdmLoadCacheString(adm); }, 5},
      {"AdmLoadCacheExplicitBool", [&](Chunk& c) { c.AdmLoadCacheExplicitBool(expl); }, 13},
      {"AdmLoadCacheExplicitDWord", [&](Chunk& c) { c.AdmLoadCacheExplicitDWord(expl); }, 14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    Chunk chunk;
    c.set(chunk);
    EXPECT_EQ(c.label, static_cast<CORBA::ULong>(chunk._d()));
  }
}

TEST(BatchInChunk, IsItsTagThenTheMembersOfItsStruct) {
  Chunk chunk;
  chunk.LoadCacheString(LoadCache(77));
  std::vector<uint8_t> bytes = Encode(chunk);

  Bytes expected;
  expected.ULong(2).ULong(77);
  // Only the first eight bytes, tag and RightID, are fixed by the test. The rest is taken from the
  // encoder's own output, and the strings are checked by decoding below.
  expected.Append(std::vector<uint8_t>(bytes.begin() + 8, bytes.end()));
  EXPECT_TRUE(expected.Matches(bytes));

  Chunk back = Decode<Chunk>(bytes);
  // The discriminator is asserted before the member is read, because a union member may be
  // accessed only while its label is set.
  ASSERT_EQ(ZEP_ZEPs_Batch::LoadCacheStringInTAG, back._d());
  EXPECT_EQ(77u, back.LoadCacheString().RightID);
  EXPECT_EQ(std::wstring(L"obj"), back.LoadCacheString().ObjectID.in());
  EXPECT_EQ(std::wstring(L"Folder"), back.LoadCacheString().ObjectType.in());
}

TEST(BatchOutChunk, OctetMembersTakeOneByteAndAlignTheNextValue) {
  ZEP_ZEPs_Batch::AdmLoadCacheBoolOutStruct bools;
  bools.AggregateParentObject = true;
  bools.AggregateParentGroup = false;
  bools.Right = true;
  ZEP_ZEPs_Batch::AdmRightInfoOutStruct info;
  info.AggregateParentObject = false;
  info.AggregateParentGroup = true;
  info.Reason = 9;
  ZEP_ZEPs_Batch::BatchOutStream stream;
  stream.length(2);
  stream[0].AdmLoadCacheBool(bools);
  stream[1].AdmRightInfo(info);

  Bytes expected;
  // With padding the stream takes 24 bytes: the count at 0, tag 6 at 4, its octets at 8 to 10, tag
  // 5 at 12, its octets at 16 and 17, and Reason at 20.
  expected.ULong(2);
  expected.ULong(6).Octet(1).Octet(0).Octet(1);       // three octets, then one of alignment
  expected.ULong(5).Octet(0).Octet(1).ULong(9);       // two octets, two of alignment, Reason
  EXPECT_TRUE(expected.Matches(Encode(stream)));
}

TEST(BatchOutChunk, ExplicitElementsAreACountedSequence) {
  ZEP_ZEPs_Batch::AdmLoadCacheExplicitDWordOutStruct dwords;
  dwords.Elements.length(2);
  // Each field gets its own value, so element 1 must come back with 11 and 21; swapped fields or a
  // shifted element would show.
  for (CORBA::ULong i = 0; i < 2; ++i) {
    dwords.Elements[i].Right = 10 + i;
    dwords.Elements[i].ObjectType = L"";
    dwords.Elements[i].PrincipalID = L"";
    dwords.Elements[i].Value = 20 + i;
  }
  OutChunk chunk;
  chunk.ExplicitDWord(dwords);
  EXPECT_EQ(ZEP_ZEPs_Batch::AdmLoadCacheExplicitDWordOutTAG, chunk._d());

  OutChunk back = Decode<OutChunk>(Encode(chunk));
  ASSERT_EQ(2u, back.ExplicitDWord().Elements.length());
  EXPECT_EQ(11u, back.ExplicitDWord().Elements[1].Right);
  EXPECT_EQ(21u, back.ExplicitDWord().Elements[1].Value);
}

TEST(BatchInChunk, TagWithoutACaseIsKeptAndWrittenAlone) {
  Chunk known;
  known.LoadCacheBool(LoadCache(5));
  Bytes wire;
  // A count of two, the tag 15 with nothing after it, then a whole chunk. If the decoder took any
  // bytes for tag 15, the second chunk would be read from the wrong place.
  wire.ULong(2).ULong(15).Append(Encode(known));

  ZEP_ZEPs_Batch::BatchInStream stream = Decode<ZEP_ZEPs_Batch::BatchInStream>(wire.get());
  ASSERT_EQ(2u, stream.length());
  EXPECT_EQ(15u, static_cast<CORBA::ULong>(stream[0]._d()));
  ASSERT_EQ(ZEP_ZEPs_Batch::LoadCacheBoolInTAG, stream[1]._d());
  EXPECT_EQ(5u, stream[1].LoadCacheBool().RightID);

  EXPECT_TRUE(wire.Matches(Encode(stream)));
  // Copying must keep the unknown tag as well, so the copy is encoded and compared with the same
  // bytes.
  ZEP_ZEPs_Batch::BatchInStream copy = stream;
  EXPECT_TRUE(wire.Matches(Encode(copy)));
}

TEST(BatchOutChunk, EmptyStreamIsTheCountZero) {
  // An empty stream still takes four bytes on the wire, since the count is written even when no
  // chunk follows.
  EXPECT_TRUE(Bytes().ULong(0).Matches(Encode(ZEP_ZEPs_Batch::BatchOutStream())));
  EXPECT_EQ(0u, Decode<ZEP_ZEPs_Batch::BatchInStream>(Bytes().ULong(0).get()).length());
}

class ZepZepsBatchTest : public ZepTest::FactoryPeerTest {};

// Sends three requests to the peer and expects five replies. The first three are call failures
// that echo each request's tag and position, with 100 plus the position as the reason; a bare tag
// and a complete chunk follow.
TEST_F(ZepZepsBatchTest, ProcessCarriesTagsWithoutACaseBothWays) {
  ZEP_ZEPs_Batch_var batch = Reference<ZEP_ZEPs_Batch>(PeerObject::kBatch);
  ASSERT_FALSE(CORBA::is_nil(batch));

  ZEP_ZEPs_Batch::GrantRightBoolInStruct grant;
  grant.RightID = 3;
  grant.GroupID = L"g";
  grant.ObjectID = L"o";
  grant.ObjectType = L"t";
  grant.Grant = true;
  ZEP_ZEPs_Batch::BatchInStream requests;
  requests.length(3);
  requests[0].LoadCacheString(LoadCache(1));
  // Tag 15 has no member whose setter could select it, so the chunk is made from the bare tag.
  requests[1] = ZepTest::FromBareTag<Chunk>(15);
  requests[2].GrantRightBool(grant);

  ZEP_ZEPs_Batch::BatchOutStream_var replies;
  // The out parameter hands the returned sequence to the _var, which frees it at the end of the
  // test.
  batch->Process(requests, replies.out());

  // The count is asserted before any indexing, so a short answer ends the test instead of reading
  // past the sequence.
  ASSERT_EQ(5u, replies->length());
  const CORBA::ULong sentTags[] = {2, 15, 6};
  for (CORBA::ULong i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(ZEP_ZEPs_Batch::CallFailureOutTAG, replies[i]._d());
    EXPECT_EQ(sentTags[i], static_cast<CORBA::ULong>(replies[i].CallFailure().CallType));
    EXPECT_EQ(i, replies[i].CallFailure().Index);
    EXPECT_EQ(100 + i, replies[i].CallFailure().Reason);
  }
  // A reply tag without a case consumes nothing: the next chunk reads whole.
  EXPECT_EQ(14u, static_cast<CORBA::ULong>(replies[3]._d()));
  ASSERT_EQ(ZEP_ZEPs_Batch::AdmLoadCacheBoolOutTAG, replies[4]._d());
  EXPECT_TRUE(replies[4].AdmLoadCacheBool().AggregateParentObject);
  EXPECT_FALSE(replies[4].AdmLoadCacheBool().AggregateParentGroup);
  EXPECT_TRUE(replies[4].AdmLoadCacheBool().Right);
}

}  // namespace
