// AbstractNewServerHandler: the process's table of the central server's service names by CUID.

#include <dunlib/refcount.h>
#include <zepframework/serverservicedirectory.h>

#include <mutex>

#include "outofmemory.h"
#include "../records/serverbagproperties.h"
#include "zepframework/abstractnewserverhandler.h"

namespace Zeplibhelper400 {

namespace {

using String = AbstractServerHandler::String;

String Lookup(const Dunlib400::SIMap<String, String>& names, const String& cuid) {
  const auto found = names.find(cuid);
  return found == names.end() ? String() : found->second;
}

}  // namespace

// Filled once per process; the directory is asked outside s_cs, and the
// first thread to fill the table wins.
AbstractServerHandler::String AbstractNewServerHandler::getServiceNames(const String& cuid, const SpecPtr& spec) {
  {
    std::lock_guard<Dunlib400::CS_Wrapper> guard(s_cs);
    if (!s_serviceNames.empty()) return Lookup(s_serviceNames, cuid);
  }
  IDirectory::Rows rows;
  Dunlib400::MakeRefCounted<ServerServiceDirectory>()->find(spec, TEMP_URI, u"SI_NAME, SI_CUID", 0, rows);
  std::lock_guard<Dunlib400::CS_Wrapper> guard(s_cs);
  if (s_serviceNames.empty()) {
    detail::CallOrThrowOutOfMemory([&] {
      for (const CPropWireObject::Ptr& row : rows)
        if (row) s_serviceNames[detail::TextOf(*row, detail::kPropCuid)] = detail::TextOf(*row, detail::kPropName);
    });
  }
  return Lookup(s_serviceNames, cuid);
}

}  // namespace Zeplibhelper400
