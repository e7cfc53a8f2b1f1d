/*
 * Holds a property id with its value kept as text, whichever type it was built from, and converts
 * the text back on reading.
 */
#include "zepframework/queryterm.h"

#include <dunlib/stringconv.h>

using Dunlib400::SWCharString;
using Dunlib400::SWCharStringConv;

namespace Zeplibhelper400 {

QueryTerm::QueryTerm(int32_t id, const SWCharString& value) : m_id(id), m_value(value) {}

// Without this overload a string literal would convert to bool rather than to SWCharString and be
// stored as 1.
QueryTerm::QueryTerm(int32_t id, const char16_t* value) : m_id(id), m_value(value) {}

QueryTerm::QueryTerm(int32_t id, int32_t value) : m_id(id), m_value(SWCharStringConv::ToString(value)) {}

QueryTerm::QueryTerm(int32_t id, bool value) : m_id(id), m_value(value ? u"1" : u"0") {}

void QueryTerm::getValue(SWCharString& value) const { value = m_value; }

void QueryTerm::getValue(int32_t& value) const { SWCharStringConv::FromString(m_value, value); }

// Text other than 1 or 0 leaves value as the caller set it.
void QueryTerm::getValue(bool& value) const {
  if (m_value == u"1") value = true;
  if (m_value == u"0") value = false;
}

}  // namespace Zeplibhelper400
