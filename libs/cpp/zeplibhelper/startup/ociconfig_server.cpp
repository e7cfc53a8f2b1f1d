/*
 * Runs the start-up stage that follows ORB and BOA creation on behalf of a server, and turns its
 * SSL failures into SIServerException with a message from the resources. Both overloads pass the
 * stage as a callable to MappingSslFailures, which hands its result through.
 */
#include <zeplibhelper/ociconfig.h>

#include <dunlib/logger.h>
#include <dunlib/resmanager.h>
#include <dunlib/resstring.h>
#include <dunlib/siserverexception.h>

#include <orb/fssl.h>

#include "startupmessageids.h"

namespace Zeplibhelper400 {

namespace {

// Fills the placeholders in the order of params and traces the text before throwing, so the trace
// has it even if a caller swallows the exception.
[[noreturn]] void ThrowServerException(uint32_t messageId, std::initializer_list<Dunlib400::SWCharString> params) {
  Dunlib400::SResString message(Dunlib400::SResManager::LoadStringW(messageId, 0));
  for (const Dunlib400::SWCharString& param : params) message.AddParam(param.view());
  const Dunlib400::SWCharString text = message.GetString();
  STRACE(0, u"%1", text);
  throw Dunlib400::SIServerException(3, text, text);
}

// Exceptions of types not listed here pass through unchanged. The handlers need no return value
// because ThrowServerException does not return.
template <class Stage>
bool MappingSslFailures(Stage&& stage) {
  try {
    return stage();
  } catch (const OCI_Config::Exception_MissingArgument& e) {
    ThrowServerException(detail::kMsgSslMissingArgument, {e.optionName});
  } catch (const OCI_Config::Exception_LoadingFile& e) {
    // The detail may be empty, as it is when LoadCertificateFile fails; the path is still given.
    ThrowServerException(detail::kMsgSslLoadingFile, {e.path, e.detail});
  } catch (const FSSL_Manager::BadCertificate&) {
    ThrowServerException(detail::kMsgSslBadCertificate, {});
  } catch (const FSSL_Manager::BadKey&) {
    ThrowServerException(detail::kMsgSslBadKey, {});
  } catch (const FSSL_Manager::BadCipher&) {
    ThrowServerException(detail::kMsgSslBadCipher, {});
  }
}

}  // namespace

bool OCI_Config::Initialize_AfterORBBOAInit_Server(const Dunlib400::CParamLineArgs& args,
                                                   const Dunlib400::Registry& registry, CORBA::ORB_var orb,
                                                   CORBA::BOA_var boa) {
  return MappingSslFailures([&] { return Initialize_AfterORBBOAInit(args, registry, orb, boa); });
}

bool OCI_Config::Initialize_AfterORBBOAInit_Server(const Dunlib400::CParamLineArgs& args, CORBA::ORB_var orb,
                                                   CORBA::BOA_var boa) {
  return MappingSslFailures([&] { return Initialize_AfterORBBOAInit(args, orb, boa); });
}

}  // namespace Zeplibhelper400
