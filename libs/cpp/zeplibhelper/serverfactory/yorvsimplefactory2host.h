/*
 * Adapts a YORVSimpleFactory2 to the StateChangeHost interface: each call goes straight to the
 * factory method of the same name, so code written against the interface can drive the factory
 * without knowing its class. It holds no state of its own beyond the reference to the factory.
 */
#ifndef ZEPLIBHELPER_SERVERFACTORY_YORVSIMPLEFACTORY2HOST_H
#define ZEPLIBHELPER_SERVERFACTORY_YORVSIMPLEFACTORY2HOST_H

#include <zeplibhelper/yorvsimplefactory2.h>

#include "../servermodel/statechange.h"

namespace Zeplibhelper400 {

// The factory as the state change and the publishing see it.
class YORVSimpleFactory2::Host : public detail::servermodel::StateChangeHost {
 public:
  explicit Host(YORVSimpleFactory2& factory) : m_factory(factory) {}
  void setServerToken(const Dunlib400::SWCharString& token) override { m_factory.setServerToken(token); }
  Dunlib400::SWCharString getServerToken() const override { return m_factory.getServerToken(); }
  void disableServer(bool disabled) override { m_factory.disableServer(disabled); }
  void SIConfigChangeNotification() override { m_factory.SIConfigChangeNotification(); }
  void SIEnableNotification(bool enabled) override { m_factory.SIEnableNotification(enabled); }
  void SIServerTokenNotification(const Dunlib400::SWCharString& token) override { m_factory.SIServerTokenNotification(token); }
  void SIAuditFieldsChangeNotification() override { m_factory.SIAuditFieldsChangeNotification(); }

 private:
  // Not owned: the factory has to outlive this object, since calls go through the reference
  // unchecked.
  YORVSimpleFactory2& m_factory;
};

}  // namespace Zeplibhelper400

#endif
