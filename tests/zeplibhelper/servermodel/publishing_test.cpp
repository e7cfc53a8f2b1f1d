// Publishing the applied configuration and the enabled state into the
// pending update object.

#include <gtest/gtest.h>

#include "../../../libs/cpp/zeplibhelper/servermodel/publishing.h"
#include "recordinghost.h"

namespace {

using namespace modeltest;

// A side writer that writes one edge with an actual set, or fails.
sm::EdgeWriter Side(int32_t edgeId, int32_t rows, bool succeeds = true) {
  // Captures by value because the writer is called after this function has returned. The edge is
  // written before the result is given, so a failing writer still leaves output behind that the
  // publication has to discard.
  return {1, [=](CWireObject& edges) {
            BagPtr actual = MakeList({MakeBag({{ids::kName, u"Rows"}, {ids::kValue, rows}})});
            BagPtr edge = MakeBag({{ids::kId, edgeId}, {ids::kConfigActual, actual}});
            edges.Set(*MakeList({edge}), CWireObject::ePropNone, false);
            return succeeds;
          }};
}
const sm::EdgeWriter kNoSets;

// What a publication can change: the text of the pending update object, the host's state and the
// model's validity flag.
struct Published {
  std::string pending;
  bool disabled;
  bool valid;
};

Published State(const sm::PrivateData& data, const RecordingHost& host) {
  return {Describe(data.getUpdateObject()), host.disabled, data.isConfigValid()};
}

TEST(ServerModelPublishing, EachOperationsWrites) {
  using Operation = std::function<bool(sm::PrivateData&, RecordingHost&)>;
  struct Case {
    const char* name;
    bool cmsWantsEnabled;
    Operation operation;
    bool result;
    const char* pending;
    bool disabled;
    bool valid;
  };
  // SI_DISABLED_TARGET is written only where the outcome differs from what the CMS asked for.
  // Disabling a server that is wanted enabled writes it as true, while disabling with error 42 a
  // server already meant to be disabled leaves it out. An error of 0 from the service status
  // writes no SI_CONFIG_ERROR, whereas a valid configuration writes it as 0.
  const Case cases[] = {
      {"valid, no sets", true, [](auto& d, auto& h) { return sm::PublishConfiguration(d, h, kNoSets, kNoSets, true); }, true,
       "SI_CONFIG_ERROR=0", false, true},
      {"invalid", true, [](auto& d, auto& h) { return sm::PublishConfiguration(d, h, kNoSets, kNoSets, false); }, true,
       "SI_DISABLED=true SI_CONFIG_ERROR=1 SI_DISABLED_TARGET=true", true, false},
      {"disabled without error", true, [](auto& d, auto& h) { return sm::PublishServiceEnabledStatus(d, h, false, 0); }, true,
       "SI_DISABLED=true SI_DISABLED_TARGET=true", true, true},
      {"disabled with error 42", false, [](auto& d, auto& h) { return sm::PublishServiceEnabledStatus(d, h, false, 42); }, true,
       "SI_DISABLED=true SI_CONFIG_ERROR=42", true, true},
      {"enabled as the CMS wants", true, [](auto& d, auto& h) { return sm::PublishServerEnabledStatus(d, h, true); }, true,
       "SI_DISABLED=false", false, true},
      {"enabled against the CMS", false, [](auto& d, auto& h) { return sm::PublishServerEnabledStatus(d, h, true); }, true,
       "SI_DISABLED=false SI_DISABLED_TARGET=false", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sm::PrivateData data({}, {});
    // The second argument becomes the server's SI_DISABLED_TARGET, hence the negation. Loading
    // also marks the configuration valid, so only the invalid case has to turn that flag off.
    Load(data, Message(kAllParts, FullServer(1, !c.cmsWantsEnabled)));
    RecordingHost host(data);
    // The host starts in the state the CMS asks for. The case enabled against the CMS therefore
    // shows that publishing does not enable the host: it stays disabled although SI_DISABLED=false
    // is pending.
    host.disabled = !c.cmsWantsEnabled;
    Dunlib400::SLogCapture capture;
    EXPECT_EQ(c.operation(data, host), c.result);
    Published after = State(data, host);
    EXPECT_EQ(after.pending, c.pending);
    EXPECT_EQ(after.disabled, c.disabled);
    EXPECT_EQ(after.valid, c.valid);
  }
}

TEST(ServerModelPublishing, PublicationsAccumulateAndReachTheModel) {
  sm::PrivateData data({}, {});
  Load(data, Message(kAllParts, FullServer(1, false)));
  RecordingHost host(data);
  host.disabled = false;
  EXPECT_TRUE(sm::PublishConfiguration(data, host, Side(101, 7), Side(201, 3), true));
  // The second publication works on the pending object of the first: its error 5 replaces the 0
  // written for the valid configuration, the target turns to true, and both edge lists stay.
  EXPECT_TRUE(sm::PublishServiceEnabledStatus(data, host, false, 5));
  EXPECT_EQ(State(data, host).pending,
            "SI_DISABLED=true SI_CONFIG_ERROR=5 SI_DISABLED_TARGET=true SI_ADM_UPD_SI_SERVICE={SI_TOTAL=1 1={SI_ID=101 "
            "SI_CONFIG_ACTUAL={SI_TOTAL=1 1={SI_NAME='Rows' SI_VALUE=7}}}} SI_ADM_UPD_SI_SERVICECONTAINER={SI_TOTAL=1 "
            "1={SI_ID=201 SI_CONFIG_ACTUAL={SI_TOTAL=1 1={SI_NAME='Rows' SI_VALUE=3}}}}");
  // The actual set also lands in the model's own edge, so queries see it without waiting for a
  // message from the CMS.
  EXPECT_EQ(Describe(Nested(ContainerEdge(data.getServerObject(), 201), ids::kConfigActual)),
            "SI_TOTAL=1 1={SI_NAME='Rows' SI_VALUE=3}");
}

TEST(ServerModelPublishing, FailedPublicationLeavesThePendingObject) {
  sm::PrivateData data({}, {});
  Load(data, Message(kAllParts, FullServer(1, false)));
  RecordingHost host(data);
  host.disabled = false;
  // Loading has set this flag, so it is cleared here; a failed publication that still marked the
  // configuration valid would then be noticed.
  data.setConfigValid(false);
  // Creates a pending object first, so that the failure below has something to preserve.
  EXPECT_TRUE(sm::PublishServerEnabledStatus(data, host, false));
  const Published before = State(data, host);
  ConstBagPtr pendingBefore = data.getUpdateObject();
  // The first writer succeeds and the second fails, so the edge for 101 has already been produced
  // when the publication is given up.
  EXPECT_FALSE(sm::PublishConfiguration(data, host, Side(101, 7), Side(299, 1, false), true));
  Published after = State(data, host);
  EXPECT_EQ(after.pending, before.pending);
  // Compares pointers as well as text: the old object itself must remain, not an equal copy.
  EXPECT_EQ(data.getUpdateObject().get(), pendingBefore.get());
  EXPECT_FALSE(after.valid);
  EXPECT_FALSE(Nested(ContainerEdge(data.getServerObject(), 201), ids::kConfigActual));

  sm::PrivateData fresh({}, {});
  // Without a server object there is nothing to base an update on, so even a writer that would
  // succeed leaves no pending object and no valid flag.
  EXPECT_FALSE(sm::PublishConfiguration(fresh, host, Side(101, 7), kNoSets, true));
  EXPECT_FALSE(fresh.getUpdateObject());
  EXPECT_FALSE(fresh.isConfigValid());
}

TEST(ServerModelPublishing, BeforeTheFirstMessage) {
  sm::PrivateData data({}, {});
  RecordingHost host(data);
  host.disabled = false;
  Dunlib400::SLogCapture capture;
  // The result is false because no update object can be made, yet an invalid configuration still
  // disables the host. A server that cannot report its state must not go on running with a bad
  // configuration.
  EXPECT_FALSE(sm::PublishConfiguration(data, host, kNoSets, kNoSets, false));
  EXPECT_TRUE(host.disabled);
  // Enabled again so that the next call has to do the disabling itself.
  host.disabled = false;
  EXPECT_FALSE(sm::PublishServiceEnabledStatus(data, host, false, 0));
  EXPECT_TRUE(host.disabled);
  EXPECT_FALSE(data.getUpdateObject());
  const std::vector<std::string> reports = Reports(capture);
  // Only the last report is compared, since the publication before it may have added reports of
  // its own.
  EXPECT_EQ(reports.back(),
            "YORVSimpleFactory2::publishServiceEnabledStatusHelper - memory allocation failure creating message response object.");

  BagPtr noType = Server({1, {}, {}});
  noType->RemovePropW(ids::kObType);
  // Set directly, because a state-change message with such a server object is refused as
  // incomplete and would never reach the model.
  data.setServerObject(noType);
  // The update object cannot be built without SI_OBTYPE, and that surfaces as std::bad_alloc
  // instead of a false result.
  EXPECT_THROW(sm::PublishConfiguration(data, host, kNoSets, kNoSets, true), std::bad_alloc);
}

}  // namespace
