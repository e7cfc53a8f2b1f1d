/*
 * Turns a zep_abuse exception received from a server into a GenericClientException. The message
 * sequence is copied first, because decoding the supplementary Any may rewrite that copy and yield
 * a code that takes precedence over the server's own. Code, messages, position text and
 * supplementary info then enter the exception together, and the server's details follow as a
 * further detail. One entry point fills an exception of the caller, the other throws it.
 */
#include <dunlib/logger.h>
#include <dunlib/szepstring.h>
#include <zeplibhelper/exceptionmapping.h>
#include <zepinames.h>

#include "errormessageids.h"
#include "mappingtext.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

using MessageList = GenericClientException::MessageList;

MessageList CopyAbuseMessages(const ZEP_MessageSeq& messages) {
  MessageList copied;
  for (CORBA::ULong i = 0; i < messages.length(); ++i) {
    const ZEP_message_union& element = messages[i];
    GenericClientException::message_union target;
    if (element._d() == ZEP::mt_id) {
      target.msgId(GenericClientException::message_id{static_cast<uint32_t>(element.msgId().msgId),
                                                      element.msgId().num_strings});
    } else if (element._d() == ZEP::mt_string) {
      target.msgString(Dunlib400::SZEPString::FromWire(element.msgString()));
    } else {
      // An element of any other kind is reported and left out, so the copy can be shorter than the
      // sequence.
      Dunlib400::SAssert(__FILE__, __LINE__, "0");
      continue;
    }
    copied.push_back(target);
  }
  return copied;
}

SupplErrorInfo::ErrInfoBatch BatchRecord(const ZEP_ZEPi_InfoStore::BatchError& batch) {
  SupplErrorInfo::ErrInfoBatch record;
  for (CORBA::ULong i = 0; i < batch.failedItems.length(); ++i) record.m_failedItems.emplace_back(batch.failedItems[i]);
  // Just the low 16 bits of a failure code are mapped, read as a signed value: 0x8004FFFE reaches
  // Map_Server_ErrorCode as -2.
  for (CORBA::ULong i = 0; i < batch.failureCodes.length(); ++i)
    record.m_failureCodes.emplace_back(
        static_cast<int32_t>(Map_Server_ErrorCode(static_cast<int16_t>(batch.failureCodes[i] & 0xFFFF))));
  for (CORBA::ULong i = 0; i < batch.untriedItems.length(); ++i)
    record.m_untriedItems.emplace_back(batch.untriedItems[i]);
  return record;
}

// A lone batch-commit message without parameters is given the texts of the
// batch's failures, and the first failure's code replaces the server's.
int32_t RewriteBatchMessage(const SupplErrorInfo::ErrInfoBatch& record, MessageList& messages) {
  if (messages.size() != 1 || messages[0]._d() != GenericClientException::msgId) return 0;
  GenericClientException::message_id& head = messages[0].msgId();
  if (head.num_strings != 0 || head.msgId != detail::ErrorMessageIds::BatchCommitFailed ||
      record.m_failureCodes.empty())
    return 0;
  // The count rises together with the appended text, because readers of the list take that many
  // following elements as parameters of the message. head refers into the list and is not used
  // after push_back, which may move the elements.
  head.num_strings = 1;
  GenericClientException::message_union text;
  text.msgString(record.FullErrorMessage());
  messages.push_back(text);
  return record.m_failureCodes.front();
}

// Decodes the supplementary Any into info; returns the override code or 0.
int32_t DecodeSupplementaryInfo(const CORBA::Any& any, MessageList& messages, SupplErrorInfo& info) {
  // Undefined remains the answer on the early exits for an unexpected type or a failed extraction;
  // an empty Any is told apart as NotUsed.
  info.set_Undefined();
  CORBA::TypeCode_var type = any.type();
  if (type->kind() == CORBA::tk_null) {
    info.set_NotUsed();
    return 0;
  }
  if (type->kind() != CORBA::tk_struct || !type->equivalent(ZEP::ZEPi::InfoStore::_tc_BatchError)) return 0;
  // The Any keeps ownership of the extracted struct, so batch is not deleted here and BatchRecord
  // copies what it needs.
  const ZEP_ZEPi_InfoStore::BatchError* batch = nullptr;
  if (!(any >>= batch)) {
    Dunlib400::SAssert(__FILE__, __LINE__, "0");
    return 0;
  }
  const SupplErrorInfo::ErrInfoBatch record = BatchRecord(*batch);
  const int32_t overrideCode = RewriteBatchMessage(record, messages);
  info.set_BatchError(record);
  return overrideCode;
}

}  // namespace

void MapServerException(const ZEP_zep_abuse& a, const char* file, int line, GenericClientException& out) {
  MessageList messages = CopyAbuseMessages(a.messages);
  SupplErrorInfo info;
  const int32_t overrideCode = DecodeSupplementaryInfo(a.supplErrInfo, messages, info);
  const int32_t code =
      overrideCode != 0 ? overrideCode : static_cast<int32_t>(Map_Server_ErrorCode(a.errCode));
  out = GenericClientException(code, messages, detail::PositionText("Server exception caught at ", file, line), info);
  // Added after the assignment above, which replaces the whole of out and would discard an earlier
  // detail.
  out.add_Detail(Dunlib400::SZEPString::FromWire(a.details.in()));
  STRACE(0, u"Server exception: %1 %2", out.get_Reason(), out.get_Detail());
}

void MapThrowServer(const ZEP_zep_abuse& a, const char* file, int line) {
  GenericClientException out;
  MapServerException(a, file, line, out);
  throw out;
}

}  // namespace Zeplibhelper400
