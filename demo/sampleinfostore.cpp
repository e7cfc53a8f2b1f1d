/*
 * A query first passes CheckTable, which throws unless the text names the sample table; RowsWithin
 * then turns the limit into a row count, and that many leading entries of kSampleObjects are
 * converted to wire rows. queryEx3 builds them with ToWire3 and adds the server name, while query
 * uses the older form from ToWire. The limit is atomic, so SetMaxRows may run while other threads
 * answer queries. Operations not overridden here end in RaiseRefusal.
 */
#include "sampleinfostore.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/abuse.h>

#include "infowireobject.h"
#include "lineoutput.h"

namespace ZepDemo {
namespace {

// The table every query of the sample repository must name.
constexpr std::wstring_view kSampleTable = L"KX_INFOOBJECTS";
// The longest table name a refusal quotes.
constexpr size_t kMaxQuotedTable = 64;

// The server's error numbers and the texts of their messages (demo/resources).
constexpr int16_t kErrorNoSuchTable = 10;
constexpr int32_t kMessageNoSuchTable = 90001;
constexpr int16_t kErrorFixedObjects = 11;
constexpr int32_t kMessageFixedObjects = 90002;

// parentId is the uid of the object that contains this one, 0 for the root: 23 lies in 17, which
// lies in 4.
struct SampleObject {
  uint32_t uid;
  uint32_t parentId;
  const wchar_t* name;
  uint16_t objType;
  const wchar_t* description;
};

// The order matters because a row limit cuts from the end: a limit of 2 leaves uids 4 and 17.
// Parents stand before their children, so a cut never leaves a row without its parent.
constexpr SampleObject kSampleObjects[] = {
    {4, 0, L"Root Folder", 1, L"Top of the sample repository"},
    {17, 4, L"Reports", 1, L"Folder of the sample reports"},
    {23, 17, L"Quarterly Sales", 2, L"Sales per region and quarter"},
    {24, 17, L"Stock Levels", 2, L"Stock per warehouse"},
    {31, 4, L"Administrators", 3, L"User group of the administrators"},
};

ZEP_property StringProperty(const wchar_t* name, const wchar_t* value) {
  ZEP_property property;
  property.name = name;
  property.value <<= value;
  property.flag = 0;
  return property;
}

ZEP_property LongProperty(const wchar_t* name, int32_t value) {
  ZEP_property property;
  property.name = name;
  // The cast selects the insertion for the IDL long, which fixes the type the receiver finds in
  // the Any.
  property.value <<= static_cast<CORBA::Long>(value);
  property.flag = 0;
  return property;
}

InfoObjectHeader HeaderOf(const SampleObject& sample) {
  return {sample.uid, sample.parentId, sample.name, sample.objType};
}

ZEP_ZEPi_info_wire_ob ToWire(const SampleObject& sample) {
  ZEP_ZEPi_info_wire_ob ob = WithHeader<ZEP_ZEPi_info_wire_ob>(HeaderOf(sample));
  // The length must be set before the elements are written, and raised along with any property
  // added below.
  ob.propBag.length(3);
  ob.propBag[0] = StringProperty(L"SI_DESCRIPTION", sample.description);
  ob.propBag[1] = LongProperty(L"SI_ID", static_cast<int32_t>(sample.uid));
  ob.propBag[2] = StringProperty(L"SI_NAME", sample.name);
  return ob;
}

// The version-3 form of a sample object, with the name of the server that answers.
ZEP_ZEPi_info_wire_ob3 ToWire3(const SampleObject& sample, const std::u16string& serverName) {
  using Dunlib400::SWCharString;
  const Dunlib400::CSmartRefCountPtr<Zeplibhelper400::CWireObject> bag(
      new Zeplibhelper400::CWireObject(Zeplibhelper400::TypeHolder::UrlVersion(3)));
  bag->SetPropString(u"SI_DESCRIPTION", Dunlib400::SZEPString::FromWire(sample.description).c_str(), 0);
  bag->SetPropLong(u"SI_ID", static_cast<int32_t>(sample.uid), 0);
  bag->SetPropString(u"SI_NAME", Dunlib400::SZEPString::FromWire(sample.name).c_str(), 0);
  bag->SetPropString(u"SI_SERVER_NAME", serverName.c_str(), 0);
  return InfoWireObject3(HeaderOf(sample), *bag);
}

// Folds the case of the whole query, so that "from kx_infoobjects" is recognised too.
std::wstring Upper(std::wstring_view text) {
  std::wstring upper(text);
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return upper;
}

// The word after the last " FROM " of the query, at most kMaxQuotedTable
// characters of it; empty when there is none.
std::wstring TableOf(const CORBA::WChar* queryText) {
  // A null query is treated as empty text; it then yields no table name and is refused.
  const std::wstring query = Upper(queryText ? queryText : L"");
  const std::wstring_view from = L" FROM ";
  // The last match wins, and the spaces are part of it, so a FROM next to a tab or line break is
  // not found.
  const size_t at = query.rfind(from);
  if (at == std::wstring::npos) return std::wstring();
  const size_t start = query.find_first_not_of(L' ', at + from.size());
  if (start == std::wstring::npos) return std::wstring();
  const size_t end = query.find(L' ', start);
  // Without a following space, end is npos and the difference is huge, so the minimum is 64 and
  // substr stops at the end of the text. In "SELECT SI_ID FROM KX_INFOOBJECTS" the match is at 12,
  // start is 18, and the 14 characters of the name come back.
  return query.substr(start, std::min(end - start, kMaxQuotedTable));
}

// zep_abuse with the message "no table %1" when the query names another table.
void CheckTable(const CORBA::WChar* queryText) {
  // A name cut to 64 characters cannot equal the 14-character sample table by accident.
  const std::wstring table = TableOf(queryText);
  if (table == kSampleTable) return;
  const Dunlib400::SWCharString quoted = Dunlib400::SZEPString::FromWire(table);
  throw Zeplibhelper400::abuse(__FILE__, kErrorNoSuchTable, nullptr, kMessageNoSuchTable, quoted.c_str(), nullptr,
                               nullptr, nullptr);
}

// How many of the sample objects a query answers under the limit.
CORBA::ULong RowsWithin(int32_t maxRows) {
  // Negative limits become 0 before the unsigned conversion, which would otherwise turn -1 into a
  // huge value and let every row through. A limit of 3 gives 3 rows, INT32_MAX gives all 5.
  return static_cast<CORBA::ULong>(std::min<size_t>(std::size(kSampleObjects), static_cast<size_t>(std::max(maxRows, 0))));
}

}  // namespace

SampleInfoStore::SampleInfoStore(std::u16string serverName) : serverName_(std::move(serverName)) {}

CORBA::Long SampleInfoStore::queryEx3(CORBA::Long /*flags*/, CORBA::Long options, const CORBA::WChar* queryText,
                                      ZEP_ZEPi_InfoWireObjects3_out objects,
                                      ZEP_ZEPi_InfoObjectWireIteratorEx3_out iterator) {
  // Checked before the pause, so a query on another table is refused at once even when marked.
  CheckTable(queryText);
  // Tests a single bit, so the mark can be combined with other options.
  if (options & kMarkedQuery) {
    WriteLine("marked query, answering in " + std::to_string(kMarkedPauseMs) + " ms");
    std::this_thread::sleep_for(std::chrono::milliseconds(kMarkedPauseMs));
  }
  // Read once, after the pause: a limit changed meanwhile still applies, and the length and the
  // loop agree on it.
  const CORBA::ULong rows = RowsWithin(maxRows_);
  // The _var owns the rows until _retn, so a conversion that throws leaks nothing.
  ZEP_ZEPi_InfoWireObjects3_var result = new ZEP_ZEPi_InfoWireObjects3;
  result->length(rows);
  for (CORBA::ULong index = 0; index < rows; ++index) result[index] = ToWire3(kSampleObjects[index], serverName_);
  objects = result._retn();
  // All rows are already in the sequence, and the out parameter still needs a value.
  iterator = ZEP_ZEPi_InfoObjectWireIteratorEx3::_nil();
  return static_cast<CORBA::Long>(rows);
}

// Nothing is kept between calls, so there is nothing to release.
void SampleInfoStore::freeEx3(CORBA::Long) {}

CORBA::Long SampleInfoStore::query(CORBA::Long /*flags*/, const CORBA::WChar* queryText,
                                   ZEP_ZEPi_InfoWireObjects_out objects) {
  CheckTable(queryText);
  const CORBA::ULong rows = RowsWithin(maxRows_);
  ZEP_ZEPi_InfoWireObjects_var result = new ZEP_ZEPi_InfoWireObjects;
  result->length(rows);
  for (CORBA::ULong index = 0; index < rows; ++index) result[index] = ToWire(kSampleObjects[index]);
  objects = result._retn();
  return static_cast<CORBA::Long>(rows);
}

void SampleInfoStore::free() {}

// abuse throws from its constructor; the throw in front tells the compiler.
void SampleInfoStore::RaiseRefusal(const char16_t*) {
  // Always throws, so the NO_IMPLEMENT fallback in Refuse is not reached for this class.
  throw Zeplibhelper400::abuse(__FILE__, kErrorFixedObjects, nullptr, kMessageFixedObjects, nullptr, nullptr,
                               nullptr, nullptr);
}

}  // namespace ZepDemo
