// ParseIOR: the addresses of an object reference, read with our own CDR reader.

#include "zeplibhelper/parseior.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../bags/cdrreader.h"
#include "iorprofiles.h"

namespace Zeplibhelper400 {

using Dunlib400::CSISocket;
using detail::CdrReader;
using detail::IORAddress;

namespace {

// Profile and component tags (IOP, CSIIOP).
constexpr uint32_t kTagInternetIOP = 0;
constexpr uint32_t kTagAlternateIIOPAddress = 3;
constexpr uint32_t kTagSSLSecTrans = 20;
constexpr uint32_t kTagCSISecMechList = 33;
constexpr uint32_t kTagTLSSecTrans = 36;

// Wire family codes: the socket layers' IPv4 value and both IPv6 values.
constexpr uint16_t kFamilyCodeIPv4 = 2;
constexpr uint16_t kFamilyCodeIPv6Windows = 23;
constexpr uint16_t kFamilyCodeIPv6Linux = 10;

[[noreturn]] void ThrowMalformed() { throw CORBA::MARSHAL(0, CORBA::COMPLETED_NO); }

void Require(const CdrReader& reader) {
  if (!reader.ok()) ThrowMalformed();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::vector<uint8_t>> HexToOctets(std::string_view hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> octets(hex.size() / 2);
  for (size_t i = 0; i < octets.size(); ++i) {
    const int high = HexDigit(hex[2 * i]), low = HexDigit(hex[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    octets[i] = static_cast<uint8_t>(high * 16 + low);
  }
  return octets;
}

int32_t FamilyOf(std::optional<uint16_t> code, const std::string& host) {
  if (code == kFamilyCodeIPv4) return CSISocket::FAMILY_IPV4;
  if (code == kFamilyCodeIPv6Windows || code == kFamilyCodeIPv6Linux) return CSISocket::FAMILY_IPV6;
  if (code.value_or(0) != 0) return CSISocket::FAMILY_UNSPEC;
  Dunlib400::SWCharString wide;
  return wide.copyFrom(host) ? detail::FamilyOfHostText(wide) : CSISocket::FAMILY_UNSPEC;
}

// The optional 16-bit family code at the end of an encapsulation.
std::optional<uint16_t> ReadTrailingFamilyCode(CdrReader& reader) {
  if (reader.left() == 0) return std::nullopt;
  return reader.ReadUShort();
}

// The addresses of one reference in the order its profiles give them. Port 0
// stands for "no endpoint of this kind" (omniORB writes it in the profile of
// an SSL-only reference) and is left out.
class AddressList {
 public:
  void Add(const std::string& host, uint16_t port, int32_t family, bool ssl) {
    if (port == 0) return;
    list_.push_back(IORAddress{CSISocket::Address{Dunlib400::SAnsiString(host), port, family}, ssl});
  }
  std::vector<IORAddress>& list() { return list_; }

 private:
  std::vector<IORAddress> list_;
};

struct HostPort {
  std::string host;
  uint16_t port;
  std::optional<uint16_t> familyCode;
};

HostPort ReadAlternateAddress(CdrReader component) {
  HostPort address;
  address.host = component.ReadString();
  address.port = component.ReadUShort();
  Require(component);
  address.familyCode = ReadTrailingFamilyCode(component);
  Require(component);
  return address;
}

uint16_t ReadSSLPort(CdrReader component) {
  component.ReadUShort();  // target_supports
  component.ReadUShort();  // target_requires
  const uint16_t port = component.ReadUShort();
  Require(component);
  return port;
}

void ReadTLSAddresses(CdrReader transport, std::vector<HostPort>& out) {
  transport.ReadUShort();  // target_supports
  transport.ReadUShort();  // target_requires
  const uint32_t count = transport.ReadCount(7);  // string (5 octets at least) and port
  for (uint32_t i = 0; i < count && transport.ok(); ++i) {
    HostPort address;
    address.host = transport.ReadString();
    address.port = transport.ReadUShort();
    out.push_back(address);
  }
  Require(transport);
}

// CSIIOP::CompoundSecMechList: the TLS transports' addresses; the
// authentication and attribute layers are skipped.
void ReadSecMechList(CdrReader list, std::vector<HostPort>& tls) {
  list.ReadOctet();  // stateful
  const uint32_t mechanisms = list.ReadCount(38);
  for (uint32_t i = 0; i < mechanisms && list.ok(); ++i) {
    list.ReadUShort();  // target_requires
    const uint32_t tag = list.ReadULong();
    CdrReader transport = list.ReadEncapsulation();
    Require(list);
    if (tag == kTagTLSSecTrans) ReadTLSAddresses(transport, tls);
    list.ReadUShort();  // AS_ContextSec: target_supports, target_requires,
    list.ReadUShort();  // client_authentication_mech, target_name
    list.SkipOctetSequence();
    list.SkipOctetSequence();
    list.ReadUShort();  // SAS_ContextSec: target_supports, target_requires
    list.ReadUShort();
    const uint32_t authorities = list.ReadCount(8);  // privilege_authorities: syntax and name
    for (uint32_t a = 0; a < authorities && list.ok(); ++a) {
      list.ReadULong();
      list.SkipOctetSequence();
    }
    const uint32_t namings = list.ReadCount(4);  // supported_naming_mechanisms
    for (uint32_t n = 0; n < namings && list.ok(); ++n) list.SkipOctetSequence();
    list.ReadULong();  // supported_identity_types
  }
  Require(list);
}

void ReadIIOPProfile(CdrReader profile, AddressList& out) {
  profile.ReadOctet();  // version major
  const uint8_t minor = profile.ReadOctet();
  const std::string host = profile.ReadString();
  const uint16_t port = profile.ReadUShort();
  profile.SkipOctetSequence();  // object key
  std::vector<HostPort> alternates, tls;
  std::vector<uint16_t> sslPorts;
  if (minor >= 1) {
    const uint32_t components = profile.ReadCount(8);
    for (uint32_t i = 0; i < components && profile.ok(); ++i) {
      const uint32_t tag = profile.ReadULong();
      if (tag == kTagAlternateIIOPAddress) {
        alternates.push_back(ReadAlternateAddress(profile.ReadEncapsulation()));
      } else if (tag == kTagSSLSecTrans) {
        sslPorts.push_back(ReadSSLPort(profile.ReadEncapsulation()));
      } else if (tag == kTagCSISecMechList) {
        ReadSecMechList(profile.ReadEncapsulation(), tls);
      } else {
        profile.SkipOctetSequence();
      }
      Require(profile);
    }
  }
  Require(profile);
  const std::optional<uint16_t> familyCode = ReadTrailingFamilyCode(profile);
  Require(profile);

  const int32_t family = FamilyOf(familyCode, host);
  out.Add(host, port, family, false);
  for (const HostPort& a : alternates) out.Add(a.host, a.port, FamilyOf(a.familyCode, a.host), false);
  for (uint16_t sslPort : sslPorts) out.Add(host, sslPort, family, true);
  // omniORB describes its SSL endpoints twice, as SSL ports of the profile's
  // host and as TLS transports; an endpoint the first gave is not repeated.
  for (const HostPort& a : tls) {
    if (a.host == host && std::find(sslPorts.begin(), sslPorts.end(), a.port) != sslPorts.end()) continue;
    out.Add(a.host, a.port, FamilyOf(std::nullopt, a.host), true);
  }
}

}  // namespace

namespace detail {

int32_t FamilyOfHostText(const Dunlib400::SWCharString& host) {
  if (CSISocket::isValidIPv4AddrString(host)) return CSISocket::FAMILY_IPV4;
  if (CSISocket::isValidIPv6AddrString(host)) return CSISocket::FAMILY_IPV6;
  return CSISocket::FAMILY_UNSPEC;
}

std::vector<IORAddress> ReadIORAddresses(const char* text) {
  const std::string_view stringified(text);
  constexpr std::string_view kPrefix = "IOR:";
  if (stringified.substr(0, kPrefix.size()) != kPrefix) throw CORBA::INV_OBJREF(0, CORBA::COMPLETED_NO);
  const std::optional<std::vector<uint8_t>> octets = HexToOctets(stringified.substr(kPrefix.size()));
  if (!octets) ThrowMalformed();

  CdrReader ior(octets->data(), octets->size());
  ior.ReadString();  // type id
  const uint32_t profiles = ior.ReadCount(8);
  AddressList found;
  for (uint32_t i = 0; i < profiles && ior.ok(); ++i) {
    const uint32_t tag = ior.ReadULong();
    if (tag == kTagInternetIOP) {
      CdrReader profile = ior.ReadEncapsulation();
      Require(ior);
      ReadIIOPProfile(profile, found);
    } else {
      ior.SkipOctetSequence();
    }
  }
  Require(ior);
  return std::move(found.list());
}

}  // namespace detail

void ParseIOR(const char* text, std::list<CSISocket::Address>& addresses) {
  if (!text) return;
  std::vector<IORAddress> found = detail::ReadIORAddresses(text);
  for (IORAddress& entry : found) addresses.push_back(std::move(entry.address));
}

}  // namespace Zeplibhelper400
