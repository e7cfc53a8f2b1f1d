// Every operation of the six failover proxy classes, called through its
// compiled proxy on a recording stub: each in argument arrives in its place,
// and each out value and the result come back to the caller.

#include <gtest/gtest.h>
#include <zep_i_proxy.h>
#include <zep_s_proxy.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "../../libs/cpp/zepframework/sessions/managedsession.h"
#include "../zepframework/sessions/managedtest.h"
#include "recordingservants.h"
#include "scriptedstubs.h"

namespace {

using namespace proxytest;
using namespace Zeplibhelper400;

// Managed services over recording stubs, all in one session of a scripted
// manager; the stubs' calls go into one log.
class Probe {
 public:
  // Members are set up in declaration order, so the log and the stub list exist before a stub is
  // made, and m_manager before the session that takes its pointer. The first stub is built while
  // m_marker is still nil and then becomes the marker; the listener and the stubs made later by
  // service() get it as their second argument.
  Probe()
      : m_manager(Dunlib400::MakeRefCounted<managedtest::ScriptedManager>(ZepTest::TestOrb())),
        m_session(
            new ManagedSession(m_manager.get(), &m_manager->sessions(), u"cms1", u"yorv:iiop://cms1", u"cms1@t")) {
    m_marker = m_stubs.emplace_back(new RecordingInfoObjectWireIteratorEx3(m_log, m_marker));
    m_listener = m_stubs.emplace_back(new RecordingInfoCollectionListener(m_log, m_marker));
  }
  // Drops the services first, then expires the session, and releases the stubs last, because the
  // lambdas in the stub helpers hold plain copies of these pointers without a reference of their
  // own. The loop covers the marker and the listener too, since both are entries of m_stubs.
  ~Probe() {
    m_services.clear();
    m_session->expire();
    for (CORBA::Object_ptr stub : m_stubs) CORBA::release(stub);
  }

  // Makes a fresh stub of the given recording class and a managed service that hands it out.
  // ManagedService::Ptr does not carry the stub's type, so the compiler accepts a stub class that
  // does not fit the proxy; each row has to pair the two itself.
  template <class Stub>
  ManagedService::Ptr service() {
    // The local is a copy of the pointer, so what the lambda captures stays good when a later
    // emplace_back moves the entries of m_stubs.
    CORBA::Object_ptr stub = m_stubs.emplace_back(new Stub(m_log, m_marker));
    // The helper's lambda ignores its int argument and returns this one stub at every request, so
    // a repeated call would land in the same log and be counted.
    ManagedService::Ptr made(new ManagedService(m_manager.get(), m_session.get(), IManagedService::NO_ID, u"Service",
                                                managedtest::Spec(u"srv1", u"pjs", u"cms1", true),
                                                new ScriptedStubHelper(
                                                    m_script, [stub](int) { return stub; }, false)));
    m_session->putService(made);
    // Re-validation comes after the session has the service and before a proxy gets it, so that
    // the operation's call finds a stub.
    made->reValidate();
    // The probe keeps its own smart pointer, so the service outlives the proxy in the row's lambda
    // and ends only when the destructor clears the list.
    return m_services.emplace_back(made);
  }
  // A listener to pass as an in argument.
  CORBA::Object_ptr listener() { return m_listener; }
  // The marker and the listener were given this log as well, so a stray call to either would also
  // count as a stub call.
  const std::vector<Recorded>& log() const { return m_log; }

 private:
  // Stubs write into this, so it is declared ahead of them and the services: C++ destroys members
  // in reverse order of declaration.
  std::vector<Recorded> m_log;
  CORBA::Object_ptr m_marker = CORBA::Object::_nil();  // the stubs' out object
  CORBA::Object_ptr m_listener = CORBA::Object::_nil();
  // Holds the reference that each new created. The pointers are raw, so nothing but the loop in
  // the destructor gives these references back.
  std::vector<CORBA::Object_ptr> m_stubs;
  // Handed to each stub helper; standing before the manager, the session and the services, it is
  // destroyed after them.
  StubScript m_script;
  // Has to stay above m_session, whose initializer uses both m_manager.get() and
  // m_manager->sessions().
  Dunlib400::CSmartRefCountPtr<managedtest::ScriptedManager> m_manager;
  ManagedSession::Ptr m_session;
  std::vector<ManagedService::Ptr> m_services;
};

}  // namespace

