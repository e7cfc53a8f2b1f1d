#ifndef ZEPLIBHELPER_SERVERMODEL_PRIVATEDATA_H
#define ZEPLIBHELPER_SERVERMODEL_PRIVATEDATA_H

// PrivateData: the state of a configurable server factory: the hosting
// server, its arguments, the flags of its configuration and enabled state,
// its model (the last services array, container, enterprise node and install
// a message carried, and the baseline server object) and the pending update
// object.
//
// One recursive mutex (mutex()) guards every field; each accessor takes it
// for the access, and getters hand out counted references that outlive the
// lock and a later replacement. A caller that must see several fields at
// once holds mutex() across the calls (the state-change message does).

#include <dunlib/jtc.h>
#include <dunlib/paramlineargs.h>
#include <dunlib/siservercontroller.h>

#include "modelids.h"

namespace Zeplibhelper400::detail::servermodel {

// The parts of a model besides the server object.
struct ModelParts {
  ConstBagPtr services;
  ConstBagPtr container;
  ConstBagPtr node;
  ConstBagPtr install;

  // Each part other has replaces this one's.
  void TakeOver(const ModelParts& other);
};

class PrivateData {
 public:
  using ServerPtr = Dunlib400::CSmartRefCountPtr<Dunlib400::SIServer>;

  PrivateData(ServerPtr server, const Dunlib400::CParamLineArgs& arguments);
  PrivateData(const PrivateData&) = delete;
  PrivateData& operator=(const PrivateData&) = delete;

  Dunlib400::JTCRecursiveMutex& mutex() const noexcept { return m_mutex; }

  ServerPtr getServer() const;
  BagPtr getServerObject() const;
  ConstBagPtr getNode() const;
  ConstBagPtr getInstall() const;
  ConstBagPtr getContainer() const;
  ConstBagPtr getServices() const;
  BagPtr getUpdateObject() const;
  ModelParts getParts() const;

  void setServerObject(const BagPtr& object);
  void setNode(const ConstBagPtr& object);
  void setInstall(const ConstBagPtr& object);
  void setContainer(const ConstBagPtr& object);
  void setServices(const ConstBagPtr& object);
  void setUpdateObject(const BagPtr& object);
  void setParts(const ModelParts& parts);

  void setConfigStale(bool stale);
  bool isConfigStale() const;
  void setConfigValid(bool valid);
  bool isConfigValid() const;
  void setDesiredEnableState(bool enabled);
  bool getDesiredEnableState() const;

  // Every missing part reported, not only the first.
  bool modelIsComplete() const;
  bool modelIsCompleteExceptForServer() const;
  // The same test of parts that are not (yet) held.
  static bool IsCompleteExceptForServer(const ModelParts& parts);

 private:
  template <class T>
  T read(const T& field) const;
  template <class T>
  void write(T& field, const T& value);

  mutable Dunlib400::JTCRecursiveMutex m_mutex;
  const ServerPtr m_server;
  const Dunlib400::CParamLineArgs m_arguments;  // kept, not read
  bool m_configStale = true;
  bool m_desiredEnabled = false;
  bool m_configValid = false;
  ModelParts m_parts;
  BagPtr m_serverObj;
  BagPtr m_updateObject;
};

}  // namespace Zeplibhelper400::detail::servermodel

#endif
