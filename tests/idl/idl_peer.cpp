// The far side of the loopback IIOP tests: serves a few objects, prints their
// IORs one a line (store, forwarder, raw, unknown-typed store) and ends when
// its standard input closes or after a bounded time.
//
// store      an InfoStoreEx4. query(n, text) answers one record named
//            "store:" + text with uid n; the texts "abuse" and "abuse-plain"
//            raise zep_abuse (with and without a BatchError); "stats" answers
//            the records "forwards" and "is_a" holding the call counts.
// forwarder  forwards every request to store.
// raw        raw replies: free raises zep_abuse, unregister_query a user
//            exception of a foreign id.
// unknown    store's twin under a reference whose type id the client does
//            not know, so narrowing it needs a remote _is_a.

#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>

#include <zepinames.h>

#include <testsupport/childprocess.h>

#include "support/testorb.h"

namespace {

// Each servant is activated in the root POA and its IOR printed in a fixed order, then main blocks
// while the ORB's threads serve requests. Store gives the real answers, while Forwarder and Raw
// share a dynamic base and steer each request in invoke. Two process-wide counters tie them
// together: Forwarder::invoke and Store::_is_a add to them, and Store::query reports them for the
// text "stats". Nothing resets them, so a client has to compare readings taken before and after a
// call.
constexpr std::chrono::seconds kLifetime{100};
constexpr const char* kUnknownTypeId = "IDL:example.com/Unknown:1.0";
constexpr const char* kForeignExceptionId = "IDL:example.com/Foreign/Oops:1.0";

// Atomic because the ORB may run requests on several threads at once.
std::atomic<CORBA::ULong> g_forwards{0};
std::atomic<CORBA::ULong> g_isACalls{0};

// Sets each scalar field, since the generated struct leaves scalars uninitialised and they would
// be marshalled as they are. The name is assigned from a const pointer, which copies the text, so
// the record does not depend on the argument's lifetime.
ZEP::ZEPi::info_wire_ob Record(const std::wstring& name, CORBA::ULong uid) {
  ZEP::ZEPi::info_wire_ob record;
  record.uid = uid;
  record.parentId = 0;
  record.name = name.c_str();
  record.objType = 0;
  record.options = 0;
  record.lastTimeStamp = 0;
  return record;
}

// A message_union as a peer with a newer message type would send it.
ZEP::message_union UnknownCase() {
  // The union's own setters can only select a declared case, so the discriminator 2 is written to
  // a memory stream and the union read back from it. No member follows the discriminator.
  cdrMemoryStream stream;
  CORBA::ULong discriminator = 2;
  discriminator >>= stream;
  ZEP::message_union u;
  u <<= stream;
  return u;
}

// The unknown case sits between two known ones, so a reader that loses its place after it would
// garble the final "param".
ZEP::zep_abuse Abuse(bool withBatchError) {
  ZEP::MessageSeq messages;
  messages.length(3);
  ZEP::message_id id;
  id.msgId = 7;
  id.num_strings = 2;
  messages[0].msgId(id);
  messages[1] = UnknownCase();
  messages[2].msgString(L"param");
  // Stays an empty Any of kind tk_null unless a BatchError is inserted below.
  CORBA::Any suppl;
  if (withBatchError) {
    ZEP::ZEPi::InfoStore::BatchError error;
    error.failedItems.length(2);
    error.failedItems[0] = 3;
    error.failedItems[1] = 5;
    error.failureCodes.length(2);
    error.failureCodes[0] = -1;
    error.failureCodes[1] = -2;
    error.untriedItems.length(1);
    error.untriedItems[0] = 9;
    // Inserting by reference copies the struct, so the local may end with this block.
    suppl <<= error;
  }
  return ZEP::zep_abuse(42, messages, L"next-server", suppl);
}

class Store : public POA_ZEP::ZEPi::InfoStoreEx4 {
 public:
  // Counts the request before the skeleton answers it. Store and its twin share the counter, so a
  // query to either one reports the calls of both.
  CORBA::Boolean _is_a(const char* id) override {
    ++g_isACalls;
    return POA_ZEP::ZEPi::InfoStoreEx4::_is_a(id);
  }

  // Result and record both depend on flags, which lets the caller match a reply to its request:
  // query(1, "hello") returns 2 with one record of uid 1 named "store:hello".
  CORBA::Long query(CORBA::Long flags, const CORBA::WChar* text,
                    ZEP::ZEPi::InfoWireObjects_out objects) override {
    std::wstring command(text);
    if (command == L"abuse") throw Abuse(true);
    if (command == L"abuse-plain") throw Abuse(false);
    // Allocated only after the texts that throw, as an out value is delivered only on a normal
    // return. Ownership passes to the caller through the out parameter.
    objects = new ZEP::ZEPi::InfoWireObjects;
    // The client reads these records by position: forwards first, is_a second.
    if (command == L"stats") {
      objects->length(2);
      (*objects)[0] = Record(L"forwards", g_forwards.load());
      (*objects)[1] = Record(L"is_a", g_isACalls.load());
    } else {
      objects->length(1);
      (*objects)[0] = Record(L"store:" + command, static_cast<CORBA::ULong>(flags));
    }
    return flags + 1;
  }

