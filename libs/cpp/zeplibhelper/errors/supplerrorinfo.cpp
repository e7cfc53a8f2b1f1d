/*
 * Keeps the supplementary data of an error as a discriminant and an owned record. The setters
 * change both together, and copying duplicates the record, so two objects do not share one. For a
 * batch it also composes a text from the resource strings of the failure codes.
 */
#include <zeplibhelper/supplerrorinfo.h>

#include <algorithm>

#include <dunlib/logger.h>
#include <dunlib/resmanager.h>
#include <zeplibhelper/genericclientexception.h>

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr uint32_t kFirstFailureCode = 0x80041E00;
constexpr uint32_t kFirstFailureMessageId = 48160;

}  // namespace

SupplErrorInfo::ErrInfoBase::~ErrInfoBase() = default;

SupplErrorInfo::ErrInfoBatch::~ErrInfoBatch() = default;

SWCharString SupplErrorInfo::ErrInfoBatch::FullErrorMessage() const {
  if (m_failedItems.size() != m_failureCodes.size())
    Dunlib400::SAssert(__FILE__, __LINE__, "m_failedItems.GetSize() == m_failureCodes.GetSize()");
  SWCharString text;
  // Lists of unequal length are used up to the shorter one: 3 items with 2 codes give two lines.
  const std::size_t items = std::min(m_failedItems.size(), m_failureCodes.size());
  for (std::size_t i = 0; i < items; ++i) {
    text += u'\n';
    text += Dunlib400::SResManager::LoadStringW(StringIdFromFailureCode(m_failureCodes[i]),
                                                GenericClientException::GetExceptionLocale());
  }
  return text;
}

uint32_t SupplErrorInfo::ErrInfoBatch::StringIdFromFailureCode(int32_t code) {
  const uint32_t unsignedCode = static_cast<uint32_t>(code);
  // The comparison is unsigned because codes from the base upwards are negative as int32_t.
  // 0x80041E05 gives 48160 + 5 = 48165; any code below the base, including all positive ones,
  // gives 0.
  return unsignedCode < kFirstFailureCode ? 0 : unsignedCode - kFirstFailureCode + kFirstFailureMessageId;
}

SupplErrorInfo::SupplErrorInfo(const SupplErrorInfo& other) { MemberCopy(other); }

SupplErrorInfo& SupplErrorInfo::operator=(const SupplErrorInfo& other) {
  // Without this test a self-assignment would lose the record, since MemberCopy resets m_record
  // before it reads other.
  if (this != &other) MemberCopy(other);
  return *this;
}

SupplErrorInfo::~SupplErrorInfo() = default;

void SupplErrorInfo::MemberCopy(const SupplErrorInfo& other) {
  m_record.reset();
  m_discriminant = other.m_discriminant;
  switch (other.m_discriminant) {
    case Undefined:
    case NotUsed:
      break;
    case BatchError:
      // The downcast relies on the rule that a record under BatchError is created as an
      // ErrInfoBatch, both here and in set_BatchError.
      if (other.m_record)
        m_record = std::make_unique<ErrInfoBatch>(static_cast<const ErrInfoBatch&>(*other.m_record));
      break;
    default:
      Dunlib400::SAssert(__FILE__, __LINE__, "0");
      break;
  }
}

void SupplErrorInfo::set_NotUsed() {
  m_record.reset();
  m_discriminant = NotUsed;
}

void SupplErrorInfo::set_Undefined() {
  m_record.reset();
  m_discriminant = Undefined;
}

void SupplErrorInfo::set_BatchError(const ErrInfoBatch& record) {
  m_record = std::make_unique<ErrInfoBatch>(record);
  m_discriminant = BatchError;
}

SupplErrorInfo::ErrInfoBatch SupplErrorInfo::get_BatchError() const {
  if (m_discriminant != BatchError || !m_record) {
    Dunlib400::SAssert(__FILE__, __LINE__, "m_discriminant == BatchError");
    return {};
  }
  return static_cast<const ErrInfoBatch&>(*m_record);
}

}  // namespace Zeplibhelper400
