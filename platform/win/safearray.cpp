/*
 * Implements one-dimensional arrays as two heap blocks, a descriptor and its element data, both
 * from the C allocator. The feature flags set at creation later decide how elements are freed and
 * copied: strings and variants one by one, other kinds as raw bytes. Accessing the data raises a
 * lock count and unaccessing lowers it; destruction is refused until the count is back at 0.
 */
#include <cstdlib>
#include <cstring>
#include <limits>

#include "win/oleauto.h"

namespace {

// Bytes of one element of kind vt; 0 for kinds an array cannot hold.
ULONG ElementSize(VARTYPE vt) {
  switch (vt) {
    case VT_VARIANT: return sizeof(VARIANT);
    case VT_BSTR: return sizeof(BSTR);
    case VT_I2: return sizeof(SHORT);
    case VT_I4: return sizeof(LONG);
    case VT_R4: return sizeof(FLOAT);
    case VT_R8: return sizeof(DOUBLE);
    case VT_DATE: return sizeof(DATE);
    case VT_ERROR: return sizeof(SCODE);
    case VT_BOOL: return sizeof(VARIANT_BOOL);
    case VT_UI1: return sizeof(BYTE);
    case VT_UI2: return sizeof(USHORT);
    case VT_UI4: return sizeof(ULONG);
    default: return 0;
  }
}

USHORT FeaturesOf(VARTYPE vt) { return vt == VT_BSTR ? FADF_BSTR : vt == VT_VARIANT ? FADF_VARIANT : 0; }

// The descriptor stores no VARTYPE, so the kind is recovered from the flags; a VT_I4 and a VT_R4
// array look the same here.
VARTYPE KindOf(const SAFEARRAY* array) {
  if (array->fFeatures & FADF_BSTR) return VT_BSTR;
  if (array->fFeatures & FADF_VARIANT) return VT_VARIANT;
  return VT_EMPTY;  // plain data: copied as bytes
}

ULONG Count(const SAFEARRAY* array) { return array->rgsabound[0].cElements; }

void ClearElements(SAFEARRAY* array) {
  if (array->fFeatures & FADF_BSTR) {
    auto* strings = static_cast<BSTR*>(array->pvData);
    for (ULONG i = 0; i < Count(array); ++i) SysFreeString(strings[i]);
  } else if (array->fFeatures & FADF_VARIANT) {
    auto* variants = static_cast<VARIANT*>(array->pvData);
    for (ULONG i = 0; i < Count(array); ++i) VariantClear(&variants[i]);
  }
}

}  // namespace

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
  ULONG size = ElementSize(vt);
  // Dividing the limit keeps the check itself from overflowing, and testing size first keeps a 0
  // out of the division.
  if (size == 0 || elements > std::numeric_limits<std::size_t>::max() / 2 / size) return nullptr;
  auto* array = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
  if (!array) return nullptr;
  // Zero elements still allocate one, because calloc may return null for an empty request and that
  // would look like a lack of memory.
  array->pvData = std::calloc(elements ? elements : 1, size);
  if (!array->pvData) {
    std::free(array);
    return nullptr;
  }
  array->cDims = 1;
  array->fFeatures = FeaturesOf(vt);
  array->cbElements = size;
  array->rgsabound[0] = SAFEARRAYBOUND{elements, lowerBound};
  return array;  // calloc's zeros are VT_EMPTY variants and null strings
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (!array) return S_OK;
  // Nothing has been freed at this point, so a locked array stays whole and can be destroyed after
  // it is unaccessed.
  if (array->cLocks != 0) return DISP_E_ARRAYISLOCKED;
  ClearElements(array);
  std::free(array->pvData);
  std::free(array);
  return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
  if (!copy) return E_POINTER;
  *copy = nullptr;
  if (!array) return S_OK;
  VARTYPE kind = KindOf(array);
  SAFEARRAY* result = nullptr;
  if (kind == VT_EMPTY) {
    result = static_cast<SAFEARRAY*>(std::calloc(1, sizeof(SAFEARRAY)));
    // The product is formed in size_t: in 32 bits, 0x40000000 elements of 4 bytes would wrap to 0.
    void* data = result ? std::malloc(Count(array) ? std::size_t{Count(array)} * array->cbElements : 1) : nullptr;
    if (!data) {
      std::free(result);
      return E_OUTOFMEMORY;
    }
    *result = *array;
    // The struct copy brought along the source's lock count and data pointer. The copy starts
    // unlocked and needs its own block, or both arrays would free the same one.
    result->cLocks = 0;
    result->pvData = data;
    std::memcpy(data, array->pvData, std::size_t{Count(array)} * array->cbElements);
  } else {
    // The new elements start zeroed, so when copying fails at some index the whole result can be
    // destroyed: the entries not yet reached own nothing.
    result = SafeArrayCreateVector(kind, array->rgsabound[0].lLbound, Count(array));
    if (!result) return E_OUTOFMEMORY;
    for (ULONG i = 0; i < Count(array); ++i) {
      HRESULT hr = S_OK;
      if (kind == VT_BSTR) {
        BSTR source = static_cast<BSTR*>(array->pvData)[i];
        BSTR& target = static_cast<BSTR*>(result->pvData)[i];
        // Copying by stored length keeps characters after an embedded 0, and a null string stays
        // null instead of being taken for a failed allocation.
        target = source ? SysAllocStringLen(source, SysStringLen(source)) : nullptr;
        if (source && !target) hr = E_OUTOFMEMORY;
      } else {
        hr = VariantCopy(&static_cast<VARIANT*>(result->pvData)[i], &static_cast<const VARIANT*>(array->pvData)[i]);
      }
      if (FAILED(hr)) {
        SafeArrayDestroy(result);
        return hr;
      }
    }
  }
  *copy = result;
  return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (!array || !data) return E_INVALIDARG;
  ++array->cLocks;
  *data = array->pvData;
  return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
  if (!array) return E_INVALIDARG;
  // Lowering a count of 0 would wrap the unsigned field to its maximum and leave the array locked.
  if (array->cLocks == 0) return E_INVALIDARG;
  --array->cLocks;
  return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) { return array ? array->cDims : 0; }

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* lowerBound) {
  if (!array || !lowerBound) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  *lowerBound = array->rgsabound[0].lLbound;
  return S_OK;
}

// The last index is lower bound + count - 1, summed in 64 bits because the count is unsigned:
// bound 1 with 3 elements gives 3, and bound 0 with none gives -1.
HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* upperBound) {
  if (!array || !upperBound) return E_INVALIDARG;
  if (dimension != 1) return DISP_E_BADINDEX;
  *upperBound = static_cast<LONG>(int64_t{array->rgsabound[0].lLbound} + Count(array) - 1);
  return S_OK;
}
