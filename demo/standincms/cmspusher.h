#ifndef STANDINCMS_CMSPUSHER_H
#define STANDINCMS_CMSPUSHER_H

// The stand-in CMS's pushes of state changes (register_query): a listener
// registered for a server of the table's models gets, on a thread of the
// pusher's own, a message at once and then whenever the model's "rows"
// changes in the table, each at the next version (cmsmodel.h): the full
// message until the server has answered one (cmsapplied.h), updates after
// that. The model's test mode bends this (PushMode). Each push is written
// as a line "push <server> <version>"; a push that fails as "push failed
// <server> <version>". Stop before the BOA goes.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <omniORB4/CORBA.h>
#include <zepinames.h>

#include "cmsapplied.h"
#include "cmstable.h"

namespace StandInCms {

class CmsPusher {
 public:
  CmsPusher(TableFile& table, AppliedModels& applied);
  ~CmsPusher();
  CmsPusher(const CmsPusher&) = delete;
  CmsPusher& operator=(const CmsPusher&) = delete;

  // The query id; false when the table has no model for the server.
  bool Register(const std::u16string& server, ZEP_ZEPi_InfoCollectionListener_ptr listener, int32_t& queryId);
  void Stop();

 private:
  struct Registration {
    int32_t queryId;
    ZEP_ZEPi_InfoCollectionListener_var listener;
    ModelRecord pushed;  // what the last push carried
    int32_t version = 0;  // of the last push but a stale one; 0 before the first
  };

  void Run();
  void PushChanges(const Table& table);

  TableFile& table_;
  AppliedModels& applied_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<Registration> registrations_;
  int32_t nextQueryId_ = 1;
  std::thread thread_;
};

}  // namespace StandInCms

#endif
