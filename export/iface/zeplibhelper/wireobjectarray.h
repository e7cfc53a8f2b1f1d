#ifndef ZEPLIBHELPER_WIREOBJECTARRAY_H
#define ZEPLIBHELPER_WIREOBJECTARRAY_H

// Views over two conventions of bag content.
//
// CWireObject_Array, CWireObject_Array_const: an array bag, whose element
// count is the int property SI_TOTAL (id 32; absent: empty) and whose
// elements, text or int, are the properties named 1 .. count. The view keeps
// a reference to the bag (not counted: the bag must outlive it) and the count
// read at construction, kept in step by its own edits. Elements and SI_TOTAL
// are written with flags 0. A negative count throws Error_NotAnArray.
//
//   CWireObject_Array list(*bag);
//   list.Append(SWCharString(u"x"));                 // element 1, SI_TOTAL 1
//
// GetLocalizedString: the text for a locale from a bag of one text per
// locale code (EN, EN_US, DE...): the code itself (upper case), then its
// language part (cut at "_" or "-"; not for codes beginning with ZH or SR),
// then EN, then the first text property in id order.
//
// No locks: the rules of the bag apply (CWireObject).

#include <cstdint>

#include <dunlib/swcharstring.h>
#include <zeplibhelper/wireob.h>

namespace Zeplibhelper400 {

class CWireObject_Array_const {
 public:
  class Error_NotAnArray {};

  explicit CWireObject_Array_const(const CWireObject& bag);

  int32_t GetCount() const noexcept { return m_count; }
  // Element i (from 1; not checked against the count) as text, or as int
  // (value unchanged when it is missing or no int).
  bool GetAt(int32_t i, Dunlib400::SWCharString& value) const;
  bool GetAt(int32_t i, int32_t& value) const;

 private:
  const CWireObject& m_bag;
  int32_t m_count;
};

class CWireObject_Array {
 public:
  class Error_NotAnArray {};

  explicit CWireObject_Array(CWireObject& bag);

  int32_t GetCount() const noexcept { return m_count; }
  // As CWireObject_Array_const; an index below 1 is reported.
  bool GetAt(int32_t i, Dunlib400::SWCharString& value) const;
  bool GetAt(int32_t i, int32_t& value) const;
  // Writes element i; i = count + 1 also grows the count. False when a write
  // fails or i is beyond count + 1 (the element stays written then).
  bool SetAt(int32_t i, const Dunlib400::SWCharString& value);
  bool SetAt(int32_t i, int32_t value);
  bool Append(const Dunlib400::SWCharString& value);
  bool Append(int32_t value);
  // Removes every element equal to value (texts without case) and closes the
  // gaps; elements missing or of another kind go too. False when a write or
  // removal fails (SI_TOTAL then unchanged).
  bool Remove(const Dunlib400::SWCharString& value);
  bool Remove(int32_t value);

 private:
  template <class T>
  bool SetElement(int32_t i, const T& value);
  template <class T>
  bool RemoveEqual(const T& value);

  CWireObject& m_bag;
  int32_t m_count;
};

bool GetLocalizedString(const CWireObject& bag, const Dunlib400::SWCharString& locale, Dunlib400::SWCharString& text);
// The Windows locale id as its RFC 1766 tag, then the form above.
bool GetLocalizedString(const CWireObject& bag, uint32_t lcid, Dunlib400::SWCharString& text);

}  // namespace Zeplibhelper400

#endif
