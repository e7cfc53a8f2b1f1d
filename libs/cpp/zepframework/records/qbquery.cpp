/*
 * Stores query terms as text, one per property id: a later term for the same id replaces the
 * earlier one, and numbers and booleans are turned into text first.
 */
#include "zepframework/qbquery.h"

#include <dunlib/stringconv.h>

using Dunlib400::SWCharString;

namespace Zeplibhelper400 {

void QBQuery::addTerm(int32_t id, int32_t value) { m_terms[id] = Dunlib400::SWCharStringConv::ToString(value); }

void QBQuery::addTerm(int32_t id, const SWCharString& value) { m_terms[id] = value; }

void QBQuery::addTerm(int32_t id, const char16_t* value) { m_terms[id] = SWCharString(value); }

void QBQuery::addTerm(int32_t id, bool value) { m_terms[id] = value ? u"1" : u"0"; }

void QBQuery::removeTerm(int32_t id) { m_terms.erase(id); }

void QBQuery::clear() { m_terms.clear(); }

}  // namespace Zeplibhelper400
