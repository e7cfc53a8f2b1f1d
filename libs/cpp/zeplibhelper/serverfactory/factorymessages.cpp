/*
 * Builds texts from the message resources with one parameter filled in, and writes finished texts
 * to the log under the factory's fixed category and message number.
 */
#include "factorymessages.h"

#include <dunlib/logger.h>
#include <dunlib/resmanager.h>
#include <dunlib/resstring.h>
#include <zeplibhelper/yorvsimplefactory.h>

namespace Zeplibhelper400::detail {

Dunlib400::SWCharString FactoryMessage(uint32_t id, std::u16string_view param) {
  Dunlib400::SResString text(Dunlib400::SResManager::LoadStringW(id));
  // Added even when empty, which is the default of param.
  text.AddParam(param);
  return text.GetString();
}

void LogRegistration(int32_t level, const Dunlib400::SWCharString& text) {
  Dunlib400::SLog(level, YORVSimpleFactory::EVENT_CATEGORY, YORVSimpleFactory::EVENT_MESSAGE, text);
}

}  // namespace Zeplibhelper400::detail
