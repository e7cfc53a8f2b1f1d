/*
 * Puts textual criteria into a server request, files copies of the given rows in an in-memory set
 * and runs the criteria against it. The text passes through three stages: QueryParser makes an
 * operator of it, QueryEngine turns that into a QBQuery, and QBSet returns the matching bags.
 */
#include "serverpick.h"

#include <iostream>

#include <dunlib/csisocket.h>
#include <zepframework/qbset.h>
#include <zepframework/queryengine.h>
#include <zepframework/queryparser.h>
#include <zepframework/serverkinds.h>
#include <zepframework/serverspec.h>
#include <zeplibhelper/propertynames.h>
#include <zeplibhelper/servicenames.h>

namespace ZepDemo {

namespace {

using Dunlib400::SWCharString;
using namespace Zeplibhelper400;

std::string Narrow(const SWCharString& text) {
  std::string narrow;
  text.copyTo(narrow);
  return narrow;
}

SWCharString Wide(const std::string& narrow) {
  SWCharString wide;
  wide.copyFrom(narrow);
  return wide;
}

// A missing property prints as "-", so the output keeps its columns.
std::string Text(const CWireObject& bag, int32_t id) {
  SWCharString text;
  return bag.GetPropString(id, text) ? Narrow(text) : "-";
}

}  // namespace

bool PickWithCriteria(const std::string& cmsHost, const std::vector<Dunlib400::CSmartRefCountPtr<CWireObject>>& rows) {
  ServerSpec::Ptr request(new ServerSpec(u"", ServerKinds::CMS, Dunlib400::CSISocket::appendPort(Wide(cmsHost), 6400), u"",
                                         SWCharString(u"SI_NAME = 'Administrators'"), true));
  request->setServiceName(NativeChar_Services::ZEPi_IInfoStore);
  std::cout << "request: kind " << Narrow(request->getKind()) << ", CMS " << Narrow(request->getCMS())
            << ", criteria " << Narrow(request->getCriteria()) << ", service "
            << Narrow(request->getServiceName()) << "\n";

  // The property names are resolved to numeric ids once, for both the set's index and the printing
  // below.
  const int32_t nameId = CWireObject::LookupProperty(WP_SI_NAME_W);
  const int32_t idId = CWireObject::LookupProperty(WP_SI_ID_W);
  // Indexed by SI_NAME, the property the criteria test.
  QBSet cache(Dunlib400::SIArray<int32_t>{nameId});
  for (const auto& row : rows) {
    QBSet::BagPtr bag(new CPropWireObject());
    // Each row is copied into a new bag through its text form, so the set does not share the
    // caller's objects.
    bag->Set(row->MakeURLA());
    cache.add(bag);
  }

  AbstractOperator::Ptr criteria;
  if (!QueryParser::parse(request->getCriteria(), criteria)) return false;
  request->setOperator(criteria);
  QBQuery::Ptr query(new QBQuery());
  if (!QueryEngine::execute(request->getOperator(), query)) return false;
  QBSet::BagSet picked;
  cache.query(query, picked);
  std::cout << "  " << cache.size() << " rows filed by SI_NAME; criteria " << Narrow(criteria->toString())
            << " picked " << picked.size() << ":";
  for (const QBSet::BagPtr& bag : picked) std::cout << " " << Text(*bag, idId) << " " << Text(*bag, nameId);
  std::cout << "\n";
  // Exactly one match counts as success; none or several do not.
  return picked.size() == 1;
}

}  // namespace ZepDemo
