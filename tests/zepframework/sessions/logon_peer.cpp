// A second process for the re-logon tests: serves one LogonEx3 object per
// role, prints their IORs in role order, and answers LogonWithTokenEx3 as its
// role says. Every call first prints "call <role> <flags> <token>".

#include <iostream>
#include <string>

#include <dunlib/szepstring.h>
#include <zeplibhelper/wireob.h>
#include <zeps.h>

#include "support/poapeer.h"

namespace {

// Plays a logon server whose answer depends on which of its objects is called. kRoles pairs each
// role with the name it prints and fixes the order in which main activates the objects, and so the
// order of their IORs. Each ScriptedLogon prints and counts a LogonWithTokenEx3 call, then grants,
// declines or throws by its role. The other logon methods throw NO_IMPLEMENT, so a client that
// takes another route gets a system exception at once, while the two free methods do nothing.
enum class Role { Granted, NotGranted, RedirectNone, RedirectMember, Refuse, NoFailoverToken, RedirectStranger };

// A new role needs an entry here and a case in LogonWithTokenEx3. An entry put in the middle
// shifts the IORs after it for whoever picks them by position.
constexpr struct {
  Role role;
  const char* name;
} kRoles[] = {
    {Role::Granted, "granted"},          {Role::NotGranted, "notgranted"},
    {Role::RedirectNone, "down"},        {Role::RedirectMember, "moved"},
    {Role::Refuse, "refuse"},            {Role::NoFailoverToken, "bare"},
    {Role::RedirectStranger, "hijacked"},
};

// The three redirect roles share this code and differ in the details text, so a client can tell
// them apart by the text alone.
constexpr CORBA::UShort kRedirect = 10521;

ZEP::zep_abuse Abuse(CORBA::UShort code, const wchar_t* details) {
  return ZEP::zep_abuse(code, ZEP::MessageSeq(), details, CORBA::Any());
}

class ScriptedLogon : public POA_ZEP::ZEPs::LogonEx3 {
 public:
  // Keeps the pointer and not a copy of the name, which holds because the names in kRoles are
  // string literals.
  ScriptedLogon(Role role, const char* name) : role_(role), name_(name) {}

  ZEP::ZEPs::STATUS LogonWithTokenEx3(CORBA::Long flags, const CORBA::WChar* token, CORBA::String_out result) override {
    std::string narrow;
    Dunlib400::SZEPString::FromWire(token).copyTo(narrow);
    // Printed before the role is looked at, so refused and redirected calls are recorded too.
    // std::endl flushes, which lets a process reading the pipe see the line without waiting for a
    // full buffer.
    std::cout << "call " << name_ << " " << flags << " " << narrow << std::endl;
    // Counted per object and before the grant, so each role's first call is number 1.
    ++calls_;
    switch (role_) {
      case Role::Granted: return Grant(true, result);
      case Role::NoFailoverToken: return Grant(false, result);
      // A CORBA out string must not be null on a normal return, so a declined logon still hands
      // back an empty one.
      case Role::NotGranted: result = CORBA::string_dup(""); return ZEP::ZEPs::S_STATUS3;
      case Role::RedirectNone: throw Abuse(kRedirect, L"The central server is going down");
      // Names two hosts in angle brackets with the unwanted one first, so a client that simply
      // takes the first name does not reach good.cms.
      case Role::RedirectMember: throw Abuse(kRedirect, L"Moved: try <evil.host> first, or rather try <good.cms>");
      case Role::RedirectStranger: throw Abuse(kRedirect, L"Moved: try <evil.host>");
      case Role::Refuse: throw Abuse(5, L"The token was refused");
    }
    // Every role returns or throws in the switch; this return keeps the function well formed for
    // the compiler.
    return 0;
  }

  void GetParams(const CORBA::WChar*, ZEP::SeqProperty_out) override { throw CORBA::NO_IMPLEMENT(); }
  ZEP::ZEPs::STATUS UserLogon(const ZEP::ZEPs::Buffer&, const CORBA::WChar*, ZEP::SeqProperty_out,
                              ZEP::ZEPs::Buffer_out) override {
    throw CORBA::NO_IMPLEMENT();
  }
  ZEP::ZEPs::STATUS ContinueLogon(const ZEP::ZEPs::Buffer&, const CORBA::WChar*, ZEP::SeqProperty_out,
                                  ZEP::ZEPs::Buffer_out) override {
    throw CORBA::NO_IMPLEMENT();
  }
  ZEP::ZEPs::STATUS LogonWithToken(const ZEP::ZEPs::Buffer&, ZEP::SeqProperty_out) override {
    throw CORBA::NO_IMPLEMENT();
  }
  void free() override {}
  ZEP::ZEPs::STATUS LogonWithTokenEx(const CORBA::WChar*, ZEP::SeqProperty_out) override {
    throw CORBA::NO_IMPLEMENT();
  }
  void GetParamsEx3(CORBA::Long, const CORBA::WChar*, CORBA::String_out) override { throw CORBA::NO_IMPLEMENT(); }
  ZEP::ZEPs::STATUS UserLogonEx3(CORBA::Long, const ZEP::ZEPs::Buffer&, const CORBA::WChar*, CORBA::String_out,
                                 ZEP::ZEPs::Buffer_out) override {
    throw CORBA::NO_IMPLEMENT();
  }
  ZEP::ZEPs::STATUS ContinueLogonEx3(CORBA::Long, const ZEP::ZEPs::Buffer&, const CORBA::WChar*, CORBA::String_out,
                                     ZEP::ZEPs::Buffer_out) override {
    throw CORBA::NO_IMPLEMENT();
  }
  void freeEx3(CORBA::Long) override {}

 private:
  // Status granted and a reply bag with the session id and, when asked, the failover token.
  ZEP::ZEPs::STATUS Grant(bool withToken, CORBA::String_out result) {
    Dunlib400::CSmartRefCountPtr<Zeplibhelper400::CWireObject> bag(new Zeplibhelper400::CWireObject());
    // Decimal digits are ASCII, so copying them one by one into UTF-16 is exact. The third call on
    // an object gives "sid-3" and "tok-3".
    const std::string n = std::to_string(calls_);
    const std::u16string number(n.begin(), n.end());
    bag->SetPropString(272, Dunlib400::SWCharString(u"sid-" + number), 0);
    // Without a token the property is left out of the bag altogether, not set to an empty value.
    if (withToken) bag->SetPropString(352, Dunlib400::SWCharString(u"tok-" + number), 0);
    // The caller releases the out string, so it gets a copy that outlives the bag and the
    // temporary text.
    result = CORBA::string_dup(bag->MakeURLA(0, 0).c_str());
    return ZEP::ZEPs::S_GRANTED;
  }

  Role role_;
  const char* name_;
  int calls_ = 0;
};

}  // namespace

int main() {
  // Set up before any bag is built and taken down after ServePoaObjects has returned, when no more
  // calls build bags.
  Zeplibhelper400::CWireObject::InitializeStaticPropertyMap();
  const int result = ZepTest::ServePoaObjects([](CORBA::ORB_ptr, PortableServer::POA_ptr poa) {
    std::vector<CORBA::Object_var> objects;
    for (const auto& role : kRoles) objects.emplace_back(ZepTest::Activate(poa, new ScriptedLogon(role.role, role.name)));
    return objects;
  });
  Zeplibhelper400::CWireObject::TerminateStaticPropertyMap();
  return result;
}
