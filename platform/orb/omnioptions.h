#ifndef ORB_OMNIOPTIONS_H
#define ORB_OMNIOPTIONS_H

// The translation of the ORB properties (obproperties.h) into the options
// omniORB takes at ORB_init. A pure function of its input: the properties,
// whether an SSL context is installed and the host's IPv6 addresses
// (hostaddresses.h).
//
// Connectors -> clientTransportRule "* <list>": "ssl" unless
//   ooc.fssl.add_fssl_connector is false or no SSL context is installed,
//   then "tcp" unless ooc.orb.add_iiop_connector is false; "none" when both
//   are off.
// Acceptors -> endPoint, one per kind:
//   plain IIOP over IPv4 and IPv6   giop:tcp::<ooc.boa.port>
//   IPv4 only (add_iiop_acceptor6 false)  giop:tcp:0.0.0.0:<port>
//   IPv6 only (add_iiop_acceptor false)   giop:tcp:[<address>]:<port> for each of
//                                   hostIPv6Addresses (none: no plain acceptor),
//                                   since a socket on "::" takes IPv4 connections too
//   SSL, unless add_fssl_acceptor is false or no SSL context is installed:
//                                   giop:ssl::<ooc.fssl.port>
//   and serverTransportRule "* <list>" accepts exactly those transports. With
//   no acceptor at all, omniORB still needs one endpoint: it listens on
//   giop:tcp:127.0.0.1: and serverTransportRule "* none" refuses every
//   connection.
// Publishing -> endPointPublish, per kind of endpoint: the host property's
//   name when set ("giop:tcp:<ooc.boa.host>:", "giop:ssl:<ooc.fssl.host>:"),
//   else the address ("addr") unless the numeric property is false, then the
//   fully qualified name ("fqdn|addr").
// ooc.policy.connection_pool, else ooc.orb.connectionPool ->
//   maxGIOPConnectionPerServer; ooc.policy.timeout (milliseconds, above 0) ->
//   clientCallTimeOutPeriod and clientConnectTimeOutPeriod, whose value
//   ooc.policy.connect_timeout (milliseconds, above 0) replaces; ooc.orb.client_timeout
//   and ooc.orb.server_timeout (seconds) -> outConScanPeriod and
//   inConScanPeriod; ooc.boa.conc_model "thread_pool" ->
//   threadPerConnectionPolicy 0, with ooc.boa.thread_pool ->
//   maxServerThreadPoolSize.
// Booleans are false only for "false" (any case). A number that does not read
// as one (or a port above 65535) is left out and listed in `problems`. Every
// other property, the SOCKS servers among them, has no omniORB equivalent and
// is listed in `ignored`.

#include <string>
#include <utility>
#include <vector>

#include "orb/obproperties.h"

using OmniOrbOptions = std::vector<std::pair<std::string, std::string>>;

struct OmniOrbTranslation {
  OmniOrbOptions options;            // in the order omniORB is to see them
  std::vector<std::string> ignored;  // property names
  std::vector<std::string> problems; // "name=value" of unreadable values
};

OmniOrbTranslation TranslateOBProperties(const OBPropertyMap& properties, bool sslContextInstalled,
                                         const std::vector<std::string>& hostIPv6Addresses);

#endif
