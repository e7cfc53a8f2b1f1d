#ifndef ZEPLIBHELPER_YORVSIMPLEFACTORY2_H
#define ZEPLIBHELPER_YORVSIMPLEFACTORY2_H

// YORVSimpleFactory2: the server factory of a server whose configuration
// and enabled state the CMS manages. Besides what YORVSimpleFactory does it
//   - takes the CMS's state-change messages (triggerStateChangeNotifications):
//     keeps their services, container, enterprise node and install as its
//     model and the first accepted server object as the baseline, ignores
//     stale messages (SI_OBJ_VERSION), applies the configuration, audit and
//     target-state changes of later ones, calls the hooks below and returns
//     the response the host sends back;
//   - hands out readers of the desired and actual configuration and
//     publishes what the server applied and its enabled state into the
//     response to the next message;
//   - answers questions about its model (ids and names, objects, edges,
//     placeholders), also as the configuration classes' SIConfigBuilderHelper.
//
//   class MyFactory : public YORVSimpleFactory2 {
//     void SIConfigChangeNotification() override {
//       auto reader = getConfigReader();            // resolve, then publish:
//       SIConfigActualBuilder services(*this, SIConfigHelper::SERVICE_EDGE), containers(...);
//       publishConfiguration(services, containers, true);
//     }
//   };
//   auto response = factory->triggerStateChangeNotifications(message.get());
//   if (response && response->GetCount() > 0) ... send it to the CMS
//
// Hooks (protected, virtual) run on the message's thread while it holds
// the factory's recursive mutex; publishing and queries from them reenter
// it. The publishing operations hold it throughout, so publications from
// other threads are serialised with messages. Readers and queries work on
// copies of the baseline made under the mutex.
//
// killServer(0xFFFF) calls the hosting SIServer's stop() on the calling (ORB)
// thread and returns; stop() must therefore not wait for the ORB to end.
// Without a hosting server, or when stop() throws, the process exits at once
// with status -1 (255), without static destructors.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <dunlib/containers.h>
#include <dunlib/paramlineargs.h>
#include <dunlib/refcount.h>
#include <dunlib/siservercontroller.h>
#include <dunlib/swcharstring.h>
#include <zepinames.h>
#include <zeplibhelper/siconfigbuilderhelper.h>
#include <zeplibhelper/sistateerror.h>
#include <zeplibhelper/wireob.h>
#include <zeplibhelper/yorvsimplefactory.h>

namespace Zeplibhelper400 {

class SIConfigActualBuilder;
class SIConfigActualReader;
class SIConfigBuilder;
class SIConfigReader;

namespace detail::servermodel {
class PrivateData;
}

class YORVSimpleFactory2 : public YORVSimpleFactory, public SIConfigBuilderHelper {
 public:
  using STATE_ERROR = SIStateError;
  using WireObjectPtr = Dunlib400::CSmartRefCountPtr<const CWireObject>;
  using ObjectList = std::vector<WireObjectPtr>;
  using PlaceholderMap = std::map<Dunlib400::SWCharString, Dunlib400::SWCharString>;
  using PrivateData = detail::servermodel::PrivateData;

  YORVSimpleFactory2(CORBA::ORB_ptr orb, const Dunlib400::SWCharString& s1, const Dunlib400::SWCharString& s2,
                     const Dunlib400::SWCharString& s3, const Dunlib400::SWCharString& s4,
                     const Dunlib400::SWCharString& s5, const Dunlib400::SWCharString& s6,
                     const Dunlib400::SWCharString& s7, const Dunlib400::SWCharString& s8,
                     const Dunlib400::SWCharString& s9, bool registerFactory,
                     Dunlib400::CSmartRefCountPtr<Dunlib400::SIServer> server, const Dunlib400::CParamLineArgs& arguments);
  YORVSimpleFactory2(CORBA::ORB_ptr orb, const Dunlib400::SWCharString& s1, const Dunlib400::SWCharString& s2,
                     const Dunlib400::SWCharString& s3, const Dunlib400::SWCharString& s4,
                     const Dunlib400::SWCharString& s5, const Dunlib400::SWCharString& s6,
                     const Dunlib400::SWCharString& s7, const Dunlib400::SWCharString& s8,
                     const Dunlib400::SWCharString& s9, bool registerFactory);
  ~YORVSimpleFactory2() override;

  // The response to message, or empty for a null or stale message. Throws
  // STATE_ERROR (incomplete model, update before the first full message),
  // std::bad_alloc, and what a hook throws.
  WireObjectPtr triggerStateChangeNotifications(const CWireObject* message);
  void killServer(CORBA::UShort how) override;