namespace proxytest {

// A listener argument: the probe's listener.
template <>
class In<ZEP::ZEPi::InfoCollectionListener_ptr> {
 public:
  // The probe hands out the listener as a plain CORBA object, so dynamic_cast brings it to the
  // listener type and would give null for a stub of another kind. The number is ignored, as a
  // probe has just one listener. The specialization stands after Probe, whose listener() it calls,
  // and before the table, where the register_query row uses it.
  In(Probe& probe, int) : m_value(dynamic_cast<ZEP::ZEPi::InfoCollectionListener_ptr>(probe.listener())) {}
  ZEP::ZEPi::InfoCollectionListener_ptr get() const { return m_value; }

 private:
  // Borrowed: the probe holds the reference and releases it, so this class must not.
  ZEP::ZEPi::InfoCollectionListener_ptr m_value;
};

}  // namespace proxytest

namespace {

// One row of the table. The proxy name goes only into the failure trace, while the operation name
// is also compared with the one the stub logged, so it must match that spelling exactly.
struct Operation {
  const char* proxy;
  const char* operation;
  // The first list has the texts of the in arguments in parameter order. The second has the out
  // values in parameter order and then the result, if there is one. The test compares both lists
  // with the stub's, so a row that lists them in another order fails even when the proxy is right.
  std::function<Exchange(Probe&)> call;  // what the caller passed and got back
};

// Each lambda makes its service and proxy only when the test runs it, so building this table at
// program start makes no calls. An In gets the argument's place as its number: 1 for the first, 2
// for the second. Two arguments of one type must differ in their texts, or a swap would pass
// unseen. A new proxy operation needs a row here and a higher count in the test.
const Operation kOperations[] = {
    {"InfoCollectionListenerProxy", "push",
     [](Probe& probe) {
       // The stub under test is a new one, not the stub that probe.listener() returns, though both
       // write into the same log.
       InfoCollectionListenerProxy proxy(probe.service<RecordingInfoCollectionListener>());
       const In<::CORBA::Long> queryId(1);
       const In<const ZEP::ZEPi::InfoWireObjects&> objects(2);
       // push has neither out values nor a result, so the second list must be empty on the stub's
       // side too.
       proxy.push(queryId.get(), objects.get());
       return Exchange{{Text(queryId.get()), Text(objects.get())}, {}};
     }},
    {"InfoCollectionListenerProxy", "free",
     [](Probe& probe) {
       InfoCollectionListenerProxy proxy(probe.service<RecordingInfoCollectionListener>());
       // With nothing passed and nothing returned, the row still proves that exactly one call
       // named free reached the stub.
       proxy.free();
       return Exchange{{}, {}};
     }},
    {"InfoStoreEx4Proxy", "query",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> flags(1);
       const In<const ::CORBA::WChar*> queryText(2);
       // The _var takes over the sequence that the proxy hands out and frees it when the lambda
       // ends, which is after the return statement has made the texts.
       ZEP::ZEPi::InfoWireObjects_var objects;
       const ::CORBA::Long returned = proxy.query(flags.get(), queryText.get(), objects.out());
       return Exchange{{Text(flags.get()), Text(queryText.get())}, {TextOfHeld(objects), Text(returned)}};
     }},
    {"InfoStoreEx4Proxy", "register_query",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> flags(1);
       const In<const ::CORBA::WChar*> queryText(2);
       const In<::CORBA::Long> interval(3);
       // This In takes the probe besides its place, because the argument is a real object
       // reference from the probe and not a value made from a number.
       const In<ZEP::ZEPi::InfoCollectionListener_ptr> listener(probe, 4);
       const ::CORBA::Long returned =
           proxy.register_query(flags.get(), queryText.get(), interval.get(), listener.get());
       return Exchange{{Text(flags.get()), Text(queryText.get()), Text(interval.get()), Text(listener.get())},
                       {Text(returned)}};
     }},
    {"InfoStoreEx4Proxy", "unregister_query",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> queryId(1);
       // The result list stays empty, so the row depends on the query id alone.
       proxy.unregister_query(queryId.get());
       return Exchange{{Text(queryId.get())}, {}};
     }},
    {"InfoStoreEx4Proxy", "commit",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> flags(1);
       const In<const ZEP::ZEPi::InfoWireObjects&> objects(2);
       // The in and the out sequence have the same type; the one passed belongs in the first list
       // and the one that came back in the second.
       ZEP::ZEPi::InfoWireObjects_var committed;
       const ::CORBA::Long returned = proxy.commit(flags.get(), objects.get(), committed.out());
       return Exchange{{Text(flags.get()), Text(objects.get())}, {TextOfHeld(committed), Text(returned)}};
     }},
    {"InfoStoreEx4Proxy", "prepare_commit",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> count(1);
       // This form fills InfoWireObjectIDs, whereas the Ex2 and Ex3 forms below fill
       // InfoWireObjectIDExs, so the holder cannot be copied from one row to the other.
       ZEP::ZEPi::InfoWireObjectIDs_var ids;
       const ::CORBA::Long returned = proxy.prepare_commit(count.get(), ids.out());
       return Exchange{{Text(count.get())}, {TextOfHeld(ids), Text(returned)}};
     }},
    {"InfoStoreEx4Proxy", "free",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       proxy.free();
       return Exchange{{}, {}};
     }},
    {"InfoStoreEx4Proxy", "queryEx",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> flags(1);
       const In<const ::CORBA::WChar*> queryText(2);
       ZEP::ZEPi::InfoWireObjects_var objects;
       // An object reference given out belongs to the caller, and the _var releases it at the end
       // of the lambda. A stub therefore has to hand out a reference made for the caller, not the
       // one the probe will release.
       ZEP::ZEPi::InfoObjectWireIterator_var iterator;
       const ::CORBA::Long returned = proxy.queryEx(flags.get(), queryText.get(), objects.out(), iterator.out());
       // The sequence is read through its _var and the iterator through in(), which lends the
       // pointer and leaves ownership with the _var.
       return Exchange{{Text(flags.get()), Text(queryText.get())},
                       {TextOfHeld(objects), Text(iterator.in()), Text(returned)}};
     }},
    {"InfoStoreEx4Proxy", "prepare_commitEx2",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> count(1);
       ZEP::ZEPi::InfoWireObjectIDExs_var ids;
       // The count is the only argument, as in prepare_commit; the Ex3 form puts flags in front of
       // it.
       const ::CORBA::Long returned = proxy.prepare_commitEx2(count.get(), ids.out());
       return Exchange{{Text(count.get())}, {TextOfHeld(ids), Text(returned)}};
     }},
    {"InfoStoreEx4Proxy", "getUIDs",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> count(1);
       ZEP::ZEPi::UIDs_var ids;
       // getUIDs returns void, so the second list ends with the ids and no result follows.
       proxy.getUIDs(count.get(), ids.out());
       return Exchange{{Text(count.get())}, {TextOfHeld(ids)}};
     }},
    {"InfoStoreEx4Proxy", "queryEx3",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> flags(1);
       // flags and options are both Long, so a proxy that swapped them would still compile. Only
       // the comparison of the first list, here flags, options, queryText, can show it.
       const In<::CORBA::Long> options(2);
       const In<const ::CORBA::WChar*> queryText(3);
       ZEP::ZEPi::InfoWireObjects3_var objects;
       ZEP::ZEPi::InfoObjectWireIteratorEx3_var iterator;
       const ::CORBA::Long returned =
           proxy.queryEx3(flags.get(), options.get(), queryText.get(), objects.out(), iterator.out());
       // Three texts stand on each side: three arguments in, then objects, iterator and the
       // returned Long.
       return Exchange{{Text(flags.get()), Text(options.get()), Text(queryText.get())},
                       {TextOfHeld(objects), Text(iterator.in()), Text(returned)}};
     }},
    {"InfoStoreEx4Proxy", "commitEx3",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> flags(1);
       const In<::CORBA::Long> options(2);
       // The objects come third, after two Longs, where commit has them second.
       const In<const ZEP::ZEPi::InfoWireObjects3&> objects(3);
       ZEP::ZEPi::InfoWireObjects3_var committed;
       const ::CORBA::Long returned = proxy.commitEx3(flags.get(), options.get(), objects.get(), committed.out());
       return Exchange{{Text(flags.get()), Text(options.get()), Text(objects.get())},
                       {TextOfHeld(committed), Text(returned)}};
     }},
    {"InfoStoreEx4Proxy", "prepare_commitEx3",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       // flags comes first and count second. Both are Long, so a pair passed the wrong way round
       // would compile and show up only as two exchanged texts.
       const In<::CORBA::Long> flags(1);
       const In<::CORBA::Long> count(2);
       ZEP::ZEPi::InfoWireObjectIDExs_var ids;
       const ::CORBA::Long returned = proxy.prepare_commitEx3(flags.get(), count.get(), ids.out());
       return Exchange{{Text(flags.get()), Text(count.get())}, {TextOfHeld(ids), Text(returned)}};
     }},
    {"InfoStoreEx4Proxy", "freeEx3",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> flags(1);
       // Unlike free, this form carries an argument, so the row checks a value as well as the
       // call.
       proxy.freeEx3(flags.get());
       return Exchange{{Text(flags.get())}, {}};
     }},
    {"InfoStoreEx4Proxy", "getUIDsEx3",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> flags(1);
       const In<::CORBA::Long> count(2);
       ZEP::ZEPi::UIDs_var ids;
       // Takes the same two Longs as prepare_commitEx3 but returns void, so the ids are the only
       // thing that comes back.
       proxy.getUIDsEx3(flags.get(), count.get(), ids.out());
       return Exchange{{Text(flags.get()), Text(count.get())}, {TextOfHeld(ids)}};
     }},
    {"InfoStoreEx4Proxy", "batchQuery",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> flags(1);
       const In<const ZEP::ZEPi::QueryStringBatch3&> queries(2);
       // Results and iterators both come back as whole batches, so both go through TextOfHeld;
       // there is no result after them.
       ZEP::ZEPi::InfoWireObjectsBatch3_var results;
       ZEP::ZEPi::InfoObjectWireIteratorBatch3_var iterators;
       proxy.batchQuery(flags.get(), queries.get(), results.out(), iterators.out());
       return Exchange{{Text(flags.get()), Text(queries.get())}, {TextOfHeld(results), TextOfHeld(iterators)}};
     }},
    {"InfoStoreEx4Proxy", "commitEx4",
     [](Probe& probe) {
       InfoStoreEx4Proxy proxy(probe.service<RecordingInfoStoreEx4>());
       const In<::CORBA::Long> flags(1);
       const In<::CORBA::Long> options(2);
       const In<const ZEP::ZEPi::InfoWireObjects3&> objects(3);
       ZEP::ZEPi::InfoWireObjects3_var committed;
       // results and failures have one type, so a proxy that filled the wrong one would compile.
       // The second list is committed, results, failures, returned; a mix-up shows as the two
       // middle texts changing places, provided the stub gives them different values.
       ZEP::SeqAny_var results;
       ZEP::SeqAny_var failures;
       const ::CORBA::Long returned =
           proxy.commitEx4(flags.get(), options.get(), objects.get(), committed.out(), results.out(), failures.out());
       return Exchange{{Text(flags.get()), Text(options.get()), Text(objects.get())},
                       {TextOfHeld(committed), TextOfHeld(results), TextOfHeld(failures), Text(returned)}};
     }},
    {"InfoObjectWireIteratorEx3Proxy", "getQueryString",
     [](Probe& probe) {
       InfoObjectWireIteratorEx3Proxy proxy(probe.service<RecordingInfoObjectWireIteratorEx3>());
       // The string comes back as the result instead of an out parameter. Under the CORBA C++
       // mapping the caller owns it, so a WString_var takes it and frees it.
       const ::CORBA::WString_var returned = proxy.getQueryString();
       return Exchange{{}, {Text(returned.in())}};
     }},
    {"InfoObjectWireIteratorEx3Proxy", "getNextBatch",
     [](Probe& probe) {
       InfoObjectWireIteratorEx3Proxy proxy(probe.service<RecordingInfoObjectWireIteratorEx3>());
       ZEP::ZEPi::InfoWireObjects_var objects;
       ::CORBA::Boolean more = 0;
       // A Boolean has no _var, so more is passed as the variable itself. It starts at 0 to give a
       // defined value to compare if the call does not write it.
       const ::CORBA::Long returned = proxy.getNextBatch(objects.out(), more);
       return Exchange{{}, {TextOfHeld(objects), Text(more), Text(returned)}};
     }},
    {"InfoObjectWireIteratorEx3Proxy", "moreData",
     [](Probe& probe) {
       InfoObjectWireIteratorEx3Proxy proxy(probe.service<RecordingInfoObjectWireIteratorEx3>());
       // Here the Boolean is the operation's result; in getNextBatch it is an out parameter and
       // the result is a Long.
       const ::CORBA::Boolean returned = proxy.moreData();
       return Exchange{{}, {Text(returned)}};
     }},
    {"InfoObjectWireIteratorEx3Proxy", "free",
     [](Probe& probe) {
       InfoObjectWireIteratorEx3Proxy proxy(probe.service<RecordingInfoObjectWireIteratorEx3>());
       proxy.free();
       return Exchange{{}, {}};
     }},
    {"InfoObjectWireIteratorEx3Proxy", "getNextBatchEx3",
     [](Probe& probe) {
       InfoObjectWireIteratorEx3Proxy proxy(probe.service<RecordingInfoObjectWireIteratorEx3>());
       const In<::CORBA::Long> flags(1);
       ZEP::ZEPi::InfoWireObjects3_var objects;
       ::CORBA::Boolean more = 0;
       // Same order as getNextBatch, with flags added in front and the InfoWireObjects3 sequence
       // as the out type.
       const ::CORBA::Long returned = proxy.getNextBatchEx3(flags.get(), objects.out(), more);
       return Exchange{{Text(flags.get())}, {TextOfHeld(objects), Text(more), Text(returned)}};
     }},
    {"LogonEx4Proxy", "GetParams",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<const ::CORBA::WChar*> request(1);
       ZEP::SeqProperty_var params;
       // GetParams returns void, so no status follows the properties.
       proxy.GetParams(request.get(), params.out());
       return Exchange{{Text(request.get())}, {TextOfHeld(params)}};
     }},
    {"LogonEx4Proxy", "UserLogon",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<const ZEP::ZEPs::Buffer&> credentials(1);
       const In<const ::CORBA::WChar*> request(2);
       ZEP::SeqProperty_var result;
       // The credentials going in and the continuation coming back are both Buffers; the first
       // belongs in the list of arguments, the second in the list of out values.
       ZEP::ZEPs::Buffer_var continuation;
       const ZEP::ZEPs::STATUS returned =
           proxy.UserLogon(credentials.get(), request.get(), result.out(), continuation.out());
       return Exchange{{Text(credentials.get()), Text(request.get())},
                       {TextOfHeld(result), TextOfHeld(continuation), Text(returned)}};
     }},
    {"LogonEx4Proxy", "ContinueLogon",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<const ZEP::ZEPs::Buffer&> continuation(1);
       const In<const ::CORBA::WChar*> request(2);
       ZEP::SeqProperty_var result;
       // A second holder keeps the buffer that comes back apart from the one passed in, so the
       // text of the passed one is still that of the argument after the call.
       ZEP::ZEPs::Buffer_var nextContinuation;
       const ZEP::ZEPs::STATUS returned =
           proxy.ContinueLogon(continuation.get(), request.get(), result.out(), nextContinuation.out());
       return Exchange{{Text(continuation.get()), Text(request.get())},
                       {TextOfHeld(result), TextOfHeld(nextContinuation), Text(returned)}};
     }},
    {"LogonEx4Proxy", "LogonWithToken",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<const ZEP::ZEPs::Buffer&> token(1);
       ZEP::SeqProperty_var result;
       // There is no continuation in the token forms: only the result and the status come back.
       const ZEP::ZEPs::STATUS returned = proxy.LogonWithToken(token.get(), result.out());
       return Exchange{{Text(token.get())}, {TextOfHeld(result), Text(returned)}};
     }},
    {"LogonEx4Proxy", "free",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       proxy.free();
       return Exchange{{}, {}};
     }},
    {"LogonEx4Proxy", "LogonWithTokenEx",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       // The token is a wide string here and a Buffer in LogonWithToken, while the result is a
       // SeqProperty in both.
       const In<const ::CORBA::WChar*> token(1);
       ZEP::SeqProperty_var result;
       const ZEP::ZEPs::STATUS returned = proxy.LogonWithTokenEx(token.get(), result.out());
       return Exchange{{Text(token.get())}, {TextOfHeld(result), Text(returned)}};
     }},
    {"LogonEx4Proxy", "GetParamsEx3",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<::CORBA::Long> flags(1);
       const In<const ::CORBA::WChar*> request(2);
       ::CORBA::String_var params;
       // The Ex3 and Ex4 logon forms give their params or result as a narrow string in a
       // String_var, where the earlier ones fill a SeqProperty. The request stays a wide string.
       proxy.GetParamsEx3(flags.get(), request.get(), params.out());
       return Exchange{{Text(flags.get()), Text(request.get())}, {Text(params.in())}};
     }},
    {"LogonEx4Proxy", "UserLogonEx3",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       // flags moves the other arguments back by one: credentials is number 2 and request number
       // 3, where UserLogon has them as 1 and 2.
       const In<::CORBA::Long> flags(1);
       const In<const ZEP::ZEPs::Buffer&> credentials(2);
       const In<const ::CORBA::WChar*> request(3);
       ::CORBA::String_var result;
       ZEP::ZEPs::Buffer_var continuation;
       const ZEP::ZEPs::STATUS returned =
           proxy.UserLogonEx3(flags.get(), credentials.get(), request.get(), result.out(), continuation.out());
       return Exchange{{Text(flags.get()), Text(credentials.get()), Text(request.get())},
                       {Text(result.in()), TextOfHeld(continuation), Text(returned)}};
     }},
    {"LogonEx4Proxy", "ContinueLogonEx3",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<::CORBA::Long> flags(1);
       const In<const ZEP::ZEPs::Buffer&> continuation(2);
       const In<const ::CORBA::WChar*> request(3);
       ::CORBA::String_var result;
       ZEP::ZEPs::Buffer_var nextContinuation;
       const ZEP::ZEPs::STATUS returned =
           proxy.ContinueLogonEx3(flags.get(), continuation.get(), request.get(), result.out(), nextContinuation.out());
       // The two lists have three texts each; the string result is read through in(), the buffer
       // through its _var.
       return Exchange{{Text(flags.get()), Text(continuation.get()), Text(request.get())},
                       {Text(result.in()), TextOfHeld(nextContinuation), Text(returned)}};
     }},
    {"LogonEx4Proxy", "LogonWithTokenEx3",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<::CORBA::Long> flags(1);
       const In<const ::CORBA::WChar*> token(2);
       ::CORBA::String_var result;
       // The status follows the string directly, as no continuation is given out.
       const ZEP::ZEPs::STATUS returned = proxy.LogonWithTokenEx3(flags.get(), token.get(), result.out());
       return Exchange{{Text(flags.get()), Text(token.get())}, {Text(result.in()), Text(returned)}};
     }},
    {"LogonEx4Proxy", "freeEx3",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<::CORBA::Long> flags(1);
       proxy.freeEx3(flags.get());
       return Exchange{{Text(flags.get())}, {}};
     }},
    {"LogonEx4Proxy", "UserLogonEx4",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<::CORBA::Long> flags(1);
       // options is a narrow string between flags and credentials, and it moves the arguments
       // after it back by one more place.
       const In<const char*> options(2);
       const In<const ZEP::ZEPs::Buffer&> credentials(3);
       const In<const ::CORBA::WChar*> request(4);
       ::CORBA::String_var result;
       ZEP::ZEPs::Buffer_var continuation;
       const ZEP::ZEPs::STATUS returned = proxy.UserLogonEx4(flags.get(), options.get(), credentials.get(),
                                                             request.get(), result.out(), continuation.out());
       return Exchange{{Text(flags.get()), Text(options.get()), Text(credentials.get()), Text(request.get())},
                       {Text(result.in()), TextOfHeld(continuation), Text(returned)}};
     }},
    {"LogonEx4Proxy", "ContinueLogonEx4",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<::CORBA::Long> flags(1);
       const In<const char*> options(2);
       // The passed continuation is third here, after flags and options, against second in the Ex3
       // form and first in ContinueLogon.
       const In<const ZEP::ZEPs::Buffer&> continuation(3);
       const In<const ::CORBA::WChar*> request(4);
       ::CORBA::String_var result;
       ZEP::ZEPs::Buffer_var nextContinuation;
       const ZEP::ZEPs::STATUS returned = proxy.ContinueLogonEx4(flags.get(), options.get(), continuation.get(),
                                                                 request.get(), result.out(), nextContinuation.out());
       return Exchange{{Text(flags.get()), Text(options.get()), Text(continuation.get()), Text(request.get())},
                       {Text(result.in()), TextOfHeld(nextContinuation), Text(returned)}};
     }},
    {"LogonEx4Proxy", "LogonWithTokenEx4",
     [](Probe& probe) {
       LogonEx4Proxy proxy(probe.service<RecordingLogonEx4>());
       const In<::CORBA::Long> flags(1);
       const In<const char*> options(2);
       // The narrow options and the wide token cannot be exchanged without a compile error, so for
       // these two the row mainly shows that each value arrives unchanged.
       const In<const ::CORBA::WChar*> token(3);
       ::CORBA::String_var result;
       const ZEP::ZEPs::STATUS returned =
           proxy.LogonWithTokenEx4(flags.get(), options.get(), token.get(), result.out());
       return Exchange{{Text(flags.get()), Text(options.get()), Text(token.get())},
                       {Text(result.in()), Text(returned)}};
     }},
    {"SessionBatchExProxy", "UserLogoff",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       // Nothing goes in, so the first list is empty and the status alone is compared in the
       // second.
       const ZEP::ZEPs::STATUS returned = proxy.UserLogoff();
       return Exchange{{}, {Text(returned)}};
     }},
    {"SessionBatchExProxy", "GetLogonToken",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> request(1);
       // The two ULongs stand side by side and would compile the wrong way round; as numbers 2 and
       // 3 they get Ins of their own.
       const In<::CORBA::ULong> first(2);
       const In<::CORBA::ULong> second(3);
       ZEP::ZEPs::Buffer_var token;
       const ZEP::ZEPs::STATUS returned = proxy.GetLogonToken(request.get(), first.get(), second.get(), token.out());
       return Exchange{{Text(request.get()), Text(first.get()), Text(second.get())},
                       {TextOfHeld(token), Text(returned)}};
     }},
    {"SessionBatchExProxy", "GetV7LogonToken",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> request(1);
       ZEP::ZEPs::Buffer_var token;
       // Only the request goes in, without the two ULongs of GetLogonToken.
       const ZEP::ZEPs::STATUS returned = proxy.GetV7LogonToken(request.get(), token.out());
       return Exchange{{Text(request.get())}, {TextOfHeld(token), Text(returned)}};
     }},
    {"SessionBatchExProxy", "GetUserInfo",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       ::CORBA::WString_var first;
       ::CORBA::WString_var second;
       ::CORBA::WString_var third;
       ::CORBA::WString_var fourth;
       // Four out strings of one type follow one another, so their order in the second list is the
       // only sign of a mix-up: first to fourth, then the status.
       const ZEP::ZEPs::STATUS returned = proxy.GetUserInfo(first.out(), second.out(), third.out(), fourth.out());
       return Exchange{{}, {Text(first.in()), Text(second.in()), Text(third.in()), Text(fourth.in()), Text(returned)}};
     }},
    {"SessionBatchExProxy", "GetPasswordExpiry",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       ::CORBA::ULong expiry = 0;
       // Like more in getNextBatch, expiry is a plain variable passed directly, and its 0 gives a
       // defined value if the call leaves it alone.
       const ZEP::ZEPs::STATUS returned = proxy.GetPasswordExpiry(expiry);
       return Exchange{{}, {Text(expiry), Text(returned)}};
     }},
    {"SessionBatchExProxy", "ChangePassword",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> oldPassword(1);
       const In<const ::CORBA::WChar*> newPassword(2);
       // The old password goes first. Both are wide strings, so only their texts tell a swap.
       const ZEP::ZEPs::STATUS returned = proxy.ChangePassword(oldPassword.get(), newPassword.get());
       return Exchange{{Text(oldPassword.get()), Text(newPassword.get())}, {Text(returned)}};
     }},
    {"SessionBatchExProxy", "AdmGetUserId",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> first(1);
       const In<const ::CORBA::WChar*> second(2);
       ::CORBA::WString_var third;
       ::CORBA::WString_var fourth;
       // The variables are named by their place among the four parameters, which is why the out
       // strings start at third.
       const ZEP::ZEPs::STATUS returned = proxy.AdmGetUserId(first.get(), second.get(), third.out(), fourth.out());
       return Exchange{{Text(first.get()), Text(second.get())}, {Text(third.in()), Text(fourth.in()), Text(returned)}};
     }},
    {"SessionBatchExProxy", "AdmGetUserName",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> first(1);
       const In<const ::CORBA::WChar*> second(2);
       ::CORBA::WString_var third;
       ::CORBA::WString_var fourth;
       // The signature is that of AdmGetUserId, so a proxy forwarding to the wrong one of the two
       // would compile. The test's check of the logged operation name catches that.
       const ZEP::ZEPs::STATUS returned = proxy.AdmGetUserName(first.get(), second.get(), third.out(), fourth.out());
       return Exchange{{Text(first.get()), Text(second.get())}, {Text(third.in()), Text(fourth.in()), Text(returned)}};
     }},
    {"SessionBatchExProxy", "GetSecondaryCredential",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> request(1);
       ::CORBA::WString_var credential;
       // The credential is an out value here, whereas in SetSecondaryCredential below it is the
       // second argument.
       const ZEP::ZEPs::STATUS returned = proxy.GetSecondaryCredential(request.get(), credential.out());
       return Exchange{{Text(request.get())}, {Text(credential.in()), Text(returned)}};
     }},
    {"SessionBatchExProxy", "SetSecondaryCredential",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> request(1);
       const In<const ::CORBA::WChar*> credential(2);
       const ZEP::ZEPs::STATUS returned = proxy.SetSecondaryCredential(request.get(), credential.get());
       return Exchange{{Text(request.get()), Text(credential.get())}, {Text(returned)}};
     }},
    {"SessionBatchExProxy", "ReleaseToken",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ZEP::ZEPs::Buffer&> token(1);
       // Takes the token as a Buffer, the form that GetLogonToken gives out; ReleaseTokenEx takes
       // the wide string of GetLogonTokenEx.
       const ZEP::ZEPs::STATUS returned = proxy.ReleaseToken(token.get());
       return Exchange{{Text(token.get())}, {Text(returned)}};
     }},
    {"SessionBatchExProxy", "AdmValidateUser",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> first(1);
       const In<const ::CORBA::WChar*> second(2);
       ::CORBA::WString_var result;
       const ZEP::ZEPs::STATUS returned = proxy.AdmValidateUser(first.get(), second.get(), result.out());
       return Exchange{{Text(first.get()), Text(second.get())}, {Text(result.in()), Text(returned)}};
     }},
    {"SessionBatchExProxy", "AdmValidateGroup",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> first(1);
       const In<const ::CORBA::WChar*> second(2);
       ::CORBA::WString_var result;
       // Same shape as AdmValidateUser, so again the logged name is what tells the two apart.
       const ZEP::ZEPs::STATUS returned = proxy.AdmValidateGroup(first.get(), second.get(), result.out());
       return Exchange{{Text(first.get()), Text(second.get())}, {Text(result.in()), Text(returned)}};
     }},
    {"SessionBatchExProxy", "free",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       proxy.free();
       return Exchange{{}, {}};
     }},
    {"SessionBatchExProxy", "GetLogonTokenEx",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> request(1);
       const In<::CORBA::ULong> first(2);
       const In<::CORBA::ULong> second(3);
       ::CORBA::WString_var token;
       // Same arguments as GetLogonToken, but the token is a wide string, so it is read through
       // in() and not as a held buffer.
       const ZEP::ZEPs::STATUS returned = proxy.GetLogonTokenEx(request.get(), first.get(), second.get(), token.out());
       return Exchange{{Text(request.get()), Text(first.get()), Text(second.get())},
                       {Text(token.in()), Text(returned)}};
     }},
    {"SessionBatchExProxy", "ReleaseTokenEx",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ::CORBA::WChar*> token(1);
       const ZEP::ZEPs::STATUS returned = proxy.ReleaseTokenEx(token.get());
       return Exchange{{Text(token.get())}, {Text(returned)}};
     }},
    {"SessionBatchExProxy", "Process",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ZEP::ZEPs::Batch::BatchInStream&> requests(1);
       ZEP::ZEPs::Batch::BatchOutStream_var replies;
       // Process returns void, so the replies are all that comes back. BatchProxy has an operation
       // with this name and these types; the stub class given to service() decides which interface
       // the call reaches.
       proxy.Process(requests.get(), replies.out());
       return Exchange{{Text(requests.get())}, {TextOfHeld(replies)}};
     }},
    {"SessionBatchExProxy", "processSerializedBatch",
     [](Probe& probe) {
       SessionBatchExProxy proxy(probe.service<RecordingSessionBatchEx>());
       const In<const ZEP::ZEPs::Buffer&> request(1);
       ZEP::ZEPs::Buffer_var reply;
       // One buffer goes in and another comes out, with no status, unlike the other Buffer
       // operations of this proxy.
       proxy.processSerializedBatch(request.get(), reply.out());
       return Exchange{{Text(request.get())}, {TextOfHeld(reply)}};
     }},
    {"BatchProxy", "Process",
     [](Probe& probe) {
       BatchProxy proxy(probe.service<RecordingBatch>());
       const In<const ZEP::ZEPs::Batch::BatchInStream&> requests(1);
       ZEP::ZEPs::Batch::BatchOutStream_var replies;
       // The trace prefix BatchProxy tells a failure here from one in the SessionBatchExProxy row
       // of the same name.
       proxy.Process(requests.get(), replies.out());
       return Exchange{{Text(requests.get())}, {TextOfHeld(replies)}};
     }},
    {"BatchProxy", "free",
     [](Probe& probe) {
       BatchProxy proxy(probe.service<RecordingBatch>());
       // Each of the six proxy classes has a row for free, so the class name in the trace is
       // needed to find the failing one.
       proxy.free();
       return Exchange{{}, {}};
     }},
};

