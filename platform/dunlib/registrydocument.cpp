/*
 * Holds a hive as an ordered list of keys with their values, turns JSON text into that list and
 * back, and answers look-ups and edits on it. Parse feeds the text to a SAX handler that fills the
 * list event by event and gives up at the first that does not fit. Look-ups and edits walk the
 * list, while the handler finds repeats with sets. Only the handler normalizes key paths; the
 * other operations compare or store them as given.
 */
#include "dunlib/registrydocument.h"

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "dunlib/unicode.h"

namespace Dunlib400 {
namespace {

bool SameText(std::u16string_view a, std::u16string_view b) { return CompareNoCase(a, b) == 0; }

bool IsBlank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string ToUtf8(const SWCharString& text) {
  std::string out;
  Utf16ToUtf8(text.view(), out);  // stored texts were checked when written
  return out;
}

}  // namespace

// Builds the hive from the parser's events; accepts exactly two levels of
// objects with strings inside and rejects repeats, in O(n log n).
class RegistryDocument::Parser : public nlohmann::json_sax<nlohmann::json> {
 public:
  Parser(RegistryDocument& doc, std::string_view text) : doc_(doc), text_(text) {}
  const std::string& reason() const { return reason_; }

  bool start_object(std::size_t) override {
    // depth_ is 0 before the top object, 1 inside it and 2 inside a key's object, so an object
    // starting at 2 would be a third level.
    if (depth_ == 2) return Fail("key " + currentKey_ + " holds an object, not a text");
    ++depth_;
    return true;
  }
  bool end_object() override {
    // A key with an empty object is dropped as it closes, so {"A":{}} gives no keys at all. Its
    // path stays in keyPaths_, so a second "a" is still refused.
    if (depth_ == 2 && !doc_.keys_.empty() && doc_.keys_.back().values.empty()) doc_.keys_.pop_back();
    --depth_;
    return true;
  }
  bool key(std::string& name) override {
    SWCharString wide;
    wide.copyFrom(name);  // the parser has checked the UTF-8
    if (depth_ == 1) {
      currentKey_ = name;
      // Normalized before the comparison, so "A/B" and "\a\b" count as one key; value names are
      // taken as they stand.
      SWCharStringCI path(RegistryDocument::NormalizeKeyPath(wide.view()));
      if (path.empty()) return Fail("empty key path");
      if (!keyPaths_.insert(path).second) return Fail("key " + name + " appears twice (keys are compared without case)");
      doc_.keys_.push_back(Key{path, {}});
      names_.clear();
      return true;
    }
    if (!names_.insert(SWCharStringCI(wide)).second)
      return Fail("value " + name + " of key " + currentKey_ + " appears twice (names are compared without case)");
    // Pushed with empty data, which the string event that follows fills in; anything but a string
    // fails the parse.
    doc_.keys_.back().values.push_back(RegistryValue{wide, {}});
    return true;
  }
  bool string(std::string& text) override {
    if (depth_ != 2) return NotText();
    doc_.keys_.back().values.back().data.copyFrom(text);
    return true;
  }
  bool null() override { return NotText(); }
  bool boolean(bool) override { return NotText(); }
  bool number_integer(number_integer_t) override { return NotText(); }
  bool number_unsigned(number_unsigned_t) override { return NotText(); }
  bool number_float(number_float_t, const string_t&) override { return NotText(); }
  bool binary(binary_t&) override { return NotText(); }
  bool start_array(std::size_t) override { return NotText(); }
  bool end_array() override { return NotText(); }
  // The parser's own text quotes what it last read, which may be a secret:
  // only the place is told.
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    return Fail("not valid JSON at " + PlaceOf(position));
  }

 private:
  // "line L, column C" of the byte at `position` (counted from 1; the parser
  // counts the byte it stopped at, so 0 and 1 are both the first).
  std::string PlaceOf(std::size_t position) const {
    const std::string_view before = text_.substr(0, position > 0 ? std::min(position - 1, text_.size()) : 0);
    const std::size_t lineStart = before.rfind('\n');
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t column = before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
  }
  bool NotText() {
    if (depth_ == 0) return Fail("the top level is not an object");
    if (depth_ == 1) return Fail("key " + currentKey_ + " is not an object");
    return Fail("a value of key " + currentKey_ + " is not a text");
  }
  bool Fail(std::string reason) {
    if (reason_.empty()) reason_ = std::move(reason);
    return false;
  }

  RegistryDocument& doc_;
  std::string_view text_;
  int depth_ = 0;
  std::string currentKey_;
  SISet<SWCharStringCI> keyPaths_;
  SISet<SWCharStringCI> names_;
  std::string reason_;
};

