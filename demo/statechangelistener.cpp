/*
 * Relays state changes from a CMS's InfoStore to a local factory and commits the answers. Register
 * has to come first, since it stores the reference push commits through. One mutex guards that
 * reference and the closed flag; push keeps it across a whole batch.
 */
#include "statechangelistener.h"

#include <dunlib/szepstring.h>
#include <implservnames.h>

namespace ZepDemo {

using Zeplibhelper400::CWireObject;
using Zeplibhelper400::YORVSimpleFactory2;

StateChangeListener::StateChangeListener(YORVSimpleFactory2& factory, Report report)
    : factory_(factory), report_(std::move(report)) {}

void StateChangeListener::Register(CORBA::ORB_ptr orb, const char* cmsFactoryIor, const std::u16string& serverName) {
  CORBA::Object_var object = orb->string_to_object(cmsFactoryIor);
  ImplServ_YORVFactory_var factory = ImplServ_YORVFactory::_narrow(object);
  if (CORBA::is_nil(factory)) throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
  CORBA::Object_var service = factory->newService(L"InfoStore", L"");
  ZEP_ZEPi_InfoStore_var store = ZEP_ZEPi_InfoStore::_narrow(service);
  if (CORBA::is_nil(store)) throw CORBA::BAD_PARAM(0, CORBA::COMPLETED_NO);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set before register_query, so a push arriving during that call already finds the store; the
    // lock is released by then, so that push can proceed.
    store_ = ZEP_ZEPi_InfoStore::_duplicate(store);
  }
  ZEP_ZEPi_InfoCollectionListener_var self = _this();
  const Dunlib400::SZEPString name{std::u16string_view(serverName)};
  store->register_query(0, name.wchar(), 0, self);
}

void StateChangeListener::Close() {
  // The mutex is not recursive and push holds it while calling the report, so the report must not
  // call Close.
  std::lock_guard<std::mutex> lock(mutex_);
  closed_ = true;
}

void StateChangeListener::push(CORBA::Long, const ZEP_ZEPi_InfoWireObjects& objects) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (closed_) return;
  for (CORBA::ULong i = 0; i < objects.length(); ++i) {
    YORVSimpleFactory2::WireObjectPtr message(new CWireObject(objects[i].propBag, Zeplibhelper400::TypeHolder::URL_VERSION_2));
    Outcome outcome;
    try {
      YORVSimpleFactory2::WireObjectPtr response = factory_.triggerStateChangeNotifications(message.get());
      // A null response or one with a count of 0 leaves answered false, and nothing is committed.
      outcome.answered = response && response->GetCount() > 0;
      if (outcome.answered) Commit(objects[i], *response);
    } catch (Zeplibhelper400::SIStateError error) {
      // Caught per message, so a refusal is reported and the loop goes on.
      outcome.refused = error;
    }
    if (report_) report_(outcome);
  }
}

// Called with the mutex held.
void StateChangeListener::Commit(const ZEP_ZEPi_info_wire_ob& message, const CWireObject& response) {
  ZEP_ZEPi_InfoWireObjects answer;
  answer.length(1);
  // Copying the message keeps its other fields; only propBag is then passed to Get.
  answer[0] = message;
  response.Get(answer[0].propBag, CWireObject::ePropNone, false);
  ZEP_ZEPi_InfoWireObjects_var committed;
  store_->commit(0, answer, committed.out());
}

}  // namespace ZepDemo
