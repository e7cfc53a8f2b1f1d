#ifndef ZEPLIBHELPER_GENERICCLIENTEXCEPTION_H
#define ZEPLIBHELPER_GENERICCLIENTEXCEPTION_H

// GenericClientException: the exception the client half hands to its hosts.
// It carries an HRESULT-style code, a prefix-coded message list, a detail
// text and supplementary error info; it is thrown and caught by value and
// copies are deep.
//
// A message is a resource id and parameters; its text is built only when
// asked for, in the process-wide exception locale (1033 unless changed at
// start-up, before other threads build texts). The list msgId(A, 2),
// msgString(x), msgId(B, 1), msgString(y), msgId(C, 0) holds two messages:
// A with the parameters x and the text of B (parameter y), then C.
//
//   GenericClientException e(code, 48162, {u"item"}, u"where");
//   e.add_Detail(u"caller");     // detail is now "caller\nwhere"
//   SWCharString text = e.get_Reason();
//
// Malformed lists are reported as assertions and give empty texts for the
// message concerned; nothing here throws.

#include <cstdint>

#include <dunlib/containers.h>
#include <dunlib/swcharstring.h>
#include <omniORB4/CORBA.h>
#include <win/guiddef.h>
#include <zeplibhelper/supplerrorinfo.h>

namespace Zeplibhelper400 {

class GenericClientException {
 public:
  enum message_type : int32_t { msgId = 0, msgString = 1 };

  struct message_id {
    uint32_t msgId = 0;
    int32_t num_strings = 0;
  };

  // One element of the message list, in the manner of a generated IDL union.
  // A default-constructed union has no discriminator until a setter sets one.
  // Reading a member that is not selected is reported as an assertion.
  class message_union {
   public:
    message_union() = default;
    message_union(const message_union& other) = default;
    message_union& operator=(const message_union& other) = default;
    ~message_union() = default;

    message_type _d() const;
    void _d(message_type d);

    void msgId(const message_id& id);
    const message_id& msgId() const;
    message_id& msgId();

    void msgString(const Dunlib400::SWCharString& text);
    const Dunlib400::SWCharString& msgString() const;

   private:
    // Drops the selected member: the union is uninitialised again.
    void _OB_remove();
    bool _OB_check(message_type d) const;

    // The discriminator of a union that was never set: selects no member.
    static constexpr message_type kNoMember = static_cast<message_type>(-1);

    message_id m_msgId;
    Dunlib400::SWCharString m_msgString;
    bool m_initialised = false;
    message_type m_d = kNoMember;
  };

  using MessageList = Dunlib400::SIArray<message_union>;

  // Code 0, the one message 48133, empty detail.
  GenericClientException();
  GenericClientException(int32_t code, const MessageList& messages, const Dunlib400::SWCharString& detail);
  GenericClientException(int32_t code, const MessageList& messages, const Dunlib400::SWCharString& detail,
                         const SupplErrorInfo& supplErrInfo);
  // One message resId with the parameters as msgString elements.
  GenericClientException(int32_t code, uint32_t resId, const Dunlib400::SIArray<Dunlib400::SWCharString>& params,
                         const Dunlib400::SWCharString& detail);
  // The failure mapping: a system exception by its exact type; a user or
  // plain exception as an unknown CORBA exception (see exceptionmapping.h).
  explicit GenericClientException(const CORBA::SystemException& e);
  explicit GenericClientException(const CORBA::UserException& e);
  explicit GenericClientException(const CORBA::Exception& e);
  GenericClientException(const GenericClientException& other);
  GenericClientException& operator=(const GenericClientException& other);
  virtual ~GenericClientException();

  int32_t get_ErrorCode() const { return m_errorCode; }
  void set_ErrorCode(int32_t code) { m_errorCode = code; }

  const MessageList& get_messages() const { return m_messages; }
  void add_Message(uint32_t resId, const Dunlib400::SIArray<Dunlib400::SWCharString>& params);
  void clear_Message() { m_messages.clear(); }

  // Each message's text followed by "\n", built now in the exception locale.
  Dunlib400::SWCharString get_Reason() const;
  // Copies at most size - 1 characters and always terminates the buffer.
  void get_Reason(char16_t* buffer, uint32_t size) const;
  Dunlib400::SWCharString get_Detail() const { return m_detail; }
  void get_Detail(char16_t* buffer, uint32_t size) const;
  // detail := text + "\n" + detail.
  void add_Detail(const Dunlib400::SWCharString& text);

  const SupplErrorInfo& get_SupplErrInfo() const { return m_supplErrInfo; }
  void set_SupplErrInfo(const SupplErrorInfo& info) { m_supplErrInfo = info; }

  static void SetExceptionLocale(uint32_t locale);
  static uint32_t GetExceptionLocale();

 private:
  void CopyMember(const GenericClientException& other);

  int32_t m_errorCode = 0;
  MessageList m_messages;
  Dunlib400::SWCharString m_detail;
  SupplErrorInfo m_supplErrInfo;

  static uint32_t m_ExceptionLocale;
};

// A checked reference to a message list, handed across module boundaries.
class TarnwellErrorParams {
 public:
  explicit TarnwellErrorParams(const GenericClientException::MessageList& messages);
  bool IsOK() const { return m_version == valid_version && m_signature == valid_signature; }
  const GenericClientException::MessageList* messages() const { return m_messages; }

 private:
  static constexpr uint16_t valid_version = 2;
  static constexpr uint32_t valid_signature = 0x5A455045;  // "ZEPE"

  uint16_t m_version;
  uint32_t m_signature;
  const GenericClientException::MessageList* m_messages;
};

// The one failed item id of a batch error: S_OK with id 0 when e carries no
// batch record; E_FAIL (after an assertion) when it does not name exactly one.
int32_t GetObjectIDThatFailed(const GenericClientException& e, int32_t& id);

// Hand a failure to a COM caller as the thread's error info (source: the
// class's ProgID, GUID: iid, description: the first message of e with its
// parameters). Returns the code of e, or DISP_E_EXCEPTION when it is 0;
// E_INVALIDARG, publishing nothing, when e has no leading message.
int32_t ReportTarnwellError(const GUID& clsid, const GUID& iid, const GenericClientException& e);
// The same with the text of resId formatted with params; hr 0 gives DISP_E_EXCEPTION.
int32_t ReportTarnwellError(const GUID& clsid, const GUID& iid, uint32_t resId,
                            const Dunlib400::SIArray<Dunlib400::SWCharString>& params, int32_t hr);

}  // namespace Zeplibhelper400

#endif
