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

// The reason names the subject where its text has a place for it: the name
// service's address, the factory's name, the socket's failure.
SWCharString YORVSimpleFactoryException::toString() const {
  SResString reason(SResManager::LoadStringW(ReasonResource(m_code)));
  reason.AddParam(m_subject.view());
  SResString text(SResManager::LoadStringW(34201));
  text.AddParam(m_subject.view()).AddParam(reason);
  return text.GetString();
}

SWCharString YORVSimpleFactoryException::summary() const { return toString() + m_message; }

}  // namespace Zeplibhelper400
