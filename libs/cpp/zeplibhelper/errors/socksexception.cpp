/*
 * Supplies the CORBA exception overrides shared by the SOCKS exceptions, through a template that
 * receives the derived class as Self. Raising and duplicating cast to Self, so the full derived
 * object is copied, not a slice.
 */
#include <zeplibhelper/socksexception.h>

#include <cstring>

namespace Zeplibhelper400 {
namespace detail {

template <class Self>
SocksSystemException<Self>::~SocksSystemException() = default;

template <class Self>
void SocksSystemException<Self>::_raise() const {
  throw static_cast<const Self&>(*this);
}

template <class Self>
const char* SocksSystemException<Self>::_NP_repoId(int* size) const {
  // The size includes the terminating null: an id of 10 characters gives 11.
  if (size != nullptr) *size = static_cast<int>(std::strlen(Self::kRepoId)) + 1;
  return Self::kRepoId;
}

template <class Self>
const char* SocksSystemException<Self>::NP_minorString() const {
  return nullptr;
}

template <class Self>
CORBA::Exception* SocksSystemException<Self>::_NP_duplicate() const {
  return new Self(static_cast<const Self&>(*this));
}

template <class Self>
const char* SocksSystemException<Self>::_NP_typeId() const {
  return Self::kTypeId;
}

}  // namespace detail

// The member bodies are defined in this source file, so each class using the template is
// instantiated here to link.
template class detail::SocksSystemException<CORBA_SOCKS_NEGOTIATION>;
template class detail::SocksSystemException<CORBA_SOCKS_SERVER>;

}  // namespace Zeplibhelper400
