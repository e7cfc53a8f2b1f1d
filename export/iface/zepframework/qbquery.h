#ifndef ZEPFRAMEWORK_QBQUERY_H
#define ZEPFRAMEWORK_QBQUERY_H

// QBQuery: the terms of a QBSet query, a map from property id to value text
// (a bool as "1" or "0", an int as its decimal text). An id has at most one
// term: adding another replaces its value. A bag matches when it matches
// every term (qbset.h).
//
// Reference counted: held by CSmartRefCountPtr, created with one reference.
// A plain value otherwise; not to be changed from two threads at once.
//
//   CSmartRefCountPtr<QBQuery> q(new QBQuery());
//   q->addTerm(SI_SERVER_KIND, u"pjs");
//   q->addTerm(SI_SERVER_IS_ALIVE, true);

#include <cstdint>

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class QBQuery : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<QBQuery>;
  using Terms = Dunlib400::SIMap<int32_t, Dunlib400::SWCharString>;

  QBQuery() = default;
  QBQuery(const QBQuery& other) : Dunlib400::CRefCount(), m_terms(other.m_terms) {}
  QBQuery& operator=(const QBQuery& other) {
    m_terms = other.m_terms;
    return *this;
  }

  void addTerm(int32_t id, int32_t value);
  void addTerm(int32_t id, const Dunlib400::SWCharString& value);
  // A literal text would otherwise convert to the bool of the form below.
  void addTerm(int32_t id, const char16_t* value);
  void addTerm(int32_t id, bool value);
  void removeTerm(int32_t id);
  void clear();
  Terms getTerms() const { return m_terms; }
  // The terms without a copy, for the set that runs the query.
  const Terms& terms() const { return m_terms; }

 protected:
  ~QBQuery() override = default;

 private:
  Terms m_terms;
};

}  // namespace Zeplibhelper400

#endif
