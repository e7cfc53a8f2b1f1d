#ifndef ZEPDEMO_DEMONAMESERVICE_H
#define ZEPDEMO_DEMONAMESERVICE_H

// The demo's use of the name service, through the name-service client
// library loaded at run time (cosnaming/nsclientlibrary.h). The name
// server's address comes from ZEP_DEMO_NAMESERVER ("host:port") unless one is
// given; the demo's factories are bound in the context kContext unless
// another is given.
//
//   ZepDemo::DemoNameService ns(orb, /*server=*/true);   // throws std::runtime_error
//   ns.Bind(u"demo.SampleServer", u"APSClassFactory", factory);
//   for (const std::string& name : ns.List(u"APSClassFactory")) ...

#include <string>
#include <vector>

#include <cosnaming/nsclientlibrary.h>

namespace ZepDemo {

class DemoNameService {
 public:
  static constexpr const char16_t* kContext = u"demo";

  DemoNameService(CORBA::ORB_ptr orb, bool server);
  DemoNameService(CORBA::ORB_ptr orb, bool server, const std::string& address, const char16_t* context);
  ~DemoNameService();
  DemoNameService(const DemoNameService&) = delete;
  DemoNameService& operator=(const DemoNameService&) = delete;

  const std::string& address() const { return address_; }

  // Each throws std::runtime_error with the library's error text.
  void Bind(const char16_t* name, const char16_t* kind, CORBA::Object_ptr object);
  // As Bind, but false when a live (or silent) object holds the name.
  bool BindUnlessHeld(const char16_t* name, const char16_t* kind, CORBA::Object_ptr object);
  void Unbind(const char16_t* name, const char16_t* kind);
  // The ids bound with the kind, as "id (kind)".
  std::vector<std::string> List(const char16_t* kind);

 private:
  [[noreturn]] void Fail(const std::string& what) const;

  NSClientLibrary library_;
  std::string address_;
  const std::u16string context_;
  NS_Handle handle_ = nullptr;
};

}  // namespace ZepDemo

#endif
