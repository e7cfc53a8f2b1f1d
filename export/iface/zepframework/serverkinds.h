#ifndef ZEPFRAMEWORK_SERVERKINDS_H
#define ZEPFRAMEWORK_SERVERKINDS_H

// ServerKinds: the server-kind texts that fill the kind of a ServerSpec.
// Stateless; the members are zero-terminated wide texts that live for the
// process's life, and assigning one object to another does nothing.
//
//   ServerSpec spec(host, ServerKinds::CMS, host);   // the CMS itself

namespace Zeplibhelper400 {

class ServerKinds {
 public:
  ServerKinds() = default;
  ServerKinds(const ServerKinds&) = default;
  ServerKinds& operator=(const ServerKinds&) { return *this; }

  static const char16_t* const CMS;
  static const char16_t* const QDS;
  static const char16_t* const WCSERVER;
  static const char16_t* const INFO_EVENT_SERVER;
  static const char16_t* const CACHE_SERVER;
  static const char16_t* const FILE_REPOSITORY_SERVER;
  static const char16_t* const PAGE_SERVER;
  static const char16_t* const PROCESS_SERVER;
  static const char16_t* const XQSERVER;
  static const char16_t* const QDS21CACHE_SERVER;
  static const char16_t* const QDS21PROC_SERVER;
  static const char16_t* const QDS21CACHE_SERVER_FULLCLIENT;
  static const char16_t* const QDS21PROC_SERVER_FULLCLIENT;
  static const char16_t* const CONNECTION_SERVER;
  static const char16_t* const TAVI_SERVER;
  static const char16_t* const NAME_SERVICE;
  static const char16_t* const PJS;
  static const char16_t* const UNSPECIFIED;  // any kind
};

}  // namespace Zeplibhelper400

#endif