  // Echoes its inputs in a single record: flags 5, options 6 and text "q" give uid 5, parentId 6
  // and name "q". The result is 1 whatever the input.
  CORBA::Long queryEx3(CORBA::Long flags, CORBA::Long options, const CORBA::WChar* text,
                       ZEP::ZEPi::InfoWireObjects3_out objects,
                       ZEP::ZEPi::InfoObjectWireIteratorEx3_out iterator) override {
    objects = new ZEP::ZEPi::InfoWireObjects3;
    objects->length(1);
    ZEP::ZEPi::info_wire_ob3& record = (*objects)[0];
    record.uid = static_cast<CORBA::ULong>(flags);
    record.parentId = static_cast<CORBA::ULong>(options);
    record.name = text;
    record.objType = 1;
    record.options = 0;
    record.lastTimeStamp = 0;
    record.propBag = "";
    record.scheduleInfo = "";
    record.processingInfo = "";
    // A nil reference is a valid out value and reaches the client as nil.
    iterator = ZEP::ZEPi::InfoObjectWireIteratorEx3::_nil();
    return 1;
  }

  void free() override {}

  // Not used by the tests.
  CORBA::Long register_query(CORBA::Long, const CORBA::WChar*, CORBA::Long,
                             ZEP::ZEPi::InfoCollectionListener_ptr) override { throw CORBA::NO_IMPLEMENT(); }
  void unregister_query(CORBA::Long) override { throw CORBA::NO_IMPLEMENT(); }
  CORBA::Long commit(CORBA::Long, const ZEP::ZEPi::InfoWireObjects&,
                     ZEP::ZEPi::InfoWireObjects_out) override { throw CORBA::NO_IMPLEMENT(); }
  CORBA::Long prepare_commit(CORBA::Long, ZEP::ZEPi::InfoWireObjectIDs_out) override { throw CORBA::NO_IMPLEMENT(); }
  CORBA::Long queryEx(CORBA::Long, const CORBA::WChar*, ZEP::ZEPi::InfoWireObjects_out,
                      ZEP::ZEPi::InfoObjectWireIterator_out) override { throw CORBA::NO_IMPLEMENT(); }
  CORBA::Long prepare_commitEx2(CORBA::Long, ZEP::ZEPi::InfoWireObjectIDExs_out) override { throw CORBA::NO_IMPLEMENT(); }
  void getUIDs(CORBA::Long, ZEP::ZEPi::UIDs_out) override { throw CORBA::NO_IMPLEMENT(); }
  CORBA::Long commitEx3(CORBA::Long, CORBA::Long, const ZEP::ZEPi::InfoWireObjects3&,
                        ZEP::ZEPi::InfoWireObjects3_out) override { throw CORBA::NO_IMPLEMENT(); }
  CORBA::Long prepare_commitEx3(CORBA::Long, CORBA::Long, ZEP::ZEPi::InfoWireObjectIDExs_out) override { throw CORBA::NO_IMPLEMENT(); }
  void freeEx3(CORBA::Long) override { throw CORBA::NO_IMPLEMENT(); }
  void getUIDsEx3(CORBA::Long, CORBA::Long, ZEP::ZEPi::UIDs_out) override { throw CORBA::NO_IMPLEMENT(); }
  void batchQuery(CORBA::Long, const ZEP::ZEPi::QueryStringBatch3&, ZEP::ZEPi::InfoWireObjectsBatch3_out,
                  ZEP::ZEPi::InfoObjectWireIteratorBatch3_out) override { throw CORBA::NO_IMPLEMENT(); }
  CORBA::Long commitEx4(CORBA::Long, CORBA::Long, const ZEP::ZEPi::InfoWireObjects3&,
                        ZEP::ZEPi::InfoWireObjects3_out, ZEP::SeqAny_out,
                        ZEP::SeqAny_out) override { throw CORBA::NO_IMPLEMENT(); }
};

// The servants without a static skeleton answer _is_a themselves: omniORB's
// own DynamicImplementation::_is_a leaks the id it looks up.
class InfoStoreEx4Servant : public PortableServer::DynamicImplementation {
 public:
  // Accepts the interface, its listed bases and CORBA::Object by exact comparison of the whole id,
  // version included. These calls leave g_isACalls alone, so narrowing a forwarder or raw
  // reference does not disturb that count.
  CORBA::Boolean _is_a(const char* id) override {
    for (const char* known : {ZEP::ZEPi::InfoStoreEx4::_PD_repoId, ZEP::ZEPi::InfoStoreEx3::_PD_repoId,
                              ZEP::ZEPi::InfoStoreEx2::_PD_repoId, ZEP::ZEPi::InfoStoreEx::_PD_repoId,
                              ZEP::ZEPi::InfoStore::_PD_repoId, CORBA::Object::_PD_repoId}) {
      if (std::strcmp(id, known) == 0) return true;
    }
    return false;
  }
  // Names the type for references to this servant, which lets a client that knows InfoStoreEx4
  // narrow them without a remote call. The caller frees the string, hence the copy.
  char* _primary_interface(const PortableServer::ObjectId&, PortableServer::POA_ptr) override {
    return CORBA::string_dup(ZEP::ZEPi::InfoStoreEx4::_PD_repoId);
  }
};

class Forwarder : public InfoStoreEx4Servant {
 public:
  explicit Forwarder(CORBA::Object_ptr target) : target_(CORBA::Object::_duplicate(target)) {}