SWCharString RegistryDocument::NormalizeKeyPath(std::u16string_view path) {
  std::u16string out;
  size_t pos = 0;
  while (pos < path.size()) {
    size_t end = path.find_first_of(u"/\\", pos);
    if (end == std::u16string_view::npos) end = path.size();
    // Two separators in a row give end == pos and add nothing. The slash goes in only between
    // segments, so the result neither starts nor ends with one, and "//" becomes empty.
    if (end > pos) {
      if (!out.empty()) out += u'/';
      out.append(path.substr(pos, end - pos));
    }
    pos = end + 1;
  }
  return SWCharString(std::move(out));
}

const RegistryDocument::Key* RegistryDocument::FindKey(std::u16string_view key) const {
  for (const Key& k : keys_)
    if (SameText(k.path.view(), key)) return &k;
  return nullptr;
}

RegistryDocument::Key* RegistryDocument::FindKey(std::u16string_view key) {
  return const_cast<Key*>(static_cast<const RegistryDocument*>(this)->FindKey(key));
}

// Points into the document, so the result holds only until the document is changed or gone. A
// value with empty text still gives a pointer; null means there is no such value.
const SWCharString* RegistryDocument::Find(std::u16string_view key, std::u16string_view name) const {
  if (const Key* k = FindKey(key))
    for (const RegistryValue& v : k->values)
      if (SameText(v.name.view(), name)) return &v.data;
  return nullptr;
}

RegistryValues RegistryDocument::Values(std::u16string_view key) const {
  const Key* k = FindKey(key);
  return k ? k->values : RegistryValues();
}

SIArray<SWCharString> RegistryDocument::SubKeys(std::u16string_view key) const {
  SIArray<SWCharString> names;
  SISet<SWCharStringCI> seen;
  for (const Key& k : keys_) {
    std::u16string_view path = k.path.view();
    // The size test comes first, so path[key.size()] is in range. Below "A", "A/B" passes, while
    // "A" is too short and "AB/C" has no slash at that place.
    if (path.size() <= key.size() + 1 || path[key.size()] != u'/' || !SameText(path.substr(0, key.size()), key))
      continue;
    std::u16string_view rest = path.substr(key.size() + 1);
    SWCharString child(rest.substr(0, rest.find(u'/')));
    // Keys "A/B/C" and "A/b/D" both yield the child B of "A"; it is listed once, in the first
    // spelling, even if "A/B" itself has no values.
    if (seen.insert(SWCharStringCI(child)).second) names.push_back(child);
  }
  return names;
}

bool RegistryDocument::Set(const SWCharString& key, const SWCharString& name, const SWCharString& data) {
  Key* k = FindKey(key.view());
  if (!k) k = &keys_.emplace_back(Key{key, {}});
  for (RegistryValue& v : k->values)
    if (SameText(v.name.view(), name.view())) {
      // False lets a caller's change tell Modify that there is nothing to store.
      if (v.data == data) return false;
      v.data = data;
      return true;
    }
  k->values.push_back(RegistryValue{name, data});
  return true;
}

bool RegistryDocument::Erase(std::u16string_view key, std::u16string_view name) {
  for (auto k = keys_.begin(); k != keys_.end(); ++k) {
    if (!SameText(k->path.view(), key)) continue;
    for (auto v = k->values.begin(); v != k->values.end(); ++v)
      if (SameText(v->name.view(), name)) {
        k->values.erase(v);
        if (k->values.empty()) keys_.erase(k);
        return true;
      }
    return false;
  }
  return false;
}

std::optional<RegistryDocument> RegistryDocument::Parse(std::string_view text, std::string& reason) {
  RegistryDocument doc;
  if (IsBlank(text)) return doc;
  Parser parser(doc, text);
  if (!nlohmann::json::sax_parse(text, &parser)) {
    reason = parser.reason().empty() ? "not valid JSON" : parser.reason();
    return std::nullopt;
  }
  return doc;
}

std::string RegistryDocument::Serialize() const {
  nlohmann::ordered_json root = nlohmann::ordered_json::object();
  for (const Key& k : keys_) {
    // ordered_json keeps the order of insertion, hence the order of creation. A later insertion
    // into root may move its members, so this reference is used only until the next key.
    nlohmann::ordered_json& values = root[ToUtf8(k.path)] = nlohmann::ordered_json::object();
    for (const RegistryValue& v : k.values) values[ToUtf8(v.name)] = ToUtf8(v.data);
  }
  return root.dump(2) + "\n";
}

}  // namespace Dunlib400
