#ifndef TESTS_ZEPPROXIES_RECORDINGSTUBS_H
#define TESTS_ZEPPROXIES_RECORDINGSTUBS_H

// Recording stubs for the table of proxy operations. A RecordingStub<Base>
// is a stub of the interface Base that the ORB takes for a live reference;
// each operation answers through answer<R>(name, args...), which records the
// text of every in argument in order, fills every out argument (wrapped in
// OutValue, OutString, OutWString, OutSequence or OutObject) with a value of
// its own and records its text, and returns a result whose text it records
// too. In<T>(k) makes the k-th in argument of a call, a value of its own for
// each position. Text gives both sides the same text of a value.
//
//   ::CORBA::Long query(::CORBA::Long flags, ..., ZEP::ZEPi::InfoWireObjects_out objects) override {
//     return answer<::CORBA::Long>("query", flags, ..., OutSequence<ZEP::ZEPi::InfoWireObjects>(objects));
//   }

#include <omniORB4/CORBA.h>
#include <zepnames.h>

#include <cstdio>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace proxytest {

inline std::string Text(CORBA::Long value) { return "long " + std::to_string(value); }
inline std::string Text(CORBA::ULong value) { return "ulong " + std::to_string(value); }
inline std::string Text(CORBA::Boolean value) { return value ? "true" : "false"; }
inline std::string Text(const char* value) { return value ? "'" + std::string(value) + "'" : "no text"; }
inline std::string Text(const CORBA::WChar* value) {
  if (!value) return "no wide text";
  std::string narrow;
  for (; *value; ++value) narrow += static_cast<char>(*value);
  return "L'" + narrow + "'";
}
inline std::string Text(CORBA::Object_ptr value) {
  if (CORBA::is_nil(value)) return "nil";
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<void*>(value));
  return std::string("object ") + address;
}
template <class Sequence>
auto Text(const Sequence& value) -> decltype(value.length(), std::string()) {
  return "sequence of " + std::to_string(value.length());
}
// What a _var of a sequence holds; "nothing" when the out value was dropped.
template <class Var>
std::string TextOfHeld(const Var& held) {
  return held.operator->() ? Text(*held.operator->()) : "nothing";
}

struct Exchange {
  std::vector<std::string> received;  // in arguments, in order
  std::vector<std::string> sent;      // out arguments in order, then the result
};

struct Recorded {
  std::string operation;
  Exchange exchange;
};

// The k-th in argument of a call.
template <class T>
class In;
template <class Sequence>
class In<const Sequence&> {
 public:
  explicit In(int k) { m_value.length(static_cast<CORBA::ULong>(k)); }
  const Sequence& get() const { return m_value; }

 private:
  Sequence m_value;
};
template <>
class In<CORBA::Long> {
 public:
  explicit In(int k) : m_value(1000 + k) {}
  CORBA::Long get() const { return m_value; }

 private:
  CORBA::Long m_value;
};
template <>
class In<CORBA::ULong> {
 public:
  explicit In(int k) : m_value(2000u + static_cast<CORBA::ULong>(k)) {}
  CORBA::ULong get() const { return m_value; }

 private:
  CORBA::ULong m_value;
};
template <>
class In<const CORBA::WChar*> {
 public:
  explicit In(int k) : m_value(L"in" + std::to_wstring(k)) {}
  const CORBA::WChar* get() const { return m_value.c_str(); }

 private:
  std::wstring m_value;
};
template <>
class In<const char*> {
 public:
  explicit In(int k) : m_value("in" + std::to_string(k)) {}
  const char* get() const { return m_value.c_str(); }

 private:
  std::string m_value;
};

// An out argument of a kind (the tag) holding a T.
struct AsValue {};
struct AsText {};
struct AsSequence {};
struct AsObject {};
template <class Kind, class T, class Out>
struct OutArg {
  Out& out;
};
template <class T>
OutArg<AsValue, T, T> OutValue(T& out) {
  return {out};
}
inline OutArg<AsText, char, CORBA::String_out> OutString(CORBA::String_out& out) { return {out}; }
inline OutArg<AsText, CORBA::WChar, CORBA::WString_out> OutWString(CORBA::WString_out& out) { return {out}; }
template <class Sequence, class Out>
OutArg<AsSequence, Sequence, Out> OutSequence(Out& out) {
  return {out};
}
template <class Interface, class Out>
OutArg<AsObject, Interface, Out> OutObject(Out& out) {
  return {out};
}

inline char* Duplicate(const char* text) { return CORBA::string_dup(text); }
inline CORBA::WChar* Duplicate(const CORBA::WChar* text) { return CORBA::wstring_dup(text); }

// Registers itself as a live object reference with one reference, which the
// test releases once every service over it has gone; the ORB then deletes it.
template <class Base>
class RecordingStub : public Base {
 public:
  // Every call goes into log; out objects are `marker` (an object of every
  // interface an out object may have).
  RecordingStub(std::vector<Recorded>& log, CORBA::Object_ptr& marker) : m_log(log), m_marker(marker) {
    this->_PR_setobj(this);
    CORBA::Object::_duplicate(this);
  }

 protected:
  ~RecordingStub() override { this->_PR_setobj(nullptr); }

  template <class R, class... Args>
  R answer(const char* operation, const Args&... args) {
    Recorded call{operation, {}};
    int seed = 100;
    (visit(call.exchange, seed, args), ...);
    if constexpr (std::is_void_v<R>) {
      m_log.push_back(std::move(call));
    } else if constexpr (std::is_same_v<R, CORBA::WChar*>) {
      const std::wstring result = L"result" + std::to_wstring(seed);
      call.exchange.sent.push_back(Text(result.c_str()));
      m_log.push_back(std::move(call));
      return CORBA::wstring_dup(result.c_str());
    } else {
      const R result = std::is_same_v<R, CORBA::Boolean> ? R(1) : static_cast<R>(4000 + seed);
      call.exchange.sent.push_back(Text(result));
      m_log.push_back(std::move(call));
      return result;
    }
  }

 private:
  template <class T>
  void visit(Exchange& exchange, int&, const T& in) {
    exchange.received.push_back(Text(in));
  }
  template <class T, class Out>
  void visit(Exchange& exchange, int& seed, const OutArg<AsValue, T, Out>& arg) {
    arg.out = std::is_same_v<T, CORBA::Boolean> ? T(1) : static_cast<T>(3000 + seed++);
    exchange.sent.push_back(Text(arg.out));
  }
  template <class Char, class Out>
  void visit(Exchange& exchange, int& seed, const OutArg<AsText, Char, Out>& arg) {
    const std::string digits = "out" + std::to_string(seed++);
    const std::basic_string<Char> text(digits.begin(), digits.end());
    arg.out = Duplicate(text.c_str());
    exchange.sent.push_back(Text(text.c_str()));
  }
  template <class Sequence, class Out>
  void visit(Exchange& exchange, int& seed, const OutArg<AsSequence, Sequence, Out>& arg) {
    auto* value = new Sequence;
    value->length(static_cast<CORBA::ULong>(seed++));
    exchange.sent.push_back(Text(*value));
    arg.out = value;
  }
  template <class Interface, class Out>
  void visit(Exchange& exchange, int&, const OutArg<AsObject, Interface, Out>& arg) {
    auto* typed = dynamic_cast<typename Interface::_ptr_type>(m_marker);
    exchange.sent.push_back(Text(typed));
    arg.out = Interface::_duplicate(typed);
  }

  std::vector<Recorded>& m_log;
  CORBA::Object_ptr& m_marker;
};

}  // namespace proxytest

#endif
