/*
 * Lists a central server's service objects by running one fixed query against its InfoStore. The
 * store is obtained first, freed on the way out, and failures are rethrown with the spec's kind as
 * the name shown.
 */
#include <zepframework/serverservicedirectory.h>

#include "directoryfailures.h"
#include "directoryquerytext.h"
#include "frameworkassert.h"

namespace Zeplibhelper400 {

using Dunlib400::SWCharString;

namespace {

constexpr const char* kSource = "ServerServiceDirectory";

}  // namespace

void ServerServiceDirectory::find(const ServerSpec::Ptr& spec, const SWCharString& uri,
                                  const SWCharString& propertyList, int /*like*/, Rows& out) {
  ZEP_ZEPi_InfoStoreEx3_var store = getInfoStore(spec, uri);
  if (CORBA::is_nil(store)) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"false", u"Failed to narrow down the infoStore stub");
    // Without a store the call returns normally and leaves out as it was.
    return;
  }
  const detail::AtScopeEnd freeStore([&] { freeResource(store.in()); });
  try {
    // doQuery appends straight to out, so rows already there are kept. The spec's name and kind do
    // not narrow the query.
    doQuery(store.in(), detail::ServiceQueryText(propertyList), out);
  } catch (const ZEP_zep_abuse& e) {
    detail::ThrowServerError(
        kSource, u"Warning - find(): failed to find service info, errorCode:%1, details:%2, server kind:%3", e,
        spec->getKind());
  } catch (const CORBA::SystemException& e) {
    detail::ThrowSystemException(kSource, u"Warning - find(): system exception, reason:%1, server kind: %2", e,
                                 spec->getKind());
  }
}

}  // namespace Zeplibhelper400
