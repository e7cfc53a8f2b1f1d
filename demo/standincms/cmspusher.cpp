/*
 * One thread compares the table with what each registration last received and pushes the
 * differences. Register and Stop run on their callers' threads and meet it at mutex_, which guards
 * the registrations, the next query id and stopping_. The table is polled; wake_ only cuts a wait
 * short after a registration or a stop.
 */
#include "cmspusher.h"

#include <algorithm>
#include <chrono>

#include "cmsmodel.h"
#include "lineoutput.h"

namespace StandInCms {
namespace {

constexpr std::chrono::milliseconds kTablePoll{50};

const ModelRecord* FindModel(const Table& table, const std::u16string& server) {
  auto found = std::find_if(table.models.begin(), table.models.end(),
                            [&](const ModelRecord& model) { return model.server == server; });
  return found == table.models.end() ? nullptr : &*found;
}

// An answer from the server ends the special first forms. StaleVersion gets the ordinary forms
// here, as it bends only the version number.
MessageForm FormOf(const ModelRecord& model, bool answered) {
  if (answered) return MessageForm::Update;
  if (model.mode == PushMode::UpdateFirst) return MessageForm::UpdateWithParts;
  return model.mode == PushMode::PartMissing ? MessageForm::FullWithoutInstall : MessageForm::Full;
}

}  // namespace

// thread_ is the last member declared, so the mutex, condition and list exist before Run starts to
// use them.
CmsPusher::CmsPusher(TableFile& table, AppliedModels& applied)
    : table_(table), applied_(applied), thread_([this] { Run(); }) {}

CmsPusher::~CmsPusher() { Stop(); }

bool CmsPusher::Register(const std::u16string& server, ZEP_ZEPi_InfoCollectionListener_ptr listener,
                         int32_t& queryId) {
  std::string tableError;
  if (!FindModel(table_.Current(tableError), server)) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  // Stop clears the list once, so nothing may be added after it.
  if (stopping_) return false;
  queryId = nextQueryId_++;
  applied_.Start(server);
  // _duplicate takes a reference that the registration's _var releases. Version 0 makes the first
  // push go out whatever the rows are.
  Registration registration{queryId, ZEP_ZEPi_InfoCollectionListener::_duplicate(listener), {server, 0}};
  registrations_.push_back(std::move(registration));
  wake_.notify_all();
  return true;
}

void CmsPusher::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  // The mutex is free again here, because Run needs it to see stopping_ and leave. The list is
  // cleared only after the join, when no push can be walking it. A second call finds nothing to
  // join.
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  registrations_.clear();
}

void CmsPusher::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopping_) {
    // The table is read without the mutex, so Register and Stop need not wait for it.
    lock.unlock();
    std::string tableError;
    const Table table = table_.Current(tableError);
    lock.lock();
    PushChanges(table);
    wake_.wait_for(lock, kTablePoll);
  }
}

// Called with the mutex held; pushes run on this thread only, so the
// registrations stay where they are while a push is under way.
void CmsPusher::PushChanges(const Table& table) {
  for (Registration& registration : registrations_) {
    const ModelRecord* model = FindModel(table, registration.pushed.server);
    if (!model || (registration.version > 0 && model->rows == registration.pushed.rows)) continue;
    const MessageForm form = FormOf(*model, applied_.Answered(model->server));
    const bool stale = model->mode == PushMode::StaleVersion && registration.version > 0;
    // A stale push leaves the counter alone: at version 3 it goes out as 2 and the counter stays
    // 3, while a normal push makes it 4 and sends 4.
    const int32_t version = stale ? registration.version - 1 : ++registration.version;
    // Recorded before the push, so a failed one is not repeated until the rows change again.
    registration.pushed = *model;
    ZEP_ZEPi_InfoWireObjects objects;
    objects.length(1);
    objects[0] = StateChangeMessage(*model, version, form);
    const std::string line = ZepDemo::Printable(model->server) + " " + std::to_string(version);
    ZepDemo::WriteLine("push " + line);
    // Caught per listener, so that one failing peer neither keeps the others from their push nor
    // ends the thread.
    try {
      registration.listener->push(registration.queryId, objects);
    } catch (const CORBA::Exception&) {
      ZepDemo::WriteLine("push failed " + line);
    }
  }
}

}  // namespace StandInCms
