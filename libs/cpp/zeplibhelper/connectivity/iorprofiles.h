#ifndef ZEPLIBHELPER_IORPROFILES_H
#define ZEPLIBHELPER_IORPROFILES_H

// The addresses of a stringified reference, each marked plain or SSL; the
// reader behind ParseIOR (see parseior.h for order, families and failures).

#include <dunlib/csisocket.h>

#include <vector>

namespace Zeplibhelper400::detail {

struct IORAddress {
  Dunlib400::CSISocket::Address address;
  bool ssl = false;
};

// Throws CORBA::INV_OBJREF or CORBA::MARSHAL as ParseIOR does; text not null.
std::vector<IORAddress> ReadIORAddresses(const char* text);

// The family of a host text: FAMILY_IPV4 or FAMILY_IPV6 for an address
// literal, FAMILY_UNSPEC for a name.
int32_t FamilyOfHostText(const Dunlib400::SWCharString& host);

}  // namespace Zeplibhelper400::detail

#endif
