#ifndef STANDINCMS_CMSREFUSAL_H
#define STANDINCMS_CMSREFUSAL_H

// The zep_abuse exceptions of the stand-in CMS (messages in demo/resources).

namespace StandInCms {

// The query text is none of the forms the stand-in answers (message 90101).
[[noreturn]] void RefuseQuery(const char16_t* queryText);
// The operation is not offered by the stand-in (message 90102).
[[noreturn]] void RefuseOperation(const char16_t* operation);
// The user name or password is not the stand-in's user's (message 90103).
[[noreturn]] void RefuseLogon();
// The failover token was not signed with the cluster's key (message 90104).
[[noreturn]] void RefuseToken();

}  // namespace StandInCms

#endif
