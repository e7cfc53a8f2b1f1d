#include "cmsinfostore.h"

#include <dunlib/refcount.h>
#include <dunlib/szepstring.h>
#include <zeplibhelper/wireob.h>

#include "cmsiterator.h"
#include "lineoutput.h"
#include "cmsquery.h"
#include "cmsrefusal.h"
#include "cmsrows.h"

namespace StandInCms {

// The table, pusher and models are borrowed and must outlive the store; the BOA reference is
// duplicated and released by boa_.
CmsInfoStore::CmsInfoStore(TableFile& table, CmsPusher& pusher, AppliedModels& applied, ServerRecord self,
                           StoreModes modes, CORBA::BOA_ptr boa)
    : table_(table), pusher_(pusher), applied_(applied), self_(std::move(self)), modes_(modes), boa_(CORBA::BOA::_duplicate(boa)) {}

void CmsInfoStore::DisposeIterators() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (CmsIterator* iterator : iterators_) iterator->_dispose();
  // Emptying the list keeps a second call from disposing the same servants again.
  iterators_.clear();
}

CORBA::Long CmsInfoStore::queryEx3(CORBA::Long, CORBA::Long, const CORBA::WChar* queryText,
                                   ZEP_ZEPi_InfoWireObjects3_out objects,
                                   ZEP_ZEPi_InfoObjectWireIteratorEx3_out iterator) {
  const Dunlib400::SWCharString text = Dunlib400::SZEPString::FromWire(queryText);
  ZepDemo::WriteLine("query " + ZepDemo::Printable(text.view()));
  if (modes_.systemException) throw CORBA::NO_RESOURCES(0, CORBA::COMPLETED_NO);
  const std::optional<Query> query = ParseQuery(text.view());
  if (!query) RefuseQuery(text.c_str());

  std::string tableError;
  const Table table = table_.Current(tableError);
  // A table error is just reported; the query is still answered from the table that Current
  // returned.
  if (!tableError.empty()) ZepDemo::WriteLine("table " + tableError);
  std::vector<ZEP_ZEPi_info_wire_ob3> rows = AnswerQuery(*query, table, self_);

  const size_t total = rows.size();
  // With pageSize 2 and 5 rows, first is 2, the iterator gets the other 3 and the call returns 5.
  // A pageSize of 0 puts all rows in the first sequence.
  const size_t first = modes_.pageSize == 0 ? total : std::min<size_t>(modes_.pageSize, total);
  ZEP_ZEPi_InfoWireObjects3_var sequence = new ZEP_ZEPi_InfoWireObjects3;
  sequence->length(static_cast<CORBA::ULong>(first));
  for (CORBA::ULong i = 0; i < first; ++i) sequence[i] = rows[i];
  objects = sequence._retn();

  // The out reference needs a value on the path without an iterator too, and nil tells the client
  // that no rows follow.
  iterator = ZEP_ZEPi_InfoObjectWireIteratorEx3::_nil();
  if (first < total || modes_.endlessIterator) {
    std::vector<ZEP_ZEPi_info_wire_ob3> rest(rows.begin() + static_cast<std::ptrdiff_t>(first), rows.end());
    // The endless iterator repeats the whole query, so it starts again from the first row.
    if (modes_.endlessIterator) rest = rows;
    auto* servant = new CmsIterator(std::move(rest), modes_.pageSize, modes_.endlessIterator);
    // The servant is made ready with the BOA before _this hands out its reference.
    servant->_obj_is_ready(boa_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      iterators_.push_back(servant);
    }
    iterator = servant->_this();
  }
  return static_cast<CORBA::Long>(total);
}

void CmsInfoStore::free() { ZepDemo::WriteLine("free"); }

CORBA::Long CmsInfoStore::register_query(CORBA::Long, const CORBA::WChar* queryText, CORBA::Long,
                                         ZEP_ZEPi_InfoCollectionListener_ptr listener) {
  const Dunlib400::SWCharString text = Dunlib400::SZEPString::FromWire(queryText);
  ZepDemo::WriteLine("register_query " + ZepDemo::Printable(text.view()));
  CORBA::Long queryId = 0;
  if (CORBA::is_nil(listener) || !pusher_.Register(std::u16string(text.view()), listener, queryId))
    RefuseQuery(text.c_str());
  return queryId;
}

CORBA::Long CmsInfoStore::commit(CORBA::Long, const ZEP_ZEPi_InfoWireObjects& objects,
                                 ZEP_ZEPi_InfoWireObjects_out committed) {
  using Zeplibhelper400::CWireObject;
  for (CORBA::ULong i = 0; i < objects.length(); ++i) {
    const Dunlib400::SWCharString server = Dunlib400::SZEPString::FromWire(objects[i].name);
    Dunlib400::CSmartRefCountPtr<CWireObject> response(
        new CWireObject(objects[i].propBag, Zeplibhelper400::TypeHolder::URL_VERSION_2));
    std::optional<std::string> model = applied_.Merge(std::u16string(server.view()), *response);
    // Responses before the refused one stay merged, since each is applied as the loop reaches it.
    if (!model) RefuseQuery(server.c_str());
    ZepDemo::WriteLine("commit " + *model);
  }
  committed = new ZEP_ZEPi_InfoWireObjects(objects);
  return static_cast<CORBA::Long>(objects.length());
}

void CmsInfoStore::freeEx3(CORBA::Long) { ZepDemo::WriteLine("freeEx3"); }

void CmsInfoStore::RaiseRefusal(const char16_t* operation) { RefuseOperation(operation); }

}  // namespace StandInCms
