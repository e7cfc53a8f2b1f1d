#ifndef ZEPLIBHELPER_MESSAGETEXT_H
#define ZEPLIBHELPER_MESSAGETEXT_H

// Building the text of one message of a prefix-coded message list: the
// resource text of a msgId element, formatted with the parameters that
// follow it, each a msgString text or a nested message. One procedure serves
// the exception's own list and the IDL list of a server's zep_abuse.
//
// A message id without a text in any locale (the peer's resource files are
// not installed here) reads as the id with its parameters, so nothing the
// peer said is lost: [message 90103] parameters: "jdoe", "CMS1".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <dunlib/logger.h>
#include <dunlib/resmanager.h>
#include <dunlib/resstring.h>
#include <dunlib/swcharstring.h>
#include <zeplibhelper/genericclientexception.h>

namespace Zeplibhelper400::detail {

// What a parameter that is neither text nor message does to its message.
enum class BadParameter { EmptiesMessage, IsSkipped };

// Element access per list type: size, isId, isText, id, count, text.
template <class List>
struct MessageListTraits;

// Nested messages deeper than this are not built (their text is empty), so a
// list from outside cannot exhaust the stack.
constexpr int kMaxMessageNesting = 32;

template <class List>
class MessageTextBuilder {
 public:
  using Traits = MessageListTraits<List>;

  MessageTextBuilder(const List& list, uint32_t locale, BadParameter onBadParameter)
      : list_(list), locale_(locale), onBadParameter_(onBadParameter) {}

  // The text of the message at pos; pos ends behind the message and its parameters.
  Dunlib400::SWCharString Build(std::size_t& pos) const { return Build(pos, 0); }
  // Whether a message built so far had no text of its own.
  bool textWasMissing() const { return textMissing_; }

 private:
  Dunlib400::SWCharString Build(std::size_t& pos, int depth) const {
    const std::size_t size = Traits::size(list_);
    if (pos >= size || !Traits::isId(list_[pos])) {
      Dunlib400::SAssert(__FILE__, __LINE__, "0");
      ++pos;
      return {};
    }
    if (depth > kMaxMessageNesting) {
      Dunlib400::SAssert(__FILE__, __LINE__, "0");
      Skip(pos);
      return {};
    }
    const uint32_t id = Traits::id(list_[pos]);
    const std::optional<Dunlib400::SWCharString> text = Dunlib400::SResManager::FindStringW(id, locale_);
    if (!text) textMissing_ = true;
    const int32_t count = Traits::count(list_[pos]);
    ++pos;
    std::vector<Dunlib400::SWCharString> params;
    for (int32_t i = 0; i < count; ++i) {
      if (pos < size && Traits::isText(list_[pos])) {
        params.emplace_back(Traits::text(list_[pos]));
        ++pos;
      } else if (pos < size && Traits::isId(list_[pos])) {
        params.push_back(Build(pos, depth + 1));
      } else {
        Dunlib400::SAssert(__FILE__, __LINE__, "0");
        ++pos;
        if (onBadParameter_ == BadParameter::EmptiesMessage) return {};
      }
    }
    if (!text) return IdWithParameters(id, params);
    Dunlib400::SResString formatter(*text, u'%');
    for (const Dunlib400::SWCharString& param : params) formatter.AddParam(param);
    return formatter.GetString();
  }

  static Dunlib400::SWCharString IdWithParameters(uint32_t id, const std::vector<Dunlib400::SWCharString>& params) {
    const std::string head = "[message " + std::to_string(id) + "]";
    std::u16string out(head.begin(), head.end());
    for (std::size_t i = 0; i < params.size(); ++i) {
      out += i == 0 ? u" parameters: \"" : u", \"";
      out += params[i].view();
      out += u'"';
    }
    return Dunlib400::SWCharString(std::move(out));
  }

  // Moves pos behind the message at pos and everything nested in it.
  void Skip(std::size_t& pos) const {
    const std::size_t size = Traits::size(list_);
    std::size_t pending = 1;
    while (pending > 0 && pos < size) {
      if (Traits::isId(list_[pos]) && Traits::count(list_[pos]) > 0)
        pending += static_cast<std::size_t>(Traits::count(list_[pos]));
      --pending;
      ++pos;
    }
  }

  const List& list_;
  uint32_t locale_;
  BadParameter onBadParameter_;
  mutable bool textMissing_ = false;
};

template <>
struct MessageListTraits<GenericClientException::MessageList> {
  using Element = GenericClientException::message_union;
  static std::size_t size(const GenericClientException::MessageList& list) { return list.size(); }
  static bool isId(const Element& e) { return e._d() == GenericClientException::msgId; }
  static bool isText(const Element& e) { return e._d() == GenericClientException::msgString; }
  static uint32_t id(const Element& e) { return e.msgId().msgId; }
  static int32_t count(const Element& e) { return e.msgId().num_strings; }
  static const Dunlib400::SWCharString& text(const Element& e) { return e.msgString(); }
};

template <class List>
Dunlib400::SWCharString BuildMessageText(const List& list, std::size_t& pos, uint32_t locale,
                                         BadParameter onBadParameter = BadParameter::EmptiesMessage) {
  return MessageTextBuilder<List>(list, locale, onBadParameter).Build(pos);
}

}  // namespace Zeplibhelper400::detail

#endif