// Runs each row on a probe of its own and compares two accounts of the same call: what the stub
// logged and what the caller passed and got back. Neither side holds expected values in the test
// itself; a proxy passes when both accounts agree and the stub was called exactly once.
TEST(ProxyOperations, EveryOperationPassesItsArgumentsInOrderAndReturnsItsOutValues) {
  // In table order the classes have 2 + 16 + 5 + 14 + 18 + 2 = 57 rows. This guards the table
  // against lost rows; an operation added to a proxy does not change the number until it gets a
  // row.
  EXPECT_EQ(std::size(kOperations), 57u);
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(std::string(op.proxy) + "::" + op.operation);
    // A probe shared by the rows would collect their calls in one log, and the count of 1 below
    // would fail from the second row on.
    Probe probe;
    const Exchange caller = op.call(probe);
    // ASSERT leaves the test function here, because log()[0] must not be read from an empty log;
    // the rows after a failing one then do not run. Two entries fail as well, so a proxy that
    // repeats a call that worked is caught.
    ASSERT_EQ(probe.log().size(), 1u) << "stub calls";
    const Recorded& stub = probe.log()[0];
    // From here on a failed check is reported and the loop goes on, so one run can show several
    // wrong rows.
    EXPECT_EQ(stub.operation, op.operation);
    // For register_query both sides list four texts: flags, queryText, interval, listener. An
    // argument that is lost, changed or out of place makes the lists differ.
    EXPECT_EQ(stub.exchange.received, caller.received) << "what the stub received";
    // For getNextBatchEx3 this compares objects, more and the returned Long, so an out value that
    // the proxy drops shows even when its result is right.
    EXPECT_EQ(stub.exchange.sent, caller.sent) << "what the caller got back";
  }
}

}  // namespace
