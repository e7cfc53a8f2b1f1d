// MapServerException on a zep_abuse built from the input: any error code, a
// message list of ids (any count, negative and huge ones too), texts and
// elements with discriminators outside the enumeration (taken from CDR as a
// peer would send them), and a supplementary Any that is empty, a batch
// record or something else. The exception keeps the known elements in order,
// carries the batch record, and its code is the server's mapped code unless
// the lone batch-commit message is rewritten with the first failure's code.
// Every text of the list is built, and building moves forward.

#include <zeplibhelper/abuse.h>
#include <zeplibhelper/exceptionmapping.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <dunlib/szepstring.h>

#include "support/fuzzinput.h"
#include "support/testorb.h"
#include "support/wireabuse.h"

namespace {

using Zeplibhelper400::GenericClientException;
using Zeplibhelper400::SupplErrorInfo;

constexpr CORBA::Long kBatchCommitFailed = 48162;
constexpr uint32_t kServerErrorBase = 0x80040000;

using Input = ZepTest::FuzzInput;

// The static makes the ORB once, at the first input, and keeps it for all later ones.
void InitOrb() { static const CORBA::ORB_var orb = ZepTest::InitTestOrb(); }

// The code the mapping should give: sign-extend to 32 bits, then set the base bits. So 5 becomes
// 0x80040005 and -2 stays 0xFFFFFFFE.
uint32_t Mapped(int16_t code) { return static_cast<uint32_t>(static_cast<int32_t>(code)) | kServerErrorBase; }

// An element whose discriminator is no message_type, unmarshalled as a peer's would be.
ZEP::message_union Unknown(CORBA::ULong discriminator) {
  // Writes just the discriminator and reads it back as a union, since a value without a matching
  // branch has no body in CDR.
  cdrMemoryStream stream;
  discriminator >>= stream;
  stream.rewindInputPtr();
  ZEP::message_union element;
  element <<= stream;
  return element;
}

// Makes one wire element from the input and, if its type is known, appends the client-side element
// expected for it to known. Unknown elements leave known alone, so it lists what should survive
// the mapping, in order.
ZEP::message_union Element(Input& in, std::vector<GenericClientException::message_union>& known) {
  GenericClientException::message_union expected;
  ZEP::message_union element;
  // Of the eight values three give a free id, one the exact message that can be rewritten, three a
  // text and one an unknown type. The case of its own makes the rewrite easy to reach.
  switch (in.byte() % 8) {
    case 0:
    case 1:
    case 2: {
      const CORBA::Long id = in.byte() & 1 ? kBatchCommitFailed : static_cast<CORBA::Long>(in.word());
      // The count is any 16-bit value and need not agree with the texts that follow, so lists with
      // missing parameters and negative counts arise.
      const auto count = static_cast<CORBA::Short>(in.half());
      element = ZepTest::WireId(id, count);
      expected.msgId(GenericClientException::message_id{static_cast<uint32_t>(id), count});
      break;
    }
    case 3:
      element = ZepTest::WireId(kBatchCommitFailed, 0);
      expected.msgId(GenericClientException::message_id{static_cast<uint32_t>(kBatchCommitFailed), 0});
      break;
    case 4:
    case 5:
    case 6: {
      const Dunlib400::SZEPString text{std::u16string_view(in.text(0x1F))};
      element = ZepTest::WireText(text.wchar());
      // Reads the expected text back from the wire form, so whatever the conversion to wide
      // characters does to odd input is not taken for a mapping error.
      expected.msgString(Dunlib400::SZEPString::FromWire(text.wchar()));
      break;
    }
    // Setting bit 1 keeps the value from being 0 or 1: 0 becomes 2 and 1 becomes 3. The early
    // return skips the push to known.
    default: return Unknown(in.word() | 2);
  }
  known.push_back(expected);
  return element;
}

template <class Seq>
void FillLongs(Input& in, Seq& seq) {
  // At most seven entries, and possibly none, which for the failure codes rules out the rewrite.
  seq.length(in.byte() % 8);
  for (CORBA::ULong i = 0; i < seq.length(); ++i) seq[i] = static_cast<CORBA::Long>(in.word());
}

bool SameMessage(const GenericClientException::message_union& a, const GenericClientException::message_union& b) {
  // The discriminators must agree first, because reading a branch of a union that is not the
  // active one is not valid.
  if (a._d() != b._d()) return false;
  if (a._d() == GenericClientException::msgString) return a.msgString() == b.msgString();
  return a.msgId().msgId == b.msgId().msgId && a.msgId().num_strings == b.msgId().num_strings;
}

template <class Longs>
bool SameLongs(const Dunlib400::SIArray<PLong>& got, const Longs& sent, bool mapped) {
  if (got.size() != sent.length()) return false;
  for (CORBA::ULong i = 0; i < sent.length(); ++i) {
    // With mapped set, just the low 16 bits of the sent value count: 0x00012345 becomes 0x2345 and
    // then 0x80042345. The item lists are compared as sent.
    const int32_t want = mapped ? static_cast<int32_t>(Mapped(static_cast<int16_t>(sent[i] & 0xFFFF))) : sent[i];
    if (static_cast<int32_t>(got[i]) != want) return false;
  }
  return true;
}

// Builds every message of the list; each build must move past its message.
template <class Build>
void BuildAll(size_t length, Build build) {
  size_t position = 0;
  while (position < length) {
    const size_t before = position;
    build(position);
    // A build that leaves the position where it was would make this loop endless, so it is
    // reported as a crash at once.
    if (position <= before) std::abort();
  }
}

}  // namespace

