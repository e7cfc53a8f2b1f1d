// The configuration side of YORVSimpleFactory2: readers, publishing and the
// default configuration hook.

#include <zeplibhelper/yorvsimplefactory2.h>

#include <new>

#include <zeplibhelper/siconfigactualbuilder.h>
#include <zeplibhelper/siconfigactualreader.h>
#include <zeplibhelper/siconfigreader.h>
#include <zeplibhelper/sicrparamset.h>

#include "assertreport.h"
#include "servermodel/publishing.h"
#include "siconfig/edgewalk.h"
#include "yorvsimplefactory2host.h"

namespace Zeplibhelper400 {

namespace sm = detail::servermodel;

namespace {

// The count is taken now, but the edges are written when the function is called; it refers to
// builder, which must therefore outlive the writer.
sm::EdgeWriter WriterOf(const SIConfigActualBuilder& builder) {
  return {builder.numParamSets(), [&builder](CWireObject& edges) { return builder.toPropertyBag(edges); }};
}

// Whether a side of the desired configuration declares a parameter: the
// sets the reader's getServiceParams or getContainerParams would find, in
// one walk of the side's edges.
bool SideHasParameters(const CWireObject* edges, const SIConfigBuilderHelper::IdToNameMap& idToName) {
  namespace siconfig = detail::siconfig;
  return siconfig::AnySetHasParameters(edges, idToName, siconfig::RulesOf<SICRParamSet>());
}

}  // namespace

// Each call makes a new reader on this factory; the returned smart pointer holds it.
Dunlib400::CSmartRefCountPtr<SIConfigReader> YORVSimpleFactory2::getConfigReader() {
  return Dunlib400::CSmartRefCountPtr<SIConfigReader>(new SIConfigReader(this));
}

Dunlib400::CSmartRefCountPtr<SIConfigActualReader> YORVSimpleFactory2::getConfigActualReader() {
  return Dunlib400::CSmartRefCountPtr<SIConfigActualReader>(new SIConfigActualReader(this));
}

bool YORVSimpleFactory2::getDesiredEnableState() const { return m_pd->getDesiredEnableState(); }

bool YORVSimpleFactory2::publishConfiguration(const SIConfigActualBuilder& services,
                                              const SIConfigActualBuilder& containers, bool configIsValid) {
  Host host(*this);
  // The writers are temporaries that last until PublishConfiguration returns, as do the builders
  // they refer to.
  return sm::PublishConfiguration(*m_pd, host, WriterOf(services), WriterOf(containers), configIsValid);
}

// Nothing is published from these builders: the answer is false whatever they hold. Publishing
// goes through the SIConfigActualBuilder overload.
bool YORVSimpleFactory2::publishConfiguration(const SIConfigBuilder&, const SIConfigBuilder&) { return false; }

bool YORVSimpleFactory2::publishServerEnabledStatus(bool enable) {
  Host host(*this);
  return sm::PublishServerEnabledStatus(*m_pd, host, enable);
}

// Fixes enabled to false, so the error id is published together with a disabled state.
bool YORVSimpleFactory2::publishServerDisabledWithError(int32_t errorId) {
  return publishServiceEnabledStatusHelper(false, errorId);
}

bool YORVSimpleFactory2::publishServiceEnabledStatusHelper(bool enabled, int32_t errorId) {
  Host host(*this);
  return sm::PublishServiceEnabledStatus(*m_pd, host, enabled, errorId);
}

Dunlib400::CSmartRefCountPtr<CWireObject> YORVSimpleFactory2::createServerUpdateObject() {
  return sm::CreateServerUpdateObject(*m_pd);
}

// Checks that the model is complete and that neither side declares a parameter, then publishes two
// builders that it has put nothing into. This suits a server without SI_CONFIG parameters; when
// either side declares one, the configuration is published as invalid.
void YORVSimpleFactory2::SIConfigChangeNotification() {
  sm::ModelParts parts = m_pd->getParts();
  // With any of these missing there is nothing to inspect: the configuration is published as
  // invalid, and the check below, with its setConfigValid call, is skipped.
  bool valid = m_pd->getServerObject() && parts.node && parts.install && parts.services && parts.container;
  if (valid) {
    try {
      // What getConfigReader's reader reads: the edge arrays and the id maps.
      WireObjectPtr services;
      WireObjectPtr container;
      bool unused = false;
      getConfigInfo(false, services, container, unused);
      // Only the id-to-name maps are used below; the queries fill both directions.
      IdToNameMap serviceNames, containerNames;
      NameToIdMap serviceIds, containerIds;
      getParentServiceNameAndIdMaps(serviceNames, serviceIds);
      getParentContainerNameAndIdMaps(containerNames, containerIds);
      // Both sides are checked even when the first one fails, so each gets its own report.
      if (SideHasParameters(services.get(), serviceNames)) {
        ZEP_REPORT_ASSERTION("paramNameArray.GetSize() == 0",
                             "YORVSimpleFactory2::SIConfigChangeNotification - servers that have services with "
                             "SI_CONFIG parameters MUST override & implement their own "
                             "YORVSimpleFactory2::SIServerTokenNotification");
        valid = false;
      }
      if (SideHasParameters(container.get(), containerNames)) {
        ZEP_REPORT_ASSERTION("containerIds.empty()",
                             "YORVSimpleFactory2::SIConfigChangeNotification - servers whose container has SI_CONFIG "
                             "parameters MUST override & implement their own "
                             "YORVSimpleFactory2::SIServerTokenNotification");
        valid = false;
      }
    } catch (const std::bad_alloc&) {
      ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::SIConfigChangeNotification - memory allocation failure while "
                                    "validating configuration; must assume bad configuration.  Server will be disabled.");
      valid = false;
    }
    // Reached only when the model was complete. While the flag stays false, the next
    // SIServerTokenNotification runs this method again.
    if (!valid) m_pd->setConfigValid(false);
  }
  StackSIConfigActualBuilder services(*this, SIConfigHelper::SERVICE_EDGE);
  StackSIConfigActualBuilder containers(*this, SIConfigHelper::CONTAINER_EDGE);
  // An invalid configuration is published too, with valid passed along to mark it.
  if (!publishConfiguration(services, containers, valid))
    ZEP_REPORT_ASSERTION("false", "YORVSimpleFactory2::SIConfigChangeNotification - publication of server configuration failed");
}

}  // namespace Zeplibhelper400
