/*
 * Reports a GenericClientException in COM style: the text of its first message is published
 * through SetErrorInfo, and its code becomes the returned HRESULT. The overload with a resource id
 * builds such an exception and takes the same path. A separate query reads the failed object's id
 * from the batch record.
 */
#include <win/errorinfo.h>
#include <zeplibhelper/genericclientexception.h>

#include "messagetext.h"

namespace Zeplibhelper400 {

using Dunlib400::SIArray;
using Dunlib400::SWCharString;

namespace {

void PublishErrorInfo(const GUID& clsid, const GUID& iid, const SWCharString& description) {
  ErrorInfo info;
  info.guid = iid;
  std::u16string progId;
  // Without a ProgID for the class the source stays unset, and the description is still published.
  if (ProgIDFromCLSID(clsid, &progId) == S_OK) info.source = progId;
  info.description = description.str();
  SetErrorInfo(0, &info);
}

}  // namespace

// Stores the address of the list, not a copy, so messages must outlive this object.
TarnwellErrorParams::TarnwellErrorParams(const GenericClientException::MessageList& messages)
    : m_version(valid_version), m_signature(valid_signature), m_messages(&messages) {}

int32_t GetObjectIDThatFailed(const GenericClientException& e, int32_t& id) {
  id = 0;
  // An exception without batch data is no failure here: the caller gets S_OK and id 0.
  if (e.get_SupplErrInfo().get_Discriminant() != SupplErrorInfo::BatchError) return S_OK;
  const SupplErrorInfo::ErrInfoBatch gce_BatchError = e.get_SupplErrInfo().get_BatchError();
  if (gce_BatchError.m_failedItems.size() != 1) {
    Dunlib400::SAssert(__FILE__, __LINE__, "gce_BatchError.m_failedItems.GetSize() == 1");
    Dunlib400::SAssert(__FILE__, __LINE__, "0", "An error occurred but no Batch error returned");
    return E_FAIL;
  }
  id = gce_BatchError.m_failedItems[0];
  return S_OK;
}

int32_t ReportTarnwellError(const GUID& clsid, const GUID& iid, const GenericClientException& e) {
  const GenericClientException::MessageList& messages = e.get_messages();
  if (messages.empty() || messages.front()._d() != GenericClientException::msgId) {
    Dunlib400::SAssert(__FILE__, __LINE__, "0");
    return E_INVALIDARG;
  }
  // With IsSkipped, an unusable parameter is passed over and the remaining ones move up, so the
  // message keeps its text.
  std::size_t pos = 0;
  PublishErrorInfo(clsid, iid,
                   detail::BuildMessageText(messages, pos, GenericClientException::GetExceptionLocale(),
                                            detail::BadParameter::IsSkipped));
  // A code of 0 would read as S_OK, so DISP_E_EXCEPTION takes its place.
  return e.get_ErrorCode() != 0 ? e.get_ErrorCode() : DISP_E_EXCEPTION;
}

int32_t ReportTarnwellError(const GUID& clsid, const GUID& iid, uint32_t resId, const SIArray<SWCharString>& params,
                            int32_t hr) {
  return ReportTarnwellError(clsid, iid, GenericClientException(hr, resId, params, SWCharString()));
}

}  // namespace Zeplibhelper400
