// Taking messages apart, the version check and the deltas of the factory's model.

#include <gtest/gtest.h>

#include "../../../libs/cpp/zeplibhelper/servermodel/modeldeltas.h"
#include "../../../libs/cpp/zeplibhelper/servermodel/modelparts.h"
#include "../../../libs/cpp/zeplibhelper/servermodel/versioncheck.h"
#include "modelmessages.h"

namespace {

using namespace modeltest;
namespace sm = Zeplibhelper400::detail::servermodel;

// A substring search, so that a case needs to give only the telling part of a report.
bool Mentions(const std::vector<std::string>& texts, const std::string& part) {
  for (const std::string& text : texts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

// Null, the error flag and the report are three separate outcomes. Only a missing SI_TOTAL or an
// array that is not a bag sets the flag; two servers or a bad element give null and a report with
// the flag false, and an empty array gives null with neither.
TEST(ServerModelParts, ExtractServerFromArrays) {
  struct Case {
    const char* name;
    BagPtr array;  // SI_SERVER, or a long in its place when null
    bool found;
    bool error;
    const char* report;  // part of the report, or empty for none
  };
  const Case cases[] = {
      {"one server", MakeList({FullServer(1, false)}), true, false, ""},
      {"no server", MakeBag({{ids::kTotal, 0}}), false, false, ""},
      {"two servers", MakeList({FullServer(1, false), FullServer(2, false)}), false, false, "server is not unique"},
      {"no SI_TOTAL", MakeBag({{Element(1), FullServer(1, false)}}), false, true, "malformed si_total array for server"},
      {"element not a bag", MakeBag({{ids::kTotal, 1}, {Element(1), 5}}), false, false, "Malformed server array"},
      {"count above the elements", MakeBag({{ids::kTotal, 1}}), false, false, "Malformed server array"},
      {"array not a bag", nullptr, false, true, "requested array [prop id 80] is not a property bag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BagPtr message = MakeBag({});
    // A null array stands for a property of the wrong type: SI_SERVER is there, but as a long.
    // That differs from a message without the property.
    if (c.array) configtest::Put(*message, {ids::kServer, c.array});
    else message->SetPropLong(ids::kServer, 1, 0);
    Dunlib400::SLogCapture capture;
    // Preset to the opposite of what is expected, so that a call which leaves the flag alone fails
    // the case.
    bool error = !c.error;
    ConstBagPtr server = sm::ExtractServer(message.get(), error);
    EXPECT_EQ(bool(server), c.found);
    EXPECT_EQ(error, c.error);
    std::vector<std::string> reports = Reports(capture);
    // A case without a report text demands silence, not just the absence of one text.
    if (*c.report) EXPECT_TRUE(Mentions(reports, c.report)) << ::testing::PrintToString(reports);
    else EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
  }
  // A message that holds only a container has no node, and that is no error: the flag must be
  // false afterwards.
  bool error = true;
  EXPECT_FALSE(sm::ExtractInstall(nullptr, error));
  EXPECT_FALSE(sm::ExtractEnterpriseNode(Message(kContainer, nullptr).get(), error));
  EXPECT_FALSE(error);
  ConstBagPtr container = sm::ExtractServiceContainer(Message(kContainer, nullptr).get(), error);
  ASSERT_TRUE(container);
  EXPECT_EQ(Describe(container), Describe(*MakeBag({{ids::kId, 201}, {ids::kName, u"container"}, {ids::kCuid, u"cuid-shared"},
                                                    {ids::kParentId, 9000}, {ids::kObType, 18}})));
}

// Services are treated more mildly than the server: without SI_TOTAL the flag and the report come
// as before, but the bag is still returned.
TEST(ServerModelParts, ServicesAreCopiedAlsoWithoutTotal) {
  BagPtr services = MakeBag({{Element(1), Service(101, u"alpha", u"a")}});
  BagPtr message = MakeBag({{ids::kServices, services}});
  Dunlib400::SLogCapture capture;
  bool error = false;
  ConstBagPtr copy = sm::ExtractServices(message.get(), error);
  ASSERT_TRUE(copy);
  EXPECT_TRUE(error);
  EXPECT_TRUE(Mentions(Reports(capture), "malformed si_total array for services"));
  // Adds a second element through the message after the extraction. The copy must not show it, so
  // it has to be independent of the message.
  message->SetPropBag(ids::kServices, 0)->SetPropLong(Element(2), 1, 0);
  EXPECT_FALSE(copy->isExistingPropName(Element(2)));
}

TEST(ServerModelParts, UpdateAndChangeTests) {
  BagPtr config = ConfigWith(u"Rows", 1);
  BagPtr audit = MakeBag({{ids::kName, u"events"}});
  // Carries audit events but no SI_CONFIG, so that the third case can tell the two change tests
  // apart.
  BagPtr auditEdge = MakeBag({{ids::kId, 201}, {ids::kEnabledAuditEvents, audit}});
  struct Case {
    const char* name;
    BagPtr server;
    bool update, config, audit, target;
  };
  // An update message has update lists and no full lists. In the fourth case both kinds are
  // present: it counts as full, and the config in its update list is not seen. The target column
  // asks whether SI_DISABLED_TARGET is there, not for its value, so the first case is true with a
  // target of false.
  const Case cases[] = {
      {"full with config", FullServer(1, false), false, true, false, true},
      {"update of a container", Server({2, {}, {{ids::kUpdateContainers, MakeList({Edge(201, 2, config)})}}}), true, true, false, false},
      {"update of services with audit", Server({2, true, {{ids::kUpdateServices, MakeList({auditEdge})}}}), true, false, true, true},
      {"full and update lists", Server({2, {}, {{ids::kHostedServices, MakeList({Edge(101, 1)})}, {ids::kUpdateServices, MakeList({Edge(101, 2, config)})}}}),
       false, false, false, false},
      {"no lists", Server({2, {}, {}}), false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sm::IsUpdateMessage(c.server.get()), c.update);
    EXPECT_EQ(sm::HasConfigChanges(c.server.get()), c.config);
    EXPECT_EQ(sm::HasAuditFieldChanges(c.server.get()), c.audit);
    EXPECT_EQ(sm::HasDisabledTarget(c.server.get()), c.target);
  }
  // Presence is not enough if the type is wrong: a target given as a string does not count.
  BagPtr textTarget = Server({1, {}, {}});
  textTarget->SetPropString(ids::kDisabledTarget, SWCharString(u"yes"), 0);
  EXPECT_FALSE(sm::HasDisabledTarget(textTarget.get()));
  EXPECT_FALSE(sm::IsUpdateMessage(nullptr));
  EXPECT_FALSE(sm::HasConfigChanges(nullptr));
}

TEST(ServerModelParts, VersionCheck) {
  // Builds a server at version 3 with service edge 101 at version 2; only the container list
  // varies, so that a case can spoil just that part of the baseline.
  auto containers = [](BagPtr list) { return Server({3, {}, {{ids::kHostedServices, MakeList({Edge(101, 2)})}, {ids::kConfiguredContainers, list}}}); };
  BagPtr baseline = containers(MakeList({Edge(201, 2), Edge(202, 2)}));
  struct Case {
    const char* name;
    BagPtr baseline;
    BagPtr incoming;
    bool accepted;
  };
  // Two levels are compared. The server's version may be equal or higher: against 3, both 3 and 4
  // pass and 2 fails. Then each incoming edge is held against the baseline edge of its id: 202 at
  // 1 is refused against 2 even though the server went up to 4, while 299 at 0 passes because the
  // baseline has no such edge. A baseline list that is damaged or absent refuses the edges that
  // need it, however high their versions.
  const Case cases[] = {
      {"higher version", baseline, Server({4, {}, {{ids::kHostedServices, MakeList({Edge(101, 2)})}}}), true},
      {"equal version", baseline, Server({3, {}, {}}), true},
      {"lower version", baseline, Server({2, {}, {}}), false},
      {"incoming without version", baseline, MakeBag({}), false},
      {"no baseline, incoming with version", nullptr, Server({1, {}, {}}), true},
      {"no baseline, incoming without version", nullptr, MakeBag({}), false},
      {"edge below its baseline edge", baseline, Server({4, {}, {{ids::kUpdateContainers, MakeList({Edge(202, 1)})}}}), false},
      {"service edge below", baseline, Server({4, {}, {{ids::kHostedServices, MakeList({Edge(101, 1)})}}}), false},
      {"edge equal, unknown edge lower", baseline, Server({4, {}, {{ids::kUpdateContainers, MakeList({Edge(202, 2), Edge(299, 0)})}}}), true},
      {"incoming edge without version", baseline, Server({4, {}, {{ids::kUpdateContainers, MakeList({MakeBag({{ids::kId, 201}})})}}}), false},
      {"baseline edge without id", containers(MakeList({MakeBag({{ids::kObjVersion, 1}})})),
       Server({4, {}, {{ids::kUpdateContainers, MakeList({Edge(201, 5)})}}}), false},
      {"baseline list with a gap", containers(MakeBag({{ids::kTotal, 2}, {Element(2), Edge(201, 1)}})),
       Server({4, {}, {{ids::kUpdateContainers, MakeList({Edge(201, 5)})}}}), false},
      {"baseline without container edges", Server({3, {}, {{ids::kHostedServices, MakeList({})}}}), FullServer(4, {}), false},
      {"baseline without service edges", Server({3, {}, {{ids::kConfiguredContainers, MakeList({})}}}), FullServer(4, {}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dunlib400::SLogCapture capture;
    EXPECT_EQ(sm::VersionCheck(c.baseline.get(), c.incoming.get()), c.accepted);
  }
  Dunlib400::SLogCapture capture;
  // With no message on either side there is nothing to accept, and it is reported. A missing
  // baseline alone is fine, as the table shows for an incoming server with a version.
  EXPECT_FALSE(sm::VersionCheck(nullptr, nullptr));
  EXPECT_TRUE(Mentions(Reports(capture), "both NULL"));
}

TEST(ServerModelParts, DeltaChangesOnlyTheNamedEdge) {
  // Edge 202 sits between two others, so that a change to a neighbour or to the numbering would
  // show.
  BagPtr baseline = Server({1, false, {{ids::kHostedServices, MakeList({Edge(101, 1)})},
                                       {ids::kConfiguredContainers, MakeList({Edge(201, 1, ConfigWith(u"A", 1)), Edge(202, 1, ConfigWith(u"B", 1)), Edge(203, 1)})}}});
  // Kept as text, because the delta is applied to the baseline in place.
  const std::string before201 = Describe(*ContainerEdge(baseline, 201));
  // Edge 202 takes over both the version 5 and the config. Edge 299 is unknown to the baseline: it
  // is passed over without failing the call, and SI_TOTAL stays 3.
  BagPtr update = Server({2, {}, {{ids::kUpdateContainers, MakeList({Edge(202, 5, ConfigWith(u"B", 9)), Edge(299, 5, ConfigWith(u"Z", 1))})}}});
  EXPECT_TRUE(sm::ApplyConfigActualDelta(ids::kConfig, update.get(), baseline.get()));
  EXPECT_EQ(Describe(sm::FindEdgeById(baseline->GetPropBag(ids::kConfiguredContainers).get(), 202)),
            Describe(*Edge(202, 5, ConfigWith(u"B", 9))));
  EXPECT_EQ(Describe(*ContainerEdge(baseline, 201)), before201);
  EXPECT_EQ(Long(Nested(baseline, ids::kConfiguredContainers), ids::kTotal), 3);

  Dunlib400::SLogCapture capture;
  BagPtr noServices = Server({1, {}, {{ids::kConfiguredContainers, MakeList({Edge(201, 1)})}}});
  // Services are applied before containers, and a failure there ends the call. So container edge
  // 201 keeps version 1 although its own delta could have been applied.
  BagPtr both = Server({2, {}, {{ids::kUpdateServices, MakeList({Edge(101, 2)})}, {ids::kUpdateContainers, MakeList({Edge(201, 2)})}}});
  EXPECT_FALSE(sm::ApplyConfigActualDelta(ids::kConfig, both.get(), noServices.get()));
  EXPECT_TRUE(Mentions(Reports(capture), "no SI_HOSTED_SERVICES bag"));
  EXPECT_EQ(Describe(*ContainerEdge(noServices, 201)), Describe(*Edge(201, 1)));  // containers not applied either
  // A null update means nothing to apply and succeeds; a null baseline with a real update fails.
  EXPECT_TRUE(sm::ApplyConfigActualDelta(ids::kConfig, nullptr, noServices.get()));
  EXPECT_FALSE(sm::ApplyConfigActualDelta(ids::kConfig, both.get(), nullptr));
}

TEST(ServerModelParts, SyncDisabledState) {
  struct Case {
    const char* name;
    std::optional<bool> responseDisabled;
    std::optional<bool> serverTarget;
    const char* response;  // after
    const char* server;    // the server's disabled properties after
  };
  // SI_DISABLED goes from the response to the server. The target changes in one combination only:
  // the response disables while the target is false, and then both bags get a target of true.
  // Enabling against a target of true leaves that target alone, a missing target is not created,
  // and without SI_DISABLED nothing is written.
  const Case cases[] = {
      {"disables while the target enables", true, false, "SI_DISABLED=true SI_DISABLED_TARGET=true", "SI_DISABLED=true SI_DISABLED_TARGET=true"},
      {"enables as the target wants", false, false, "SI_DISABLED=false", "SI_DISABLED=false SI_DISABLED_TARGET=false"},
      {"enables against a disabling target", false, true, "SI_DISABLED=false", "SI_DISABLED=false SI_DISABLED_TARGET=true"},
      {"no target", true, {}, "SI_DISABLED=true", "SI_DISABLED=true"},
      {"no SI_DISABLED", {}, false, "", "SI_DISABLED_TARGET=false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BagPtr response = MakeBag({});
    if (c.responseDisabled) configtest::Put(*response, {ids::kDisabled, *c.responseDisabled});
    BagPtr server = MakeBag({});
    if (c.serverTarget) configtest::Put(*server, {ids::kDisabledTarget, *c.serverTarget});
    EXPECT_TRUE(sm::SyncDisabledState(server.get(), response.get()));
    EXPECT_EQ(Describe(*response), c.response);
    EXPECT_EQ(Describe(*server), c.server);
  }
  // Two nulls leave nothing to sync and succeed; a response without a server to take it is a
  // failure.
  EXPECT_TRUE(sm::SyncDisabledState(nullptr, nullptr));
  EXPECT_FALSE(sm::SyncDisabledState(nullptr, MakeBag({}).get()));
}

TEST(ServerModelParts, ResponsesReportTheNamedEdgesWithTheModelsVersions) {
  BagPtr baseline = Server({6, {}, {{ids::kHostedServices, MakeList({Edge(101, 4)})},
                                    {ids::kConfiguredContainers, MakeList({Edge(201, 3), Edge(202, 8), Edge(203, 3)})}}});
  // A new response for each case, since both functions under test change it. Its versions are all
  // 0, so any other number in the result was copied from the baseline.
  auto response = [] {
    return MakeBag({{ids::kUpdateContainers, MakeList({Edge(201, 0), MakeBag({{ids::kName, u"no id"}}), Edge(202, 0), Edge(203, 0)})},
                    {ids::kUpdateServices, MakeList({Edge(101, 0)})}});
  };
  struct Case {
    const char* name;
    BagPtr incoming;
    const char* containers;  // the response's update containers after, or "(none)"
    bool servicesKept;
  };
  // An update keeps only the edges it names: with 202 named, the list shrinks to one element,
  // renumbered to 1, and the services list goes because no service is named. A full message keeps
  // everything, even 203, which it does not name, and the element without an id. With no edges at
  // all both lists are removed.
  const Case cases[] = {
      {"update naming one container", Server({6, {}, {{ids::kUpdateContainers, MakeList({Edge(202, 8)})}}}),
       "SI_TOTAL=1 1={SI_ID=202 SI_OBJ_VERSION=8}", false},
      {"full message", FullServer(6, {}), "SI_TOTAL=4 1={SI_ID=201 SI_OBJ_VERSION=3} 2={SI_NAME='no id'} 3={SI_ID=202 SI_OBJ_VERSION=8} 4={SI_ID=203 SI_OBJ_VERSION=3}", true},
      {"no edges", Server({6, {}, {}}), "(none)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BagPtr r = response();
    sm::PruneResponseEdges(r.get(), c.incoming.get());
    // Runs on the pruned lists and takes versions from the baseline, not from the incoming
    // message: the full message has edge 201 at 1, yet the response shows 3. The element without
    // an id gets no version.
    sm::CopyVersionsToResponse(baseline.get(), r.get());
    EXPECT_EQ(Describe(Nested(r, ids::kUpdateContainers)), c.containers);
    EXPECT_EQ(r->isBagProp(ids::kUpdateServices) != 0, c.servicesKept);
    EXPECT_EQ(Long(r, ids::kObjVersion), 6);
  }
}

}  // namespace
