/*
 * Translates the ORB properties into a list of omniORB options. All lookups go through a Reader,
 * which notes each name asked for; what is left over is reported as ignored, so listIgnored must
 * run after the last lookup. A number that cannot be read is reported as a problem and then
 * treated as unset, so one bad value does not stop the translation. SSL is offered and used only
 * when a context is installed.
 */
#include "orb/omnioptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <set>
#include <string_view>

#include "orb/obpropertynames.h"

namespace {

namespace N = OBPropertyNames;

// Keeps references to the map and to the result, so both must outlive it.
class Reader {
 public:
  Reader(const OBPropertyMap& properties, OmniOrbTranslation& out) : properties_(properties), out_(out) {}

  // Null means unset, which callers can tell from an empty value. The pointer leads into the map
  // and is not a copy.
  const std::string* value(const char* name) {
    // Noted even when the property is absent, as asking for a name is what marks it as known.
    used_.insert(name);
    auto it = properties_.find(name);
    return it == properties_.end() ? nullptr : &it->second;
  }

  // True unless the property reads "false" in any case.
  bool isOn(const char* name) {
    const std::string* v = value(name);
    if (!v) return true;
    constexpr std::string_view kFalse = "false";
    // The lengths must match as well: "FALSE" switches off, while "0", "no", "false " and an empty
    // value leave it on.
    return !std::equal(v->begin(), v->end(), kFalse.begin(), kFalse.end(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
  }

  // The decimal value within [0, max]; nothing when unset, empty or unreadable (then a problem).
  std::optional<unsigned long> number(const char* name, unsigned long max) {
    const std::string* v = value(name);
    if (!v || v->empty()) return std::nullopt;
    unsigned long n = 0;
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    // The whole text must be digits: "80a" stops before its end, "-1" and " 80" do not parse, and
    // 65536 exceeds a port's limit of 65535. Each is reported as name=value.
    if (ec != std::errc() || end != v->data() + v->size() || n > max) {
      out_.problems.push_back(std::string(name) + "=" + *v);
      return std::nullopt;
    }
    return n;
  }

  std::string text(const char* name) {
    const std::string* v = value(name);
    return v ? *v : std::string();
  }

  void listIgnored() {
    for (const auto& [name, v] : properties_) {
      if (!used_.count(name)) out_.ignored.push_back(name);
    }
  }

 private:
  const OBPropertyMap& properties_;
  OmniOrbTranslation& out_;
  std::set<std::string> used_;
};

// Builds one rule that matches every address: ssl and tcp give "* ssl,tcp", an empty list gives "*
// none".
std::string TransportRule(const std::vector<std::string>& transports) {
  std::string rule = "* ";
  if (transports.empty()) return rule + "none";
  for (size_t i = 0; i < transports.size(); ++i) rule += (i ? "," : "") + transports[i];
  return rule;
}

// An unset port becomes empty text, which leaves the choice of port to omniORB.
std::string PortText(const std::optional<unsigned long>& port) { return port ? std::to_string(*port) : std::string(); }

// One entry of endPointPublish for the endpoints of one transport.
std::string PublishRule(const char* transport, const std::string& host, bool numeric) {
  // A configured host overrides the numeric flag: host "box1" over tcp gives "giop:tcp:box1:".
  if (!host.empty()) return std::string("giop:") + transport + ":" + host + ":";
  return numeric ? "addr" : "fqdn|addr";
}

void AddPublishRule(std::vector<std::string>& rules, std::string rule) {
  // SSL and TCP without hosts often give the same rule, such as "addr", which needs to be listed
  // only once.
  if (std::find(rules.begin(), rules.end(), rule) == rules.end()) rules.push_back(std::move(rule));
}

}  // namespace

OmniOrbTranslation TranslateOBProperties(const OBPropertyMap& properties, bool sslContextInstalled,
                                         const std::vector<std::string>& hostIPv6Addresses) {
  OmniOrbTranslation out;
  Reader in(properties, out);
  OmniOrbOptions& options = out.options;
  // A typed reference from a peer is trusted as it is: no LocateRequest or
  // _is_a before its first call.
  options.emplace_back("verifyObjectExistsAndType", "0");

  std::vector<std::string> connectors;
  // The property is read before the context is tested, so its name counts as known even in a
  // process without SSL. SSL goes in ahead of TCP because omniORB takes the order as preference.
  if (in.isOn(N::kFsslConnector) && sslContextInstalled) connectors.push_back("ssl");
  if (in.isOn(N::kIiopConnector)) connectors.push_back("tcp");
  options.emplace_back("clientTransportRule", TransportRule(connectors));

  const bool tcp4 = in.isOn(N::kIiopAcceptor);
  const bool tcp6 = in.isOn(N::kIiopAcceptor6);
  const bool ssl = in.isOn(N::kFsslAcceptor) && sslContextInstalled;
  // Ports, hosts and flags are read even for acceptors that are off, so a bad port is still
  // reported and the names are not listed as ignored.
  const std::string tcpPort = PortText(in.number(N::kBoaPort, 65535));
  const std::string sslPort = PortText(in.number(N::kFsslPort, 65535));
  const std::string tcpHost = in.text(N::kBoaHost);
  const std::string sslHost = in.text(N::kFsslHost);
  const bool tcpNumeric = in.isOn(N::kBoaNumeric);
  const bool sslNumeric = in.isOn(N::kFsslNumeric);

  std::vector<std::string> acceptors;
  std::vector<std::string> publish;
  if (ssl) {
    options.emplace_back("endPoint", "giop:ssl::" + sslPort);
    acceptors.push_back("ssl");
    AddPublishRule(publish, PublishRule("ssl", sslHost, sslNumeric));
  }
  std::vector<std::string> tcpEndpoints;
  if (tcp4) {
    tcpEndpoints.push_back(std::string("giop:tcp:") + (tcp6 ? "" : "0.0.0.0") + ":" + tcpPort);
  } else if (tcp6) {
    // An IPv6 socket bound to "::" takes IPv4 connections too (bindv6only 0),
    // and omniORB offers no switch for that; one bound to an address does not.
    for (const std::string& address : hostIPv6Addresses)
      tcpEndpoints.push_back("giop:tcp:[" + address + "]:" + tcpPort);
  }
  for (const std::string& endpoint : tcpEndpoints) options.emplace_back("endPoint", endpoint);
  // IPv6 alone on a host without a usable IPv6 address leaves this list empty, and TCP is then not
  // accepted at all.
  if (!tcpEndpoints.empty()) {
    acceptors.push_back("tcp");
    AddPublishRule(publish, PublishRule("tcp", tcpHost, tcpNumeric));
  }
  // With no endPoint option omniORB would open its default one on all interfaces, so a loopback
  // endpoint is named instead. `acceptors` stays empty, which makes the server rule below "*
  // none".
  if (acceptors.empty()) {
    options.emplace_back("endPoint", "giop:tcp:127.0.0.1:");
    publish.push_back("addr");
  }
  options.emplace_back("serverTransportRule", TransportRule(acceptors));
  std::string publishText;
  for (const std::string& rule : publish) publishText += (publishText.empty() ? "" : ",") + rule;
  options.emplace_back("endPointPublish", publishText);

  // Both are read before the choice so that both names count as known; the policy wins when the
  // two are set.
  const auto poolPolicy = in.number(N::kConnectionPoolPolicy, 1000000);
  const auto pool = in.number(N::kConnectionPool, 1000000);
  if (poolPolicy || pool) {
    options.emplace_back("maxGIOPConnectionPerServer", std::to_string(poolPolicy ? *poolPolicy : *pool));
  }
  // Read before the general time-out, which fills in the connect part only when this is unset or
  // 0. A time-out of 5000 alone sets both periods to 5000; with a connect time-out of 1000 the
  // call period is 5000 and the connect period 1000.
  const auto connectTimeout = in.number(N::kConnectTimeoutPolicy, 0xFFFFFFFFul);
  if (auto timeout = in.number(N::kTimeoutPolicy, 0xFFFFFFFFul); timeout && *timeout > 0) {
    options.emplace_back("clientCallTimeOutPeriod", std::to_string(*timeout));
    if (!connectTimeout || *connectTimeout == 0)
      options.emplace_back("clientConnectTimeOutPeriod", std::to_string(*timeout));
  }
  if (connectTimeout && *connectTimeout > 0)
    options.emplace_back("clientConnectTimeOutPeriod", std::to_string(*connectTimeout));
  // Unlike the time-outs above, a 0 is passed on here; it turns omniORB's closing of idle
  // connections off.
  if (auto seconds = in.number(N::kClientTimeout, 100000000)) {
    options.emplace_back("outConScanPeriod", std::to_string(*seconds));
  }
  if (auto seconds = in.number(N::kServerTimeout, 100000000)) {
    options.emplace_back("inConScanPeriod", std::to_string(*seconds));
  }
  // Compared exactly, so unlike the on/off properties the case matters.
  const bool threadPool = in.text(N::kBoaConcModel) == "thread_pool";
  // Read under every model, so a bad size is reported even when no pool is used.
  const auto poolSize = in.number(N::kBoaThreadPool, 100000);
  if (threadPool) {
    options.emplace_back("threadPerConnectionPolicy", "0");
    if (poolSize) options.emplace_back("maxServerThreadPoolSize", std::to_string(*poolSize));
  }

  in.listIgnored();
  return out;
}
