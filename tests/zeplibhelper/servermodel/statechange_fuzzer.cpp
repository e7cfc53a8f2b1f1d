// Pushed state-change messages: the input holds up to two bag texts (as a
// CMS's message is written; a NUL byte ends the first), each read into a
// bag and handed in turn to a factory's triggerStateChangeNotifications,
// with the default configuration hook.
//   - a push returns a response or nothing, or throws SIStateError;
//   - a response's text reads back into a bag that writes the same text;
//   - a second factory given the same messages answers the same;
//   - the model's placeholder maps agree: every path of the inverted map is
//     the path of the name it maps to.

#include <zeplibhelper/yorvsimplefactory2.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <dunlib/logcapture.h>

#include "support/testorb.h"

namespace {

using Dunlib400::SAsciiString;
using Zeplibhelper400::CWireObject;
using Zeplibhelper400::SIStateError;
using Zeplibhelper400::TypeHolder;
using Zeplibhelper400::YORVSimpleFactory2;

void Check(bool ok) {
  if (!ok) std::abort();
}

class PushedFactory : public YORVSimpleFactory2 {
 public:
  PushedFactory()
      : YORVSimpleFactory2(ZepTest::SharedOrbWithBoa(), u"zep.Fuzz", u"FuzzKind", u"", u"zep", u"127.0.0.1", u"", u"",
                           u"", u"", false) {}
};

// The text of each response ("-" for none, "!" for SIStateError).
std::vector<std::string> PushAll(PushedFactory& factory, const std::vector<std::string>& texts) {
  std::vector<std::string> answers;
  for (const std::string& text : texts) {
    Dunlib400::CSmartRefCountPtr<CWireObject> message(new CWireObject(TypeHolder::URL_VERSION_3));
    message->Set(SAsciiString(text));
    YORVSimpleFactory2::WireObjectPtr response;
    try {
      response = factory.triggerStateChangeNotifications(message.get());
    } catch (const SIStateError&) {
      answers.emplace_back("!");
      continue;
    }
    if (!response) {
      answers.emplace_back("-");
      continue;
    }
    const SAsciiString written = response->MakeURLA();
    Dunlib400::CSmartRefCountPtr<CWireObject> again(new CWireObject(TypeHolder::URL_VERSION_3));
    Check(written.empty() || (again->Set(written) && again->MakeURLA() == written));
    answers.emplace_back(written.c_str());
  }
  return answers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Dunlib400::SLogCapture capture;  // a peer's faulty model is reported
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t end = input.find('\0');
  std::vector<std::string> texts{input.substr(0, end)};
  if (end != std::string::npos) texts.push_back(input.substr(end + 1));

  PushedFactory factory, twin;
  Check(PushAll(factory, texts) == PushAll(twin, texts));

  YORVSimpleFactory2::PlaceholderMap map, inverted;
  if (factory.getPlaceholderMap(map) && factory.getInvertedPlaceholderMap(inverted))
    for (const auto& [path, name] : inverted) {
      const auto entry = map.find(name);
      Check(entry != map.end() && entry->second == path);
    }
  return 0;
}
