#ifndef ZEPLIBHELPER_SOCKSEXCEPTION_H
#define ZEPLIBHELPER_SOCKSEXCEPTION_H

// The system exceptions of a connection through a SOCKS proxy that failed:
// CORBA_SOCKS_NEGOTIATION (the proxy refused a negotiation step) and
// CORBA_SOCKS_SERVER (the proxy could not be reached or answered nonsense).
// Their minor code packs the negotiation step, counted from 0, in the high
// 16 bits and the proxy's reply in the low 16 bits:
//
//   throw CORBA_SOCKS_NEGOTIATION(SocksMinorCode(step, reply));
//
// They are local failures: they carry no Any insertion and are not meant
// to be sent to a peer.

#include <cstdint>

#include <omniORB4/CORBA.h>

namespace Zeplibhelper400 {

constexpr CORBA::ULong SocksMinorCode(uint16_t step, uint16_t reply) {
  return (static_cast<CORBA::ULong>(step) << 16) | reply;
}

namespace detail {

// The ORB's system-exception protocol for Self, which names its repository
// id (kRepoId) and its ORB type id (kTypeId).
template <class Self>
class SocksSystemException : public CORBA::SystemException {
 public:
  explicit SocksSystemException(CORBA::ULong minor = 0, CORBA::CompletionStatus completed = CORBA::COMPLETED_NO)
      : CORBA::SystemException(minor, completed) {}
  SocksSystemException(const SocksSystemException&) = default;
  SocksSystemException& operator=(const SocksSystemException&) = default;
  ~SocksSystemException() override;

  void _raise() const override;
  const char* _NP_repoId(int* size) const override;
  const char* NP_minorString() const override;

 private:
  CORBA::Exception* _NP_duplicate() const override;
  const char* _NP_typeId() const override;
};

}  // namespace detail

class CORBA_SOCKS_NEGOTIATION : public detail::SocksSystemException<CORBA_SOCKS_NEGOTIATION> {
 public:
  using SocksSystemException::SocksSystemException;
  static constexpr const char* kRepoId = "IDL:ZEP/CORBA/SOCKS_NEGOTIATION:1.0";
  static constexpr const char* kTypeId = "Exception/SystemException/SOCKS_NEGOTIATION";
};

class CORBA_SOCKS_SERVER : public detail::SocksSystemException<CORBA_SOCKS_SERVER> {
 public:
  using SocksSystemException::SocksSystemException;
  static constexpr const char* kRepoId = "IDL:ZEP/CORBA/SOCKS_SERVER:1.0";
  static constexpr const char* kTypeId = "Exception/SystemException/SOCKS_SERVER";
};

extern template class detail::SocksSystemException<CORBA_SOCKS_NEGOTIATION>;
extern template class detail::SocksSystemException<CORBA_SOCKS_SERVER>;

}  // namespace Zeplibhelper400

#endif