  // Runs for whichever operation is called and never replies with a result. The exception consumes
  // the reference it is given, so target_ is duplicated to remain usable for the next request. The
  // 0 marks the forward as not permanent.
  void invoke(CORBA::ServerRequest_ptr) override {
    ++g_forwards;
    throw omniORB::LOCATION_FORWARD(CORBA::Object::_duplicate(target_), 0);
  }

 private:
  CORBA::Object_var target_;
};

class Raw : public InfoStoreEx4Servant {
 public:
  explicit Raw(CORBA::ORB_ptr orb) : orb_(CORBA::ORB::_duplicate(orb)) {}

  // The dynamic interface requires arguments() before set_exception(), even for an operation
  // without parameters, where the list stays empty.
  void invoke(CORBA::ServerRequest_ptr request) override {
    std::string operation = request->operation();
    CORBA::NVList_ptr args;  // the request takes it over
    orb_->create_list(0, args);
    CORBA::Any reply;
    if (operation == "free") {
      request->arguments(args);
      reply <<= Abuse(false);
    } else if (operation == "unregister_query") {
      *args->add(CORBA::ARG_IN)->value() <<= CORBA::Long(0);
      // The Long in the list tells the ORB which type to unmarshal; its initial 0 is only a
      // placeholder.
      request->arguments(args);
      reply = ForeignException();
    } else {
      throw CORBA::BAD_OPERATION();
    }
    request->set_exception(reply);
  }

 private:
  // A member-less user exception of an id no IDL here declares.
  CORBA::Any ForeignException() {
    // No generated type exists to insert into an Any, so one is read back from a stream holding
    // the TypeCode made here.
    CORBA::TypeCode_var tc = orb_->create_exception_tc(kForeignExceptionId, "Oops", CORBA::StructMemberSeq());
    cdrMemoryStream stream;
    CORBA::TypeCode::marshalTypeCode(tc, stream);
    CORBA::Any any;
    any <<= stream;
    return any;
  }

  CORBA::ORB_var orb_;
};

// The POA takes its own reference to the servant, so dropping the creator's afterwards leaves the
// POA as owner. Dropping it before activation would delete the servant. The caller owns the
// returned reference.
CORBA::Object_ptr Activate(PortableServer::POA_ptr poa, PortableServer::ServantBase* servant) {
  PortableServer::ObjectId_var id = poa->activate_object(servant);
  servant->_remove_ref();
  return poa->id_to_reference(id);
}

}  // namespace

int main() {
  CORBA::ORB_var orb = ZepTest::InitTestOrb();
  {
    // The inner block releases all references before the ORB is destroyed.
    CORBA::Object_var root = orb->resolve_initial_references("RootPOA");
    PortableServer::POA_var poa = PortableServer::POA::_narrow(root);

    CORBA::Object_var store = Activate(poa, new Store);
    CORBA::Object_var forwarder = Activate(poa, new Forwarder(store));
    CORBA::Object_var raw = Activate(poa, new Raw(orb));
    // Activated by hand because its object id is needed to build a reference with a different type
    // id.
    Store* twin = new Store;
    PortableServer::ObjectId_var twinId = poa->activate_object(twin);
    twin->_remove_ref();
    CORBA::Object_var unknown = poa->create_reference_with_id(twinId, kUnknownTypeId);

    PortableServer::POAManager_var manager = poa->the_POAManager();
    // A new POA manager holds requests back until activated. Doing this before printing means a
    // client can call as soon as it reads an IOR.
    manager->activate();
    // The order must match the client's enum, which indexes the lines.
    for (CORBA::Object_ptr object : {store.in(), forwarder.in(), raw.in(), unknown.in()}) {
      CORBA::String_var ior = orb->object_to_string(object);
      std::cout << ior.in() << std::endl;
    }
    ZepTest::WaitForStdinClosed(kLifetime);
  }
  orb->destroy();
  return 0;
}
