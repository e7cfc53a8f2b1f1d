#ifndef ZEPDEMO_STATECHANGELISTENER_H
#define ZEPDEMO_STATECHANGELISTENER_H

// The host's side of the CMS's state-change pushes for a configurable
// server: a listener, registered with the CMS's InfoStore for the server's
// name, that hands each message pushed to the factory's
// triggerStateChangeNotifications and sends a non-empty response back by
// commit (on the push's thread, holding no lock of the factory). What
// became of each message goes to the report given. Pushes are handled one
// at a time.
//
//   auto* listener = new StateChangeListener(*factory, report);
//   listener->_obj_is_ready(boa);
//   listener->Register(orb, cmsFactoryIor, u"demo.SampleServer");
//   ...
//   listener->Close();     // before the factory goes
//   listener->_dispose();

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include <omniORB4/CORBA.h>
#include <zepinames.h>
#include <zeplibhelper/yorvsimplefactory2.h>

namespace ZepDemo {

class StateChangeListener : public ZEP_ZEPi_InfoCollectionListener_skel {
 public:
  struct Outcome {
    bool answered = false;                          // a response went back
    std::optional<Zeplibhelper400::SIStateError> refused;  // the factory threw this
  };
  using Report = std::function<void(const Outcome&)>;

  StateChangeListener(Zeplibhelper400::YORVSimpleFactory2& factory, Report report);

  // Asks the InfoStore of the CMS whose factory has this IOR to push the
  // server's state changes here; throws what the calls raise.
  void Register(CORBA::ORB_ptr orb, const char* cmsFactoryIor, const std::u16string& serverName);

  // Later pushes are ignored; returns once a push under way is done.
  void Close();

  void push(CORBA::Long queryId, const ZEP_ZEPi_InfoWireObjects& objects) override;
  void free() override {}

 private:
  void Commit(const ZEP_ZEPi_info_wire_ob& message, const Zeplibhelper400::CWireObject& response);

  Zeplibhelper400::YORVSimpleFactory2& factory_;
  const Report report_;
  std::mutex mutex_;  // held through each push
  ZEP_ZEPi_InfoStore_var store_;
  bool closed_ = false;
};

}  // namespace ZepDemo

#endif
