#ifndef ZEPFRAMEWORK_QUERYTERM_H
#define ZEPFRAMEWORK_QUERYTERM_H

// QueryTerm: one (property id, value text) term of a bag query. Values are
// kept as text: a bool as "1" or "0", an int as its decimal text. getValue
// converts the text back to the type asked for and leaves the argument
// unchanged when the text is not of that type. A plain value.
//
//   QueryTerm term(SI_SERVER_IS_ALIVE, true);   // (237, "1")

#include <cstdint>

#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class QueryTerm {
 public:
  QueryTerm(int32_t id, const Dunlib400::SWCharString& value);
  // A literal text would otherwise convert to the bool of the form below.
  QueryTerm(int32_t id, const char16_t* value);
  QueryTerm(int32_t id, int32_t value);
  QueryTerm(int32_t id, bool value);

  int32_t getID() const { return m_id; }
  void getValue(Dunlib400::SWCharString& value) const;
  // A whole-text decimal that fits 32 bits.
  void getValue(int32_t& value) const;
  // "1" or "0".
  void getValue(bool& value) const;

 private:
  int32_t m_id;
  Dunlib400::SWCharString m_value;
};

}  // namespace Zeplibhelper400

#endif
