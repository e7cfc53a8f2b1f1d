#ifndef STANDINCMS_CMSPUSHER_H
#define STANDINCMS_CMSPUSHER_H

// The stand-in CMS's pushes of state changes (register_query): a listener
// registered for a server of the table's models gets, on a thread of the
// pusher's own, the full message at version 1 and then, whenever the
// model's "rows" changes in the table, an update at the next version
// (cmsmodel.h). Each push is written as a line "push <server> <version>";
// a push that fails as "push failed <server> <version>". Stop before the
// BOA goes.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <omniORB4/CORBA.h>
#include <zepinames.h>

#include "cmstable.h"

namespace StandInCms {

class CmsPusher {
 public:
  explicit CmsPusher(TableFile& table);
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
    ModelRecord pushed;  // what the last push carried; version 0 before the first
    int32_t version = 0;
  };

  void Run();
  void PushChanges(const Table& table);

  TableFile& table_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::vector<Registration> registrations_;
  int32_t nextQueryId_ = 1;
  std::thread thread_;
};

}  // namespace StandInCms

#endif
