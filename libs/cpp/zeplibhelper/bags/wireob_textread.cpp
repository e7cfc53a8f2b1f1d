// Reading the three text forms into a bag.

#include <zeplibhelper/wireob.h>

#include <algorithm>
#include <string>

#include <dunlib/namevaluepairs.h>
#include <dunlib/stringconv.h>

#include "assertreport.h"
#include "bagnesting.h"
#include "bagreadorder.h"
#include "bagtextcodec.h"
#include "bagtextscanner.h"
#include "../values/typeholder_parse.h"

namespace Zeplibhelper400 {

using Dunlib400::CNameValuePairs;
using Dunlib400::SAsciiString;
using Dunlib400::SWCharString;
using Dunlib400::SWCharStringCI;
using detail::ScanOutcome;
using detail::ScanResult;

namespace {

// Either this bit or a kind equal to tcPropBag marks a bag for SetCompact. Decode_V1 looks at this
// bit alone and lets it override the kind field.
constexpr uint32_t kBagFlag = 0x08000000;
constexpr uint32_t kKindMask = 0x3F;
constexpr const char* kWrongParameters = "Error: Wrong number of parameters in URL ";

void ReportWrongParameters() { ZEP_REPORT_ASSERTION("false", kWrongParameters); }

// The reader's result for the way its scan ended, with the reports.
bool ResultOf(const ScanResult& result, std::string_view truncatedCheck, const std::string& truncatedState) {
  // A truncated text still gives true: the break is reported twice, but the elements read before
  // it count as a successful read. Malformed leaves the switch and shares the report at the end.
  switch (result.outcome) {
    case ScanOutcome::Complete:
      return true;
    case ScanOutcome::Truncated:
      ZEP_REPORT_ASSERTION(truncatedCheck, truncatedState);
      ReportWrongParameters();
      return true;
    case ScanOutcome::ElementFailed:
      ZEP_REPORT_ASSERTION("false", "Out of memory or unknown TypeHolder to create!");
      return false;
    case ScanOutcome::LastElementFailed:
      ZEP_REPORT_ASSERTION("false", "Out of memory or unknown type to create!");
      return false;
    case ScanOutcome::Malformed:
      break;
  }
  ReportWrongParameters();
  return false;
}

// The flag word of a version-1 element: the signed decimal the writer
// prints (an unsigned one is taken too).
std::optional<uint32_t> WideFlags(std::u16string_view text) {
  int64_t value = 0;
  // The range covers both spellings of one 32-bit word: "-2147483648" and "2147483648" both become
  // 0x80000000. Anything wider is refused before the cast could cut it down.
  if (!Dunlib400::SWCharStringConv::FromString(text, value) || value < INT32_MIN || value > UINT32_MAX)
    return std::nullopt;
  return static_cast<uint32_t>(value);
}

}  // namespace

bool CWireObject::Set(const SAsciiString& text) { return SetFromText(text.view()); }

bool CWireObject::Set(const SWCharString& text) {
  SAsciiString narrow;
  // A text that cannot be narrowed stops here, before the bag is touched.
  return detail::NarrowBagText(text.view(), narrow) && Set(narrow);
}

bool CWireObject::Set(const char16_t* text) { return Set(SWCharString(text)); }

bool CWireObject::SetFromText(std::string_view text) {
  if (text.empty()) return false;
  // The guard lives until the return, so it spans the whole read. When it is not ok, the text is
  // refused with the bag unchanged.
  detail::BagNestingGuard guard;
  if (!guard.ok()) return false;
  switch (text.front()) {
    case '3': return SetCompact(text, TypeHolder::URL_VERSION_3);
    case '2': return SetCompact(text, TypeHolder::URL_VERSION_2);
    default: return Decode_V1(text);
  }
}

// Elements are gathered during the scan and stored only after it ends. The bag is not emptied
// first, so the text adds to what is there, and the elements taken before a failure are stored
// even though the result is then false.
bool CWireObject::SetCompact(std::string_view text, TypeHolder::UrlVersion textVersion) {
  // One element a "&" at most (nested ones count too): one allocation for the entries.
  const auto elements = static_cast<std::size_t>(std::count(text.begin(), text.end(), '&'));
  detail::EntriesInIdOrder read(elements);
  auto take = [&](const detail::CompactElement& element) {
    // A nested value is a bag's and a bag's value is nested; nothing deeper than the bound.
    const std::optional<uint32_t> flags = detail::ParseFlagsField(element.flags);
    if (!flags) return false;
    const bool bag = (*flags & kBagFlag) != 0 || (*flags & kKindMask) == TypeHolder::tcPropBag;
    if (element.tooDeep || element.nested != bag) return false;
    // The holder needs both versions: the bag's own, and that of the text the value was written
    // in.
    HolderPtr holder = detail::CreateElementHolder(element.value, *flags, m_urlVersion, textVersion);
    if (!holder) return false;
    const std::optional<int32_t> id = detail::ParsePropertyIdField(element.id, textVersion);
    if (!id) return false;
    read.add(*id, holder);
    return true;
  };
  const ScanResult result = detail::ScanCompactText(text, take);
  // Room for the entries already held plus the upper bound from the text, made once before the
  // stores.
  m_props.reserve(m_props.size() + elements);
  read.storeInIdOrder([this](int32_t id, const HolderPtr& holder) { SetPropW(id, holder); });
  return ResultOf(result, "state == foundValue", std::to_string(result.state) + ":");
}

// Works like SetCompact, gathering first and storing after the scan, but each element has four
// URL-encoded fields and its property is given by name.
bool CWireObject::Decode_V1(std::string_view text) {
  // The "&" stands between elements here, so two of them mean three entries.
  detail::EntriesInIdOrder read(static_cast<std::size_t>(std::count(text.begin(), text.end(), '&')) + 1);
  auto take = [&](const detail::WideElement& element) {
    SWCharString name, value, flagsText, kindText;
    // An empty name is refused at once, while an empty value passes this check.
    if (!CNameValuePairs::URLStrDecode(element.name, name) || name.isEmpty() ||
        !CNameValuePairs::URLStrDecode(element.value, value) ||
        !CNameValuePairs::URLStrDecode(element.flags, flagsText) ||
        !CNameValuePairs::URLStrDecode(element.kind, kindText))
      return false;
    const std::optional<uint32_t> flags = WideFlags(flagsText.view());
    uint32_t kind = 0;
    if (!Dunlib400::SWCharStringConv::FromString(kindText.view(), kind)) {
      ZEP_REPORT_ASSERTION("SWCharStringConv::FromString( str, value )");
      return false;
    }
    if (!flags) return false;
    // The bag flag wins over the kind field, which must still have been a readable number.
    if (*flags & kBagFlag) kind = 63;
    HolderPtr holder = TypeHolder::CreateTypeHolder(value, static_cast<CORBA::TCKind>(kind), m_urlVersion,
                                                    TypeHolder::URL_VERSION_1);
    if (!holder) return false;
    // The lookup gives an unknown name a new dynamic id, and those are limited in number. Doing it
    // after the other checks keeps a bad element from using one up.
    const int32_t id = LookupProperty(SWCharStringCI(name));
    // Zero means that the table could not be built or has no dynamic ids left; the name "#0#" also
    // ends here.
    if (id == 0) return false;
    // This overload of CreateTypeHolder is not given the flag word, so it is set here, before the
    // holder is handed on.
    holder->setFlag(static_cast<int32_t>(*flags));
    read.add(id, holder);
    return true;
  };
  const ScanResult result = detail::ScanWideText(text, take);
  read.storeInIdOrder([this](int32_t id, const HolderPtr& holder) { SetPropW(id, holder); });
  return ResultOf(result, "state == foundFlag", std::string());
}

}  // namespace Zeplibhelper400
