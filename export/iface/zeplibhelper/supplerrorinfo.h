#ifndef ZEPLIBHELPER_SUPPLERRORINFO_H
#define ZEPLIBHELPER_SUPPLERRORINFO_H

// SupplErrorInfo: the supplementary information of a GenericClientException,
// in practice the record of a failed batch commit. The discriminant says what
// it holds; only BatchError carries a record, and every copy owns its own
// deep copy of it. Malformed use is reported as an assertion, never thrown:
// reading the batch record of another discriminant yields an empty record.

#include <cstdint>
#include <memory>

#include <dunlib/containers.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/plong.h>

namespace Zeplibhelper400 {

class SupplErrorInfo {
 public:
  enum Discriminant { Undefined = 0, NotUsed = 1, BatchError = 2 };

  // Base of the supplementary records; assignment copies nothing of the base.
  class ErrInfoBase {
   public:
    ErrInfoBase() = default;
    ErrInfoBase(const ErrInfoBase&) = default;
    ErrInfoBase& operator=(const ErrInfoBase&) { return *this; }
    virtual ~ErrInfoBase();
  };

  // A failed batch commit: the failed item ids with one HRESULT-style code
  // each (same order), and the ids of the items that were not tried.
  struct ErrInfoBatch : ErrInfoBase {
    Dunlib400::SIArray<PLong> m_failedItems;
    Dunlib400::SIArray<PLong> m_failureCodes;
    Dunlib400::SIArray<PLong> m_untriedItems;

    ErrInfoBatch() = default;
    ErrInfoBatch(const ErrInfoBatch&) = default;
    ErrInfoBatch& operator=(const ErrInfoBatch&) = default;
    ~ErrInfoBatch() override;

    // "\n" and the text of each failure code, per failed item, in the
    // exception locale.
    Dunlib400::SWCharString FullErrorMessage() const;
    // The message id of a failure code: 0 below 0x80041E00, else
    // 48160 + (code - 0x80041E00).
    static uint32_t StringIdFromFailureCode(int32_t code);
  };

  SupplErrorInfo() = default;
  SupplErrorInfo(const SupplErrorInfo& other);
  SupplErrorInfo& operator=(const SupplErrorInfo& other);
  ~SupplErrorInfo();

  Discriminant get_Discriminant() const { return m_discriminant; }
  void set_NotUsed();
  void set_Undefined();
  void set_BatchError(const ErrInfoBatch& record);
  ErrInfoBatch get_BatchError() const;

 private:
  void MemberCopy(const SupplErrorInfo& other);

  Discriminant m_discriminant = NotUsed;
  std::unique_ptr<ErrInfoBase> m_record;
};

}  // namespace Zeplibhelper400

#endif
