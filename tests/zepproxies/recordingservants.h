/*
 * Turns calls on the CORBA interfaces into calls of one uniform form, so a test can work with
 * operation names and argument lists instead of separate signatures. A call enters through a
 * virtual method, which hands its own name as a string, followed by its arguments in declared
 * order, to the inherited answer template and returns whatever that yields. The classes add no
 * data members of their own: they inherit their constructors from RecordingStub, and any state
 * lives in that base. The methods hold no logic and impose no call order, so sequences such as a
 * logon followed by its continuation are for the test to arrange.
 */
#ifndef TESTS_ZEPPROXIES_RECORDINGSERVANTS_H
#define TESTS_ZEPPROXIES_RECORDINGSERVANTS_H

// A recording stub (recordingstubs.h) of each interface that the failover
// proxies wrap, with every operation the proxy class wraps: each answers
// through answer<R>, its out arguments wrapped by kind.

#include <zepnames.h>

#include "recordingstubs.h"

namespace proxytest {

// The using declaration inherits the base constructors, so this class is built exactly as its
// RecordingStub base is. The same pattern holds for the other classes here, and a constructor
// added to the base becomes usable in them without further edits.
class RecordingInfoCollectionListener : public RecordingStub<ZEP_ZEPi_InfoCollectionListener> {
 public:
  using RecordingStub::RecordingStub;
  // The override keyword makes the compiler reject a signature that drifts from the interface, but
  // nothing checks the name string. When an operation is renamed, the literal must be changed by
  // hand to keep matching the method.
  void push(::CORBA::Long queryId, const ZEP::ZEPi::InfoWireObjects& objects) override {
    // The return type is spelled out as a template argument because C++ cannot deduce it from the
    // arguments. Returning a void expression from a void method is legal, which lets void and
    // non-void operations share one form.
    return answer<void>("push", queryId, objects);
  }
  // The string is just "free" here and in the other classes that have this operation, so the name
  // alone does not tell which interface was called; the stub object has to supply that.
  void free() override { return answer<void>("free"); }
};

// Covers several generations of the same operations side by side, for example query, queryEx and
// queryEx3. Each keeps its own name string, so a test can tell which generation was reached even
// where the arguments look alike.
class RecordingInfoStoreEx4 : public RecordingStub<ZEP_ZEPi_InfoStoreEx4> {
 public:
  using RecordingStub::RecordingStub;
  ::CORBA::Long query(::CORBA::Long flags, const ::CORBA::WChar* queryText,
                      ZEP::ZEPi::InfoWireObjects_out objects) override {
    // A call query(0, text, objects) becomes answer with four arguments: "query", 0, text and the
    // wrapped objects. The wrapper stands in the position of the out parameter, so argument
    // positions match the interface declaration.
    return answer<::CORBA::Long>("query", flags, queryText, OutSequence<ZEP::ZEPi::InfoWireObjects>(objects));
  }
  ::CORBA::Long register_query(::CORBA::Long flags, const ::CORBA::WChar* queryText, ::CORBA::Long interval,
                               ZEP::ZEPi::InfoCollectionListener_ptr listener) override {
    // The listener is an in parameter of _ptr type and goes through unwrapped. Under the CORBA C++
    // mapping the caller keeps ownership of such a reference, so keeping it beyond the call
    // requires a duplicate.
    return answer<::CORBA::Long>("register_query", flags, queryText, interval, listener);
  }
  void unregister_query(::CORBA::Long queryId) override { return answer<void>("unregister_query", queryId); }
  ::CORBA::Long commit(::CORBA::Long flags, const ZEP::ZEPi::InfoWireObjects& objects,
                       ZEP::ZEPi::InfoWireObjects_out committed) override {
    // The same sequence type appears twice with different roles: objects is read-only input passed
    // as it is, while committed is output and needs the wrapper. Under the CORBA mapping the
    // callee allocates an out sequence and the caller releases it.
    return answer<::CORBA::Long>("commit", flags, objects, OutSequence<ZEP::ZEPi::InfoWireObjects>(committed));
  }
  ::CORBA::Long prepare_commit(::CORBA::Long count, ZEP::ZEPi::InfoWireObjectIDs_out ids) override {
    // The template argument names the sequence type behind the _out parameter. It is
    // InfoWireObjectIDs here but InfoWireObjectIDExs in prepare_commitEx2 and prepare_commitEx3,
    // so these bodies cannot be copied from one another unchanged.
    return answer<::CORBA::Long>("prepare_commit", count, OutSequence<ZEP::ZEPi::InfoWireObjectIDs>(ids));
  }
  void free() override { return answer<void>("free"); }
  ::CORBA::Long queryEx(::CORBA::Long flags, const ::CORBA::WChar* queryText, ZEP::ZEPi::InfoWireObjects_out objects,
                        ZEP::ZEPi::InfoObjectWireIterator_out iterator) override {
    // Two kinds of output meet here: objects is a sequence held by value, whereas iterator is an
    // object reference. They follow different CORBA ownership rules, one allocated and deleted,
    // the other duplicated and released, hence the two wrappers.
    return answer<::CORBA::Long>("queryEx", flags, queryText, OutSequence<ZEP::ZEPi::InfoWireObjects>(objects),
                                 OutObject<ZEP::ZEPi::InfoObjectWireIterator>(iterator));
  }
  ::CORBA::Long prepare_commitEx2(::CORBA::Long count, ZEP::ZEPi::InfoWireObjectIDExs_out ids) override {
    return answer<::CORBA::Long>("prepare_commitEx2", count, OutSequence<ZEP::ZEPi::InfoWireObjectIDExs>(ids));
  }
  void getUIDs(::CORBA::Long count, ZEP::ZEPi::UIDs_out ids) override {
    return answer<void>("getUIDs", count, OutSequence<ZEP::ZEPi::UIDs>(ids));
  }
  ::CORBA::Long queryEx3(::CORBA::Long flags, ::CORBA::Long options, const ::CORBA::WChar* queryText,
                         ZEP::ZEPi::InfoWireObjects3_out objects,
                         ZEP::ZEPi::InfoObjectWireIteratorEx3_out iterator) override {
    // Flags and options are both Long, so swapping them would still compile and would only show up
    // as wrong recorded values. The declared order, flags first, must be kept.
    return answer<::CORBA::Long>("queryEx3", flags, options, queryText,
                                 OutSequence<ZEP::ZEPi::InfoWireObjects3>(objects),
                                 OutObject<ZEP::ZEPi::InfoObjectWireIteratorEx3>(iterator));
  }
  ::CORBA::Long commitEx3(::CORBA::Long flags, ::CORBA::Long options, const ZEP::ZEPi::InfoWireObjects3& objects,
                          ZEP::ZEPi::InfoWireObjects3_out committed) override {
    return answer<::CORBA::Long>("commitEx3", flags, options, objects,
                                 OutSequence<ZEP::ZEPi::InfoWireObjects3>(committed));
  }
  ::CORBA::Long prepare_commitEx3(::CORBA::Long flags, ::CORBA::Long count,
                                  ZEP::ZEPi::InfoWireObjectIDExs_out ids) override {
    // Flags comes before count, whereas the earlier prepare_commit operations begin with count. A
    // call with flags 0 and count 5 passes 0 and then 5 after the name.
    return answer<::CORBA::Long>("prepare_commitEx3", flags, count, OutSequence<ZEP::ZEPi::InfoWireObjectIDExs>(ids));
  }
  void freeEx3(::CORBA::Long flags) override { return answer<void>("freeEx3", flags); }
  void getUIDsEx3(::CORBA::Long flags, ::CORBA::Long count, ZEP::ZEPi::UIDs_out ids) override {
    return answer<void>("getUIDsEx3", flags, count, OutSequence<ZEP::ZEPi::UIDs>(ids));
  }
  void batchQuery(::CORBA::Long flags, const ZEP::ZEPi::QueryStringBatch3& queries,
                  ZEP::ZEPi::InfoWireObjectsBatch3_out results,
                  ZEP::ZEPi::InfoObjectWireIteratorBatch3_out iterators) override {
    // The iterators come back as one sequence, so they take OutSequence, unlike the single
    // iterator of queryEx3, which takes OutObject. The operation is void, so results reach the
    // caller only through these two parameters.
    return answer<void>("batchQuery", flags, queries, OutSequence<ZEP::ZEPi::InfoWireObjectsBatch3>(results),
                        OutSequence<ZEP::ZEPi::InfoObjectWireIteratorBatch3>(iterators));
  }
  ::CORBA::Long commitEx4(::CORBA::Long flags, ::CORBA::Long options, const ZEP::ZEPi::InfoWireObjects3& objects,
                          ZEP::ZEPi::InfoWireObjects3_out committed, ZEP::SeqAny_out results,
                          ZEP::SeqAny_out failures) override {
    // Results and failures have the same type, SeqAny, so only their position tells them apart.
    // Exchanging them would compile and silently cross the two outputs.
    return answer<::CORBA::Long>("commitEx4", flags, options, objects,
                                 OutSequence<ZEP::ZEPi::InfoWireObjects3>(committed), OutSequence<ZEP::SeqAny>(results),
                                 OutSequence<ZEP::SeqAny>(failures));
  }
};

// Most operations here return a plain value, but getQueryString returns a WChar pointer. By the
// CORBA C++ mapping the caller owns and frees that string, so an answer for it must be a
// separately allocated wide string, not a literal.
class RecordingInfoObjectWireIteratorEx3 : public RecordingStub<ZEP_ZEPi_InfoObjectWireIteratorEx3> {
 public:
  using RecordingStub::RecordingStub;
  ::CORBA::WChar* getQueryString() override { return answer<::CORBA::WChar*>("getQueryString"); }
  ::CORBA::Long getNextBatch(ZEP::ZEPi::InfoWireObjects_out objects, ::CORBA::Boolean& more) override {
    // A Boolean is a fixed-size type, which CORBA maps to a plain reference for output rather than
    // to an _out class. OutValue marks it as an output; passed bare, it would look like an input
    // argument.
    return answer<::CORBA::Long>("getNextBatch", OutSequence<ZEP::ZEPi::InfoWireObjects>(objects), OutValue(more));
  }
  ::CORBA::Boolean moreData() override { return answer<::CORBA::Boolean>("moreData"); }
  void free() override { return answer<void>("free"); }
  ::CORBA::Long getNextBatchEx3(::CORBA::Long flags, ZEP::ZEPi::InfoWireObjects3_out objects,
                                ::CORBA::Boolean& more) override {
    return answer<::CORBA::Long>("getNextBatchEx3", flags, OutSequence<ZEP::ZEPi::InfoWireObjects3>(objects),
                                 OutValue(more));
  }
};

// The operations fall into two output styles: the earlier ones return properties as a SeqProperty
// sequence, and those from Ex3 onwards return a narrow string. The wrapper has to follow the style
// of the particular operation.
class RecordingLogonEx4 : public RecordingStub<ZEP_ZEPs_LogonEx4> {
 public:
  using RecordingStub::RecordingStub;
  void GetParams(const ::CORBA::WChar* request, ZEP::SeqProperty_out params) override {
    return answer<void>("GetParams", request, OutSequence<ZEP::SeqProperty>(params));
  }
  ZEP::ZEPs::STATUS UserLogon(const ZEP::ZEPs::Buffer& credentials, const ::CORBA::WChar* request,
                              ZEP::SeqProperty_out result, ZEP::ZEPs::Buffer_out continuation) override {
    // Result precedes continuation, and both are sequences of different types, since Buffer is
    // itself handled as a sequence. The returned STATUS is separate from them, so an answer has
    // three things to supply: the status and two outputs.
    return answer<ZEP::ZEPs::STATUS>("UserLogon", credentials, request, OutSequence<ZEP::SeqProperty>(result),
                                     OutSequence<ZEP::ZEPs::Buffer>(continuation));
  }
  ZEP::ZEPs::STATUS ContinueLogon(const ZEP::ZEPs::Buffer& continuation, const ::CORBA::WChar* request,
                                  ZEP::SeqProperty_out result, ZEP::ZEPs::Buffer_out nextContinuation) override {
    // The incoming continuation is passed bare and the outgoing nextContinuation is wrapped, so
    // the two buffers stay distinct. Nothing checks that the incoming one came from an earlier
    // UserLogon.
    return answer<ZEP::ZEPs::STATUS>("ContinueLogon", continuation, request, OutSequence<ZEP::SeqProperty>(result),
                                     OutSequence<ZEP::ZEPs::Buffer>(nextContinuation));
  }
  ZEP::ZEPs::STATUS LogonWithToken(const ZEP::ZEPs::Buffer& token, ZEP::SeqProperty_out result) override {
    return answer<ZEP::ZEPs::STATUS>("LogonWithToken", token, OutSequence<ZEP::SeqProperty>(result));
  }
  void free() override { return answer<void>("free"); }
  // The token is a wide string here, while LogonWithToken takes it as a Buffer. The answer
  // template receives a different argument type in each case, so expectations for one do not carry
  // over to the other.
  ZEP::ZEPs::STATUS LogonWithTokenEx(const ::CORBA::WChar* token, ZEP::SeqProperty_out result) override {
    return answer<ZEP::ZEPs::STATUS>("LogonWithTokenEx", token, OutSequence<ZEP::SeqProperty>(result));
  }
  void GetParamsEx3(::CORBA::Long flags, const ::CORBA::WChar* request, ::CORBA::String_out params) override {
    // The output is a narrow CORBA String, so OutString is needed rather than OutWString, although
    // the request going in is wide. The two string types have different allocation functions in
    // CORBA.
    return answer<void>("GetParamsEx3", flags, request, OutString(params));
  }
  ZEP::ZEPs::STATUS UserLogonEx3(::CORBA::Long flags, const ZEP::ZEPs::Buffer& credentials,
                                 const ::CORBA::WChar* request, ::CORBA::String_out result,
                                 ZEP::ZEPs::Buffer_out continuation) override {
    return answer<ZEP::ZEPs::STATUS>("UserLogonEx3", flags, credentials, request, OutString(result),
                                     OutSequence<ZEP::ZEPs::Buffer>(continuation));
  }
  ZEP::ZEPs::STATUS ContinueLogonEx3(::CORBA::Long flags, const ZEP::ZEPs::Buffer& continuation,
                                     const ::CORBA::WChar* request, ::CORBA::String_out result,
                                     ZEP::ZEPs::Buffer_out nextContinuation) override {
    return answer<ZEP::ZEPs::STATUS>("ContinueLogonEx3", flags, continuation, request, OutString(result),
                                     OutSequence<ZEP::ZEPs::Buffer>(nextContinuation));
  }
  ZEP::ZEPs::STATUS LogonWithTokenEx3(::CORBA::Long flags, const ::CORBA::WChar* token,
                                      ::CORBA::String_out result) override {
    return answer<ZEP::ZEPs::STATUS>("LogonWithTokenEx3", flags, token, OutString(result));
  }
  void freeEx3(::CORBA::Long flags) override { return answer<void>("freeEx3", flags); }
  ZEP::ZEPs::STATUS UserLogonEx4(::CORBA::Long flags, const char* options, const ZEP::ZEPs::Buffer& credentials,
                                 const ::CORBA::WChar* request, ::CORBA::String_out result,
                                 ZEP::ZEPs::Buffer_out continuation) override {
    // Options is a narrow string inserted directly after flags, which moves the later arguments by
    // one compared with UserLogonEx3: credentials is the third argument after the name instead of
    // the second.
    return answer<ZEP::ZEPs::STATUS>("UserLogonEx4", flags, options, credentials, request, OutString(result),
                                     OutSequence<ZEP::ZEPs::Buffer>(continuation));
  }
  ZEP::ZEPs::STATUS ContinueLogonEx4(::CORBA::Long flags, const char* options, const ZEP::ZEPs::Buffer& continuation,
                                     const ::CORBA::WChar* request, ::CORBA::String_out result,
                                     ZEP::ZEPs::Buffer_out nextContinuation) override {
    return answer<ZEP::ZEPs::STATUS>("ContinueLogonEx4", flags, options, continuation, request, OutString(result),
                                     OutSequence<ZEP::ZEPs::Buffer>(nextContinuation));
  }
  ZEP::ZEPs::STATUS LogonWithTokenEx4(::CORBA::Long flags, const char* options, const ::CORBA::WChar* token,
                                      ::CORBA::String_out result) override {
    return answer<ZEP::ZEPs::STATUS>("LogonWithTokenEx4", flags, options, token, OutString(result));
  }
};

// Combines session operations with the batch operation Process, which RecordingBatch also has
// under the same name and signature. The outputs here are wide strings, buffers, a batch stream
// and one plain number.
class RecordingSessionBatchEx : public RecordingStub<ZEP_ZEPs_SessionBatchEx> {
 public:
  using RecordingStub::RecordingStub;
  ZEP::ZEPs::STATUS UserLogoff() override { return answer<ZEP::ZEPs::STATUS>("UserLogoff"); }
  ZEP::ZEPs::STATUS GetLogonToken(const ::CORBA::WChar* request, ::CORBA::ULong first, ::CORBA::ULong second,
                                  ZEP::ZEPs::Buffer_out token) override {
    return answer<ZEP::ZEPs::STATUS>("GetLogonToken", request, first, second, OutSequence<ZEP::ZEPs::Buffer>(token));
  }
  ZEP::ZEPs::STATUS GetV7LogonToken(const ::CORBA::WChar* request, ZEP::ZEPs::Buffer_out token) override {
    return answer<ZEP::ZEPs::STATUS>("GetV7LogonToken", request, OutSequence<ZEP::ZEPs::Buffer>(token));
  }
  ZEP::ZEPs::STATUS GetUserInfo(::CORBA::WString_out first, ::CORBA::WString_out second, ::CORBA::WString_out third,
                                ::CORBA::WString_out fourth) override {
    // There are no inputs, so the arguments after the name are four wide string outputs of one
    // type. Their order is the only thing that distinguishes them.
    return answer<ZEP::ZEPs::STATUS>("GetUserInfo", OutWString(first), OutWString(second), OutWString(third),
                                     OutWString(fourth));
  }
  ZEP::ZEPs::STATUS GetPasswordExpiry(::CORBA::ULong& expiry) override {
    // An unsigned long is returned through a plain reference, so it takes OutValue, as the Boolean
    // of getNextBatch does.
    return answer<ZEP::ZEPs::STATUS>("GetPasswordExpiry", OutValue(expiry));
  }
  ZEP::ZEPs::STATUS ChangePassword(const ::CORBA::WChar* oldPassword, const ::CORBA::WChar* newPassword) override {
    // Both passwords are inputs of the same type, with the old one first. Swapping them would
    // compile, so a test that compares both positions is what catches it.
    return answer<ZEP::ZEPs::STATUS>("ChangePassword", oldPassword, newPassword);
  }
  ZEP::ZEPs::STATUS AdmGetUserId(const ::CORBA::WChar* first, const ::CORBA::WChar* second, ::CORBA::WString_out third,
                                 ::CORBA::WString_out fourth) override {
    return answer<ZEP::ZEPs::STATUS>("AdmGetUserId", first, second, OutWString(third), OutWString(fourth));
  }
  ZEP::ZEPs::STATUS AdmGetUserName(const ::CORBA::WChar* first, const ::CORBA::WChar* second,
                                   ::CORBA::WString_out third, ::CORBA::WString_out fourth) override {
    return answer<ZEP::ZEPs::STATUS>("AdmGetUserName", first, second, OutWString(third), OutWString(fourth));
  }
  ZEP::ZEPs::STATUS GetSecondaryCredential(const ::CORBA::WChar* request, ::CORBA::WString_out credential) override {
    return answer<ZEP::ZEPs::STATUS>("GetSecondaryCredential", request, OutWString(credential));
  }
  ZEP::ZEPs::STATUS SetSecondaryCredential(const ::CORBA::WChar* request, const ::CORBA::WChar* credential) override {
    return answer<ZEP::ZEPs::STATUS>("SetSecondaryCredential", request, credential);
  }
  ZEP::ZEPs::STATUS ReleaseToken(const ZEP::ZEPs::Buffer& token) override {
    return answer<ZEP::ZEPs::STATUS>("ReleaseToken", token);
  }
  ZEP::ZEPs::STATUS AdmValidateUser(const ::CORBA::WChar* first, const ::CORBA::WChar* second,
                                    ::CORBA::WString_out result) override {
    return answer<ZEP::ZEPs::STATUS>("AdmValidateUser", first, second, OutWString(result));
  }
  ZEP::ZEPs::STATUS AdmValidateGroup(const ::CORBA::WChar* first, const ::CORBA::WChar* second,
                                     ::CORBA::WString_out result) override {
    return answer<ZEP::ZEPs::STATUS>("AdmValidateGroup", first, second, OutWString(result));
  }
  void free() override { return answer<void>("free"); }
  ZEP::ZEPs::STATUS GetLogonTokenEx(const ::CORBA::WChar* request, ::CORBA::ULong first, ::CORBA::ULong second,
                                    ::CORBA::WString_out token) override {
    // The token leaves as a wide string, while GetLogonToken returns it as a Buffer.
    // ReleaseTokenEx and ReleaseToken accept these same two forms respectively.
    return answer<ZEP::ZEPs::STATUS>("GetLogonTokenEx", request, first, second, OutWString(token));
  }
  ZEP::ZEPs::STATUS ReleaseTokenEx(const ::CORBA::WChar* token) override {
    return answer<ZEP::ZEPs::STATUS>("ReleaseTokenEx", token);
  }
  void Process(const ZEP::ZEPs::Batch::BatchInStream& requests, ZEP::ZEPs::Batch::BatchOutStream_out replies) override {
    return answer<void>("Process", requests, OutSequence<ZEP::ZEPs::Batch::BatchOutStream>(replies));
  }
  void processSerializedBatch(const ZEP::ZEPs::Buffer& request, ZEP::ZEPs::Buffer_out reply) override {
    return answer<void>("processSerializedBatch", request, OutSequence<ZEP::ZEPs::Buffer>(reply));
  }
};

// A stub for the batch interface by itself, with no session operations. Its Process records the
// same name and arguments as the one in RecordingSessionBatchEx, so changes to the stream types
// affect both.
class RecordingBatch : public RecordingStub<ZEP_ZEPs_Batch> {
 public:
  using RecordingStub::RecordingStub;
  void Process(const ZEP::ZEPs::Batch::BatchInStream& requests, ZEP::ZEPs::Batch::BatchOutStream_out replies) override {
    return answer<void>("Process", requests, OutSequence<ZEP::ZEPs::Batch::BatchOutStream>(replies));
  }
  void free() override { return answer<void>("free"); }
};

}  // namespace proxytest

#endif
