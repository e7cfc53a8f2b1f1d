#ifndef ORB_OBPROPERTYNAMES_H
#define ORB_OBPROPERTYNAMES_H

// The names of the ORB properties the start-up code writes and the ORB
// initialisation reads (obproperties.h, omnioptions.h).

namespace OBPropertyNames {

// Connectors: "false" switches a client transport off.
inline constexpr char kIiopConnector[] = "ooc.orb.add_iiop_connector";
inline constexpr char kFsslConnector[] = "ooc.fssl.add_fssl_connector";
// Acceptors: "false" switches a server endpoint off.
inline constexpr char kIiopAcceptor[] = "ooc.boa.add_iiop_acceptor";
inline constexpr char kIiopAcceptor6[] = "ooc.boa.add_iiop_acceptor6";
inline constexpr char kFsslAcceptor[] = "ooc.fssl.add_fssl_acceptor";
// Where the acceptors listen and what their references publish.
inline constexpr char kBoaPort[] = "ooc.boa.port";
inline constexpr char kBoaHost[] = "ooc.boa.host";
inline constexpr char kBoaNumeric[] = "ooc.boa.numeric";
inline constexpr char kFsslPort[] = "ooc.fssl.port";
inline constexpr char kFsslHost[] = "ooc.fssl.host";
inline constexpr char kFsslNumeric[] = "ooc.fssl.numeric";
// Connections, idle time-outs (seconds) and the server's threads.
inline constexpr char kConnectionPool[] = "ooc.orb.connectionPool";
inline constexpr char kClientTimeout[] = "ooc.orb.client_timeout";
inline constexpr char kServerTimeout[] = "ooc.orb.server_timeout";
inline constexpr char kBoaConcModel[] = "ooc.boa.conc_model";
inline constexpr char kBoaThreadPool[] = "ooc.boa.thread_pool";
// The client policies of the service manager (names of this library):
// the call and connect time-out in milliseconds (0: none), the connect
// time-out alone (milliseconds above 0; replaces the connect part of the
// first), and the connections the ORB opens to one server (replaces
// ooc.orb.connectionPool's number).
inline constexpr char kTimeoutPolicy[] = "ooc.policy.timeout";
inline constexpr char kConnectTimeoutPolicy[] = "ooc.policy.connect_timeout";
inline constexpr char kConnectionPoolPolicy[] = "ooc.policy.connection_pool";
// SOCKS servers; kept, but omniORB does not route through SOCKS.
inline constexpr char kInboundSocksServer[] = "ooc.orb.inboundSocksServer";

}  // namespace OBPropertyNames

#endif