  // --- Configuration and enabled state.
  Dunlib400::CSmartRefCountPtr<SIConfigReader> getConfigReader();
  Dunlib400::CSmartRefCountPtr<SIConfigActualReader> getConfigActualReader();
  bool getDesiredEnableState() const;
  // The actual sets of both sides, SI_CONFIG_ERROR and (invalid) the
  // disabled state; false without a model or when a set names an object the
  // model lacks (the pending response is then left as it was).
  bool publishConfiguration(const SIConfigActualBuilder& services, const SIConfigActualBuilder& containers,
                            bool configIsValid);
  // Desired-value builders cannot be published: false.
  bool publishConfiguration(const SIConfigBuilder& services, const SIConfigBuilder& containers);
  bool publishServerEnabledStatus(bool enable);
  bool publishServerDisabledWithError(int32_t errorId);

  // --- The model. Maps and lists are added to; record sequences replaced.
  bool getParentEnterpriseNodeNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) override;
  bool getParentServiceNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) override;
  bool getParentContainerNameAndIdMaps(IdToNameMap& idToName, NameToIdMap& nameToId) override;
  bool getParentServiceObjects(ObjectList& objects);
  bool getParentServiceObjects(ZEP_ZEPi_InfoWireObjects_var& records);
  bool getParentServiceObjects(ZEP_ZEPi_InfoWireObjects3_var& records);
  bool getParentEnterpriseNodeObject(ObjectList& objects);
  bool getParentEnterpriseNodeObject(ZEP_ZEPi_InfoWireObjects_var& records);
  bool getParentEnterpriseNodeObject(ZEP_ZEPi_InfoWireObjects3_var& records);
  bool getParentContainerObject(ObjectList& objects);
  bool getParentContainerObject(ZEP_ZEPi_InfoWireObjects_var& records);
  bool getParentContainerObject(ZEP_ZEPi_InfoWireObjects3_var& records);
  bool lookupSmartServerObjectsByCUID(const Dunlib400::SIArray<Dunlib400::SWCharString>& ids, ObjectList& objects);
  bool lookupSmartServerObjectsByCUID(const Dunlib400::SIArray<Dunlib400::SWCharString>& ids,
                                      const Dunlib400::SWCharString& unused, ZEP_ZEPi_InfoWireObjects_var& records);
  bool lookupSmartServerObjectsByCUID(const Dunlib400::SIArray<Dunlib400::SWCharString>& ids,
                                      const Dunlib400::SWCharString& unused, ZEP_ZEPi_InfoWireObjects3_var& records);
  // Copies of the baseline's edges.
  WireObjectPtr getServiceEdge(int32_t id);
  WireObjectPtr getServiceEdge(const Dunlib400::SWCharString& name);
  WireObjectPtr getContainerEdge(int32_t id);
  WireObjectPtr getContainerEdge(const Dunlib400::SWCharString& name);
  bool lookupParentServiceCUIDByName(const Dunlib400::SWCharString& name, Dunlib400::SWCharString& cuid);
  bool lookupParentServiceContainerCUIDByName(const Dunlib400::SWCharString& name, Dunlib400::SWCharString& cuid);
  // Copies of the baseline's SI_HOSTED_SERVICES and SI_CONFIGURED_CONTAINERS.
  bool getConfigInfo(bool unused, WireObjectPtr& services, WireObjectPtr& container, bool& unusedOut);
  bool isConfigStale() const;
  bool getPlaceholderMap(PlaceholderMap& map);
  bool getInvertedPlaceholderMap(PlaceholderMap& map);
  static void GetRequiredServerProperties(std::vector<int32_t>& ids);
  static void GetRequiredServiceProperties(std::vector<int32_t>& ids);
  static void GetRequiredInstallProperties(std::vector<int32_t>& ids);
  static void GetRequiredEnterpriseNodeProperties(std::vector<int32_t>& ids);
  static void GetRequiredContainerProperties(std::vector<int32_t>& ids);

 protected:
  // Default: a server without parameters publishes an empty valid
  // configuration; one with parameters is published invalid (disabled).
  virtual void SIConfigChangeNotification();
  virtual void SIEnableNotification(bool enabled) {}
  // Default: SIConfigChangeNotification again while the configuration is not valid.
  virtual void SIServerTokenNotification(const Dunlib400::SWCharString& token);
  virtual void SIAuditFieldsChangeNotification() {}

  static WireObjectPtr GetEdgeBag(const WireObjectPtr& edges, int32_t id);

 private:
  class Host;

  bool publishServiceEnabledStatusHelper(bool enabled, int32_t errorId);
  Dunlib400::CSmartRefCountPtr<CWireObject> createServerUpdateObject();

  std::unique_ptr<PrivateData> m_pd;
};

}  // namespace Zeplibhelper400

#endif
