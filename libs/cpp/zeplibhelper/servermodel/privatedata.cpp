/*
 * Keeps the model parts, the baseline server object, the update object and the state flags behind
 * one recursive mutex. Getters and setters go through two small templates that lock for the length
 * of one copy. For bags that copy is a pointer, so the lock does not cover later use of the
 * contents; code that reads or changes the baseline in place has to hold the mutex itself. The
 * completeness checks report what is missing through a shared helper.
 */
#include "privatedata.h"

#include "assertreport.h"

namespace Zeplibhelper400::detail::servermodel {

namespace {

using Lock = Dunlib400::JTCSynchronized<Dunlib400::JTCRecursiveMutex>;

// One row of a completeness check: whether the part is there, the condition text for the report
// and the part's name in the message.
struct PartCheck {
  bool present;
  const char* expression;
  const char* missing;
};

// Reports each missing part under the operation's name.
bool AllPresent(std::initializer_list<PartCheck> checks, const std::string& operation) {
  bool complete = true;
  // Goes on after a missing part, so a model lacking services and node gives two reports from one
  // call.
  for (const PartCheck& check : checks) {
    if (check.present) continue;
    ZEP_REPORT_ASSERTION(check.expression, "YORVSimpleFactory2::PrivateData::" + operation + " - missing " + check.missing);
    complete = false;
  }
  return complete;
}

}  // namespace

// Merges by part: one that other lacks keeps its present value, so this can replace parts but not
// clear them. If other has just a node, the node changes and the remaining three stay.
void ModelParts::TakeOver(const ModelParts& other) {
  for (auto [mine, theirs] : {std::pair{&services, &other.services}, std::pair{&container, &other.container},
                              std::pair{&node, &other.node}, std::pair{&install, &other.install}}) {
    if (*theirs) *mine = *theirs;
  }
}

PrivateData::PrivateData(ServerPtr server, const Dunlib400::CParamLineArgs& arguments)
    : m_server(std::move(server)), m_arguments(arguments) {}

template <class T>
T PrivateData::read(const T& field) const {
  // The return value is copied before the lock is released.
  Lock lock(m_mutex);
  return field;
}

template <class T>
void PrivateData::write(T& field, const T& value) {
  Lock lock(m_mutex);
  field = value;
}

// Needs no lock, as nothing here changes m_server after the constructor.
PrivateData::ServerPtr PrivateData::getServer() const { return m_server; }
BagPtr PrivateData::getServerObject() const { return read(m_serverObj); }
ConstBagPtr PrivateData::getNode() const { return read(m_parts.node); }
ConstBagPtr PrivateData::getInstall() const { return read(m_parts.install); }
ConstBagPtr PrivateData::getContainer() const { return read(m_parts.container); }
ConstBagPtr PrivateData::getServices() const { return read(m_parts.services); }
BagPtr PrivateData::getUpdateObject() const { return read(m_updateObject); }
// Copies the four pointers under one lock; separate getter calls could mix parts from before and
// after a setParts.
ModelParts PrivateData::getParts() const { return read(m_parts); }

// Stores the caller's pointer, so later changes made through it show in the baseline.
void PrivateData::setServerObject(const BagPtr& object) { write(m_serverObj, object); }
void PrivateData::setNode(const ConstBagPtr& object) { write(m_parts.node, object); }
void PrivateData::setInstall(const ConstBagPtr& object) { write(m_parts.install, object); }
void PrivateData::setContainer(const ConstBagPtr& object) { write(m_parts.container, object); }
void PrivateData::setServices(const ConstBagPtr& object) { write(m_parts.services, object); }
void PrivateData::setUpdateObject(const BagPtr& object) { write(m_updateObject, object); }
void PrivateData::setParts(const ModelParts& parts) { write(m_parts, parts); }

void PrivateData::setConfigStale(bool stale) { write(m_configStale, stale); }
bool PrivateData::isConfigStale() const { return read(m_configStale); }
void PrivateData::setConfigValid(bool valid) { write(m_configValid, valid); }
bool PrivateData::isConfigValid() const { return read(m_configValid); }
void PrivateData::setDesiredEnableState(bool enabled) { write(m_desiredEnabled, enabled); }
bool PrivateData::getDesiredEnableState() const { return read(m_desiredEnabled); }

bool PrivateData::modelIsComplete() const {
  // Held over all five tests, so the baseline and the parts are judged at the same moment.
  Lock lock(m_mutex);
  return AllPresent({{bool(m_parts.services), "m_services != NULL", "services"},
                     {bool(m_parts.container), "m_container != NULL", "container"},
                     {bool(m_parts.node), "m_node != NULL", "enterprise node"},
                     {bool(m_serverObj), "m_serverObj != NULL", "server"},
                     {bool(m_parts.install), "m_install != NULL", "install"}},
                    "modelIsComplete");
}

bool PrivateData::modelIsCompleteExceptForServer() const { return IsCompleteExceptForServer(getParts()); }

// Uses no member, so a set of parts can be checked before setParts stores it.
bool PrivateData::IsCompleteExceptForServer(const ModelParts& parts) {
  return AllPresent({{bool(parts.services), "m_services != NULL", "services"},
                     {bool(parts.container), "m_container != NULL", "container"},
                     {bool(parts.node), "m_node != NULL", "enterprise node"},
                     {bool(parts.install), "m_install != NULL", "install"}},
                    "modelIsCompleteExceptForServer");
}

}  // namespace Zeplibhelper400::detail::servermodel
