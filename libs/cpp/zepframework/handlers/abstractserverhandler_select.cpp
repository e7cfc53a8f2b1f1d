// AbstractServerHandler: the round-robin pick.

#include "zepframework/abstractserverhandler.h"

#include <iterator>

#include "frameworkassert.h"
#include "../records/serverbagproperties.h"

namespace Zeplibhelper400 {

namespace {

constexpr const char* kSource = "AbstractServerHandler";

}  // namespace

AbstractServerHandler::BagPtr AbstractServerHandler::selectServer(const BagSet& servers) {
  if (servers.empty()) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"count != 0", u"the server count should greater than 0");
    return BagPtr();
  }
  if (servers.size() == 1) return *servers.begin();
  return selectServerEx(servers, detail::TextOf(**servers.begin(), detail::kPropServerKind));
}

// A new key starts at a uniform random position of [0, count); each later
// call moves one position on, modulo the count of the moment.
AbstractServerHandler::BagPtr AbstractServerHandler::selectServerEx(const BagSet& servers, const String& key) {
  const auto count = static_cast<int>(servers.size());
  if (count == 0) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"count != 0", u"the server count should greater than 0");
    return BagPtr();
  }
  int index = 0;
  {
    std::lock_guard<Dunlib400::CS_Wrapper> guard(m_cs);
    const auto found = m_lastSelected.find(key);
    if (found != m_lastSelected.end())
      index = found->second % count;
    else
      index = std::uniform_int_distribution<int>(0, count - 1)(m_random);
    m_lastSelected[key] = index + 1;
  }
  // The walk to the position starts from the nearer end of the set.
  auto iter = servers.begin();
  if (index < count / 2)
    std::advance(iter, index);
  else
    iter = std::prev(servers.end(), count - index);
  if (iter == servers.end()) {
    ZEP_FRAMEWORK_ASSERT(kSource, u"iter != servers.End()", u"iter should at end");
    return BagPtr();
  }
  return *iter;
}

}  // namespace Zeplibhelper400
