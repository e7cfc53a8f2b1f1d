#include <zeplibhelper/yorvsimplefactoryexception.h>

#include <dunlib/resmanager.h>
#include <dunlib/resstring.h>

namespace Zeplibhelper400 {

using Dunlib400::SResManager;
using Dunlib400::SResString;
using Dunlib400::SWCharString;

namespace {

uint32_t ReasonResource(uint16_t code) {
  switch (code) {
#define ZEP_FACTORY_ERROR(name, value, resource) \
  case value:                                    \
    return resource;
#include "zeplibhelper/yorvsimplefactoryexception.def"
#undef ZEP_FACTORY_ERROR
  }
  return 46306;
}

}  // namespace

SWCharString YORVSimpleFactoryException::toString() const {
  SResString text(SResManager::LoadStringW(34201));
  text.AddParam(m_subject.view()).AddParam(SResManager::LoadStringW(ReasonResource(m_code)).view());
  return text.GetString();
}

SWCharString YORVSimpleFactoryException::summary() const { return toString() + m_message; }

}  // namespace Zeplibhelper400