// Builds the abuse and, beside it, the model in known and batch, runs the mapping, and compares
// code, messages and supplementary record with the model. A mismatch aborts, which the fuzzer
// records as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InitOrb();
  Input in(data, size);
  ZEP_zep_abuse abuse;
  abuse.errCode = static_cast<CORBA::Short>(in.half());
  std::vector<GenericClientException::message_union> known;
  // Up to 63 elements, fewer when the input runs out first.
  for (CORBA::ULong n = in.byte() % 64, i = 0; i < n && !in.empty(); ++i) {
    ZEP::message_union element = Element(in, known);
    const CORBA::ULong at = abuse.messages.length();
    abuse.messages.length(at + 1);
    abuse.messages[at] = element;
  }
  abuse.details = Dunlib400::SZEPString(std::u16string_view(in.text(0x1F))).wchar();
  ZEP::ZEPi::InfoStore::BatchError batch;
  const uint8_t supplementary = in.byte() % 3;
  if (supplementary == 1) {
    FillLongs(in, batch.failedItems);
    FillLongs(in, batch.failureCodes);
    FillLongs(in, batch.untriedItems);
    abuse.supplErrInfo <<= batch;
  } else if (supplementary == 2) {
    abuse.supplErrInfo <<= static_cast<CORBA::Long>(in.word());
  }

  GenericClientException out;
  Zeplibhelper400::MapServerException(abuse, ZEP_HERE, out);

  // The conditions for the rewrite, worked out from the model. As known leaves out unknown
  // elements, a batch message with such elements around it still counts as the lone one.
  const bool rewritten = supplementary == 1 && known.size() == 1 && known[0]._d() == GenericClientException::msgId &&
                         known[0].msgId().msgId == static_cast<uint32_t>(kBatchCommitFailed) &&
                         known[0].msgId().num_strings == 0 && batch.failureCodes.length() > 0;
  // The first failure code is read just when rewritten holds, which includes that the list is not
  // empty.
  const uint32_t code = rewritten ? Mapped(static_cast<int16_t>(batch.failureCodes[0] & 0xFFFF)) : Mapped(abuse.errCode);
  if (static_cast<uint32_t>(out.get_ErrorCode()) != code) std::abort();

  const GenericClientException::MessageList& messages = out.get_messages();
  if (messages.size() != known.size() + (rewritten ? 1 : 0)) std::abort();
  if (rewritten) {
    // A rewritten list cannot be compared with known: the count went from 0 to 1 and a text was
    // added behind the id.
    if (messages[0].msgId().num_strings != 1 || messages[1]._d() != GenericClientException::msgString) std::abort();
  } else {
    for (size_t i = 0; i < known.size(); ++i)
      if (!SameMessage(messages[i], known[i])) std::abort();
  }

  const SupplErrorInfo& info = out.get_SupplErrInfo();
  // Indexed by supplementary: 0 left the Any empty, 1 put in a batch record, 2 a long.
  const SupplErrorInfo::Discriminant kind[] = {SupplErrorInfo::NotUsed, SupplErrorInfo::BatchError,
                                               SupplErrorInfo::Undefined};
  if (info.get_Discriminant() != kind[supplementary]) std::abort();
  if (supplementary == 1) {
    const SupplErrorInfo::ErrInfoBatch record = info.get_BatchError();
    if (!SameLongs(record.m_failedItems, batch.failedItems, false) ||
        !SameLongs(record.m_failureCodes, batch.failureCodes, true) ||
        !SameLongs(record.m_untriedItems, batch.untriedItems, false))
      std::abort();
  }

  // The texts of this call and the next are not compared; the calls must merely survive malformed
  // lists.
  out.get_Reason();
  Zeplibhelper400::getZEPExceptionMsg(abuse);
  BuildAll(abuse.messages.length(), [&](size_t& position) {
    // The builder advances a 32-bit position, so the value is copied in and written back for
    // BuildAll to check.
    auto at = static_cast<uint32_t>(position);
    Zeplibhelper400::buildZEPExceptionMsg(abuse.messages, at);
    position = at;
  });
  try {
    Zeplibhelper400::MapThrowServer(abuse, ZEP_HERE);
  } catch (const GenericClientException& thrown) {
    // The throwing form must arrive at the same code as the mapping into out.
    if (static_cast<uint32_t>(thrown.get_ErrorCode()) != code) std::abort();
  }
  return 0;
}
