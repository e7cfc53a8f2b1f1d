#ifndef TESTS_ZEPLIBHELPER_SERVERMODEL_RECORDINGHOST_H
#define TESTS_ZEPLIBHELPER_SERVERMODEL_RECORDINGHOST_H

#include <functional>
#include <string>
#include <vector>

#include "../../../libs/cpp/zeplibhelper/servermodel/statechange.h"
#include "modelmessages.h"

namespace modeltest {

namespace sm = Zeplibhelper400::detail::servermodel;

// Records every call the state change makes of its host. The configuration
// hook publishes a valid configuration, as a configurable server does.
class RecordingHost : public sm::StateChangeHost {
 public:
  explicit RecordingHost(sm::PrivateData& data) : m_data(data) {}

  std::vector<std::string> calls;
  bool disabled = true;
  std::function<void(sm::PrivateData&)> onConfig = [](sm::PrivateData& data) { data.setConfigValid(true); };

  void setServerToken(const SWCharString& token) override {
    m_token = token;
    calls.push_back("setServerToken(" + ZepTest::Narrow(token) + ")");
  }
  SWCharString getServerToken() const override { return m_token; }
  void disableServer(bool value) override {
    disabled = value;
    calls.push_back(value ? "disableServer(1)" : "disableServer(0)");
  }
  void SIConfigChangeNotification() override {
    calls.push_back("config");
    if (onConfig) onConfig(m_data);
  }
  void SIEnableNotification(bool enabled) override { calls.push_back(enabled ? "enable(1)" : "enable(0)"); }
  void SIServerTokenNotification(const SWCharString& token) override {
    calls.push_back("token(" + ZepTest::Narrow(token) + ")");
  }
  void SIAuditFieldsChangeNotification() override { calls.push_back("audit"); }

 private:
  sm::PrivateData& m_data;
  SWCharString m_token;
};

// A model from a message, through a host that publishes a valid configuration.
inline void Load(sm::PrivateData& data, BagPtr message) {
  RecordingHost host(data);
  sm::TriggerStateChange(data, host, message.get());
}

}  // namespace modeltest

#endif
