// State-change messages applied to a factory's model: results, exceptions,
// hooks in order, the baseline and the enabled state, message after message.

#include <gtest/gtest.h>

#include "recordinghost.h"

namespace {

using namespace modeltest;
namespace sm = Zeplibhelper400::detail::servermodel;

// One message with everything expected of it. Steps of a sequence share one model and one host, so
// a step's expectations depend on those before it.
struct Step {
  const char* name;
  BagPtr message;
  // Unset when the message must be handled without an exception.
  std::optional<Zeplibhelper400::SIStateError> error;
  const char* response;  // Describe of the result, "(none)" for empty
  // Compared in order and in full, so an extra or misplaced hook call fails the step.
  std::vector<std::string> calls;
  // The host's state carries over from step to step; an ignored message must leave it as it was.
  bool disabledAfter;
  std::function<void(const sm::PrivateData&)> check = nullptr;
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

// Changes the given message in place and hands it back, so that it can be built within a table
// row.
BagPtr WithToken(BagPtr message, const char16_t* token) {
  message->SetPropString(ids::kToken, SWCharString(token), 0);
  return message;
}

// The name serves as a marker: reading it back later tells whether the model took this message's
// node or kept the earlier one.
BagPtr WithNodeNamed(BagPtr message, const char16_t* name) {
  configtest::Put(*message, {ids::kEnterpriseNode, MakeList({MakeBag({{ids::kId, 9000}, {ids::kName, name}})})});
  return message;
}

BagPtr Without(BagPtr object, int32_t id) {
  object->RemovePropW(id);
  return object;
}

// Gives "(none)" both for a model without a node and for a node without a name.
std::string NodeName(const sm::PrivateData& data) {
  SWCharString name;
  return data.getNode() && data.getNode()->GetPropString(ids::kName, name) ? ZepTest::Narrow(name) : "(none)";
}

// Takes the server's version and the edge's version separately, because each is checked for
// staleness on its own: a newer server version can carry an outdated edge.
BagPtr UpdateOfContainer(int32_t version, int32_t edgeVersion, int32_t rows) {
  return Server({version, {}, {{ids::kUpdateContainers, MakeList({Edge(201, edgeVersion, ConfigWith(u"Rows", rows))})}}});
}

void RunSequence(const Sequence& sequence) {
  SCOPED_TRACE(sequence.name);
  // Starts empty and disabled, like a factory that has not yet heard from the CMS.
  sm::PrivateData data({}, {});
  RecordingHost host(data);
  for (const Step& step : sequence.steps) {
    SCOPED_TRACE(step.name);
    // Only the call list is cleared between steps; the host's token and enabled state persist,
    // which is how a later step can report token(t1) without bringing a token.
    host.calls.clear();
    Dunlib400::SLogCapture capture;
    std::optional<Zeplibhelper400::SIStateError> error;
    ConstBagPtr response;
    // The exception is caught and compared instead of ending the test, so the following steps can
    // show that the model is still usable. The response then stays empty and describes as
    // "(none)".
    try {
      response = sm::TriggerStateChange(data, host, step.message.get());
    } catch (Zeplibhelper400::SIStateError e) {
      error = e;
    }
    EXPECT_EQ(error, step.error);
    EXPECT_EQ(Describe(response), step.response);
    EXPECT_EQ(host.calls, step.calls);
    EXPECT_EQ(host.disabled, step.disabledAfter);
    if (step.check) step.check(data);
  }
}

// Hooks run in a fixed order: token stored, configuration, enable request, token notice, and last
// disableServer with the outcome. The configuration hook appears in steps whose message brings an
// edge configuration that is applied. enable(1) tells what the CMS wants, not what results: with
// nothing valid it is followed by disableServer(1).
TEST(ServerModelStateChange, MessageSequences) {
  const auto kIncomplete = Zeplibhelper400::STATE_ERROR_INCOMPLETE_MODEL;
  const auto kNotInitialized = Zeplibhelper400::STATE_ERROR_NOT_INITIALIZED;
  const std::vector<std::string> kNone;
  // The first sequence runs on two version counters. Server version 1 is loaded, then version 2
  // raises container edge 201 to version 3. A full message of version 1 is then older than the
  // baseline and is dropped, and a server version 3 carrying edge version 2 is dropped for its
  // edge.
  const Sequence sequences[] = {
      {"full, update, stale, equal version",
       {{"full enables", WithToken(Message(kAllParts, FullServer(1, false)), u"t1"), {}, "SI_DISABLED=false SI_OBJ_VERSION=1",
         {"setServerToken(t1)", "config", "enable(1)", "token(t1)", "disableServer(0)"}, false,
         [](const sm::PrivateData& data) {
           // A target of false in SI_DISABLED_TARGET means the CMS wants the server enabled.
           EXPECT_TRUE(data.getDesiredEnableState());
           EXPECT_EQ(Describe(data.getServices()), Describe(*MakeList({Service(101, u"alpha", u"cuid-a"), Service(102, u"beta", u"cuid-b")})));
           // The baseline holds the target and version but no SI_DISABLED, which belongs to the
           // response.
           EXPECT_EQ(Describe(data.getServerObject()),
                     "SI_ID=7000 SI_NAME='server' SI_OBTYPE=16 SI_CUID='cuid-server' SI_HOSTED_SERVICES={"
                     + Describe(*MakeList({Edge(101, 1, ConfigWith(u"Rows", 5)), Edge(102, 1)})) +
                     "} SI_CONFIGURED_CONTAINERS={SI_TOTAL=1 1={SI_ID=201 SI_OBJ_VERSION=1}} SI_DISABLED_TARGET=false SI_OBJ_VERSION=1");
         }},
        {"update applies its edge", Message(0, UpdateOfContainer(2, 3, 9)), {}, "SI_OBJ_VERSION=2", {"config", "disableServer(0)"}, false,
         [](const sm::PrivateData& data) {
           // Edge 201 had no configuration before; the update supplies both the configuration and
           // the edge's version 3.
           EXPECT_EQ(Describe(ContainerEdge(data.getServerObject(), 201)), Describe(*Edge(201, 3, ConfigWith(u"Rows", 9))));
           EXPECT_EQ(Long(data.getServerObject(), ids::kObjVersion), 2);
         }},
        {"stale version is ignored and leaves the model", WithNodeNamed(Message(kAllParts, FullServer(1, true)), u"stale"), {}, "(none)", kNone, false,
         [](const sm::PrivateData& data) {
           // A stale message is dropped as a whole, so its node is not taken over either, even
           // though a node carries no version here.
           EXPECT_EQ(NodeName(data), "node");
           EXPECT_EQ(Long(data.getServerObject(), ids::kObjVersion), 2);
         }},
        {"stale edge is ignored", Message(0, UpdateOfContainer(3, 2, 1)), {}, "(none)", kNone, false},
        {"equal version with a disabling target", WithNodeNamed(Message(0, Server({2, true, {}})), u"newer"), {},
         "SI_DISABLED=true SI_DISABLED_TARGET=true SI_OBJ_VERSION=2", {"enable(0)", "token(t1)", "disableServer(1)"}, true,
         [](const sm::PrivateData& data) {
           // Version 2 is accepted although a message of version 3 came before: that one was
           // ignored for its stale edge and left the baseline at 2. An equal version is not stale.
           EXPECT_FALSE(data.getDesiredEnableState());
           // Parts that accompany an accepted message replace the model's, even when the server
           // object brings no edges.
           EXPECT_EQ(NodeName(data), "newer");
         }}}},
      {"a part missing, then the message without a server",
       {{"no install", Message(kNode | kContainer | kServices, FullServer(1, false)), kIncomplete, "(none)", kNone, true,
         [](const sm::PrivateData& data) {
           // Parts are stored before completeness is checked, so a later message needs to bring
           // only what is still lacking.
           EXPECT_EQ(NodeName(data), "node");
           // The server object is not kept from an incomplete message. The last step of this
           // sequence has to send it again, though by then the other parts are known.
           EXPECT_FALSE(data.getServerObject());
         }},
        {"install alone, no server", Message(kInstall, nullptr), kIncomplete, "(none)", kNone, true,
         [](const sm::PrivateData& data) { EXPECT_TRUE(data.getInstall()); }},
        {"now complete", Message(0, FullServer(1, false)), {}, "SI_DISABLED=false SI_OBJ_VERSION=1",
         {"config", "enable(1)", "token()", "disableServer(0)"}, false}}},
      {"update first",
       {{"update rejected", Message(kAllParts, UpdateOfContainer(1, 1, 1)), kNotInitialized, "(none)", kNone, true,
         [](const sm::PrivateData& data) { EXPECT_FALSE(data.getServerObject()); }},
        {"two servers", Message(kAllParts, nullptr), kIncomplete, "(none)", kNone, true}}},
      {"no target, no configuration",
       {{"full without SI_DISABLED_TARGET", Message(kAllParts, Server({1, {}, {{ids::kHostedServices, MakeList({})}, {ids::kConfiguredContainers, MakeList({})}}})),
         {}, "SI_OBJ_VERSION=1", {"disableServer(1)"}, true,
         [](const sm::PrivateData& data) { EXPECT_FALSE(data.getDesiredEnableState()); }},
        {"a later target with nothing valid", Message(0, Server({1, false, {}})), {}, "SI_DISABLED=true SI_DISABLED_TARGET=true SI_OBJ_VERSION=1",
         {"enable(1)", "token()", "disableServer(1)"}, true}}},
      {"server object without SI_OBTYPE",
       {{"refused: no response could be made for it", Message(kAllParts, Without(FullServer(1, false), ids::kObType)),
         kIncomplete, "(none)", kNone, true, [](const sm::PrivateData& data) { EXPECT_FALSE(data.getServerObject()); }},
        {"a complete server object then", Message(0, FullServer(1, false)), {}, "SI_DISABLED=false SI_OBJ_VERSION=1",
         {"config", "enable(1)", "token()", "disableServer(0)"}, false}}},
      {"edge without version",
       {{"full", Message(kAllParts, Server({1, false, {{ids::kHostedServices, MakeList({MakeBag({{ids::kId, 101}})})}, {ids::kConfiguredContainers, MakeList({})}}})),
         {}, "SI_DISABLED=true SI_DISABLED_TARGET=true SI_OBJ_VERSION=1", {"enable(1)", "token()", "disableServer(1)"}, true},
        {"update of that edge is ignored", Message(0, Server({2, {}, {{ids::kUpdateServices, MakeList({Edge(101, 2, ConfigWith(u"Rows", 1))})}}})),
         {}, "(none)", kNone, true}}},
  };
  for (const Sequence& sequence : sequences) RunSequence(sequence);
}

// The configuration hook may leave a pending update object behind, and the state change completes
// that object instead of starting a new one. The enabled state comes from three inputs: what was
// published, whether the configuration is valid, and the target in the message.
TEST(ServerModelStateChange, PendingUpdateObjectIsTheResponse) {
  struct Case {
    const char* name;
    std::vector<Prop> pending;  // published before the message; none when empty
    bool valid;
    // The message's SI_DISABLED_TARGET, so false means wanted; unset leaves the property out.
    std::optional<bool> target;
    const char* response;
    bool disabled;
    // The target the model keeps afterwards, which can differ from the one the message brought.
    const char* baselineTarget;
  };
  // The server ends up enabled only if it is wanted, valid and not published as disabled. In the
  // second row the target false meets an invalid configuration: SI_DISABLED turns from false to
  // true and the target is corrected to true. In the third row the target is already true, so only
  // SI_DISABLED changes. Without a target, the last row adds no SI_DISABLED at all, yet the host
  // is disabled.
  const Case cases[] = {
      {"published enabled, valid, wanted", {{ids::kDisabled, false}}, true, false, "SI_DISABLED=false SI_OBJ_VERSION=1", false, "false"},
      {"published enabled, invalid", {{ids::kDisabled, false}}, false, false, "SI_DISABLED=true SI_DISABLED_TARGET=true SI_OBJ_VERSION=1", true, "true"},
      {"published enabled, not wanted", {{ids::kDisabled, false}}, true, true, "SI_DISABLED=true SI_OBJ_VERSION=1", true, "true"},
      {"published disabled while wanted", {{ids::kDisabled, true}}, true, false, "SI_DISABLED=true SI_DISABLED_TARGET=true SI_OBJ_VERSION=1", true, "true"},
      {"published without SI_DISABLED, target present", {{ids::kConfigError, 0}}, true, false, "SI_DISABLED=false SI_CONFIG_ERROR=0 SI_OBJ_VERSION=1", false, "false"},
      {"published without SI_DISABLED, no target", {{ids::kConfigError, 0}}, true, {}, "SI_CONFIG_ERROR=0 SI_OBJ_VERSION=1", true, "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sm::PrivateData data({}, {});
    RecordingHost host(data);
    // Plays the part of a server publishing from inside its configuration hook, that is, while the
    // message is still being handled.
    host.onConfig = [&c](sm::PrivateData& d) {
      BagPtr pending = MakeBag({});
      for (const Prop& prop : c.pending) configtest::Put(*pending, prop);
      d.setUpdateObject(pending);
      d.setConfigValid(c.valid);
    };
    ConstBagPtr response = sm::TriggerStateChange(data, host, Message(kAllParts, FullServer(1, c.target)).get());
    EXPECT_EQ(Describe(response), c.response);
    EXPECT_EQ(host.disabled, c.disabled);
    // The response takes the pending object with it; otherwise the same publication would be sent
    // again with the next one.
    EXPECT_FALSE(data.getUpdateObject());
    // Read from the baseline, not the response, because a corrected target has to be remembered
    // there as well: row two sends false and keeps true.
    std::optional<bool> target = configtest::layout::ReadBool(*data.getServerObject(), ids::kDisabledTarget);
    EXPECT_EQ(target ? (*target ? "true" : "false") : "(none)", std::string(c.baselineTarget));
  }
}

TEST(ServerModelStateChange, FailuresAreTracedAndThrownOn) {
  sm::PrivateData data({}, {});
  RecordingHost host(data);
  host.onConfig = [](sm::PrivateData&) { throw std::runtime_error("hook"); };
  Dunlib400::SLogCapture capture;
  // A null message yields an empty response and never reaches the throwing hook.
  EXPECT_FALSE(sm::TriggerStateChange(data, host, nullptr));
  // The hook's own exception type must come through unchanged, with only a report added on the
  // way.
  EXPECT_THROW(sm::TriggerStateChange(data, host, Message(kAllParts, FullServer(1, false)).get()), std::runtime_error);
  EXPECT_EQ(Reports(capture).back(), "YORVSimpleFactory2::triggerStateChangeNotifications - Unexpected exception");
  EXPECT_TRUE(data.getServerObject());  // the baseline made before the hook stays
  // The exception must not leave the model locked. A successful trylock takes the mutex, so it is
  // given back before the next message.
  EXPECT_TRUE(data.mutex().trylock());
  data.mutex().unlock();

  // Drops the reports of the first failure, so that what follows can only stem from the second.
  capture.Clear();
  // A baseline exists by now, but it does not stand in for a server object missing from the
  // message.
  EXPECT_THROW(sm::TriggerStateChange(data, host, Message(0, nullptr).get()), Zeplibhelper400::SIStateError);
  std::vector<std::string> traces = Traces(capture);
  EXPECT_NE(std::find(traces.begin(), traces.end(), "YORVSimpleFactory2::triggerStateChangeNotifications - caught incomplete model exception"),
            traces.end());
  EXPECT_EQ(Reports(capture).back(),
            "YORVSimpleFactory2::triggerStateChangeNotifications - the incoming message is missing server object information.  Server can not be configured.");
}

// A peer may flag parts of its model read-only: an update leaves those parts
// as they are and applies the rest, and nothing escapes to the host.
TEST(ServerModelStateChange, ReadOnlyPartsOfThePushedModelStayAsTheyAre) {
  // The literal does not fit a signed 32-bit integer, so the cast is needed to pass it as property
  // flags.
  constexpr auto kReadOnly = static_cast<int32_t>(0x80000000u);
  sm::PrivateData data({}, {});
  RecordingHost host(data);
  Dunlib400::SLogCapture capture;
  BagPtr server = FullServer(1, false);
  // Here the flag sits on the whole list, so it covers the container edge inside it.
  server->SetPropBag(ids::kConfiguredContainers, kReadOnly);
  // Here only one element is flagged and its list stays writable, which leaves the neighbouring
  // edge 102 open to updates.
  server->SetPropBag(ids::kHostedServices, 0)->SetPropBag(Element(1), kReadOnly);  // the edge to service 101
  ASSERT_TRUE(sm::TriggerStateChange(data, host, Message(kAllParts, server).get()));

  // All three edges carry versions newer than the baseline's 1, so none is turned away as stale
  // and the flags alone decide what is applied.
  BagPtr update = Server({2, {}, {{ids::kUpdateServices, MakeList({Edge(101, 2, ConfigWith(u"Rows", 7)), Edge(102, 2, ConfigWith(u"Rows", 8))})},
                                  {ids::kUpdateContainers, MakeList({Edge(201, 3, ConfigWith(u"Rows", 9))})}}});
  ConstBagPtr response;
  EXPECT_NO_THROW(response = sm::TriggerStateChange(data, host, Message(0, update).get()));
  // One applied edge, 102, is enough for the update to count and be answered.
  EXPECT_TRUE(response);
  const ConstBagPtr baseline = data.getServerObject();
  const ConstBagPtr services = Nested(baseline, ids::kHostedServices);
  // Keeps both its version 1 and its Rows of 5; neither may move without the other.
  EXPECT_EQ(Describe(Nested(services, Element(1))), Describe(*Edge(101, 1, ConfigWith(u"Rows", 5))));
  EXPECT_EQ(Describe(Nested(services, Element(2))), Describe(*Edge(102, 2, ConfigWith(u"Rows", 8))));
  EXPECT_EQ(Describe(ContainerEdge(baseline, 201)), Describe(*Edge(201, 1)));
  // The server's version advances even though two of the three edges were left alone.
  EXPECT_EQ(Long(baseline, ids::kObjVersion), 2);
}

// Each check goes on after the first gap and reports each missing part in a fixed order. An empty
// model gives five reports from the full check and four from the one that leaves out the server,
// nine in all.
TEST(ServerModelStateChange, CompletenessReportsEveryMissingPart) {
  sm::PrivateData data({}, {});
  Dunlib400::SLogCapture capture;
  EXPECT_FALSE(data.modelIsComplete());
  EXPECT_FALSE(data.modelIsCompleteExceptForServer());
  const std::string complete = "YORVSimpleFactory2::PrivateData::modelIsComplete - missing ";
  const std::string except = "YORVSimpleFactory2::PrivateData::modelIsCompleteExceptForServer - missing ";
  EXPECT_EQ(Reports(capture), (std::vector<std::string>{complete + "services", complete + "container", complete + "enterprise node",
                                                        complete + "server", complete + "install", except + "services",
                                                        except + "container", except + "enterprise node", except + "install"}));
}

}  // namespace
