/*
 * Defines the kind texts that a server's kind is compared with, as ServerSpec does with CMS. The
 * texts do not always resemble the constant names: CMS is aps and PROCESS_SERVER is jobserver.
 * Being pointers to literals, they are set before any dynamic initialisation runs, so other static
 * objects may use them.
 */
#include "zepframework/serverkinds.h"

namespace Zeplibhelper400 {

const char16_t* const ServerKinds::CMS = u"aps";
const char16_t* const ServerKinds::QDS = u"rptappserver";
const char16_t* const ServerKinds::WCSERVER = u"wcs";
const char16_t* const ServerKinds::INFO_EVENT_SERVER = u"eventserver";
const char16_t* const ServerKinds::CACHE_SERVER = u"cacheserver";
const char16_t* const ServerKinds::FILE_REPOSITORY_SERVER = u"fileserver";
const char16_t* const ServerKinds::PAGE_SERVER = u"pageserver";
const char16_t* const ServerKinds::PROCESS_SERVER = u"jobserver";
const char16_t* const ServerKinds::XQSERVER = u"xqserver";
const char16_t* const ServerKinds::QDS21CACHE_SERVER = u"dpscache";
const char16_t* const ServerKinds::QDS21PROC_SERVER = u"dpsproc";
// A kind of its own: the suffix keeps it from being equal to dpscache.
const char16_t* const ServerKinds::QDS21CACHE_SERVER_FULLCLIENT = u"dpscacheFullClient";
const char16_t* const ServerKinds::QDS21PROC_SERVER_FULLCLIENT = u"dpsprocFullClient";
const char16_t* const ServerKinds::CONNECTION_SERVER = u"CsContainer";
const char16_t* const ServerKinds::TAVI_SERVER = u"taviserver";
const char16_t* const ServerKinds::NAME_SERVICE = u"NameService";
const char16_t* const ServerKinds::PJS = u"pjs";
const char16_t* const ServerKinds::UNSPECIFIED = u"";

}  // namespace Zeplibhelper400
