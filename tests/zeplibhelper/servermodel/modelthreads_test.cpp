// Messages on one thread while other threads read the configuration, ask
// for edges and publish: every read sees a whole model (run under tsan).

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <zeplibhelper/siconfigreader.h>
#include <zeplibhelper/sicrparam.h>

#include "../../../libs/cpp/zeplibhelper/servermodel/modelqueries.h"
#include "../../../libs/cpp/zeplibhelper/servermodel/publishing.h"
#include "recordinghost.h"

namespace {

using namespace modeltest;

// Presents the query functions over a live model as the map source that the configuration reader
// expects. It keeps only a reference, so the model must outlive it.
class ModelMaps : public Zeplibhelper400::SIConfigBuilderHelper {
 public:
  explicit ModelMaps(const sm::PrivateData& data) : m_data(data) {}
  bool getParentEnterpriseNodeNameAndIdMaps(IdToNameMap& i, NameToIdMap& n) override {
    return sm::GetParentEnterpriseNodeNameAndIdMaps(m_data, i, n);
  }
  bool getParentServiceNameAndIdMaps(IdToNameMap& i, NameToIdMap& n) override {
    return sm::GetParentServiceNameAndIdMaps(m_data, i, n);
  }
  bool getParentContainerNameAndIdMaps(IdToNameMap& i, NameToIdMap& n) override {
    return sm::GetParentContainerNameAndIdMaps(m_data, i, n);
  }

 private:
  const sm::PrivateData& m_data;
};

TEST(ServerModelThreads, MessagesWhileOthersReadAndPublish) {
  constexpr int kMessages = 150;
  // Declared before the threads and joined before it goes out of scope, so no thread can outlast
  // the model.
  sm::PrivateData data({}, {});
  // The first message is applied before any thread starts. From then on a missing configuration,
  // edge or server object counts as a bad read. Rows starts at 0, which is why the reader accepts
  // every value from 0 up.
  Load(data, Message(kAllParts, Server({1, false, {{ids::kHostedServices, MakeList({Edge(101, 1, ConfigWith(u"Rows", 0))})},
                                                  {ids::kConfiguredContainers, MakeList({Edge(201, 1, ConfigWith(u"Rows", 0))})}}})));
  ModelMaps maps(data);
  std::atomic<bool> done{false};
  std::atomic<int> badReads{0};

  std::thread messages([&] {
    // This thread and the publisher each use a host of their own, because the host's call list has
    // no lock; the model is the part they share.
    RecordingHost host(data);
    for (int n = 2; n <= kMessages; ++n) {
      // Server and edge versions both rise with n, so no update is stale, and Rows equals the
      // version that brought it.
      BagPtr update = Server({n, false, {{ids::kUpdateContainers, MakeList({Edge(201, n, ConfigWith(u"Rows", n))})},
                                         {ids::kUpdateServices, MakeList({Edge(101, n, ConfigWith(u"Rows", n))})}}});
      sm::TriggerStateChange(data, host, Message(0, update).get());
    }
    done = true;
  });
  std::thread reader([&] {
    while (!done) {
      ConstBagPtr services, container;
      if (!sm::GetConfigInfo(data, services, container)) ++badReads;
      configtest::ReaderWithMaps<Zeplibhelper400::SIConfigReader> configReader(services, container, maps);
      auto set = configReader.getContainerParams(201);
      auto param = set ? set->getParam(u"Rows") : nullptr;
      int32_t rows = -1;
      if (!param || !param->getLong() || !param->getLong()->getValue(rows) || rows < 0) ++badReads;
      // Walks the whole services bag, so a message changing it in place would show up as a race.
      Describe(*services);
    }
  });
  std::thread edges([&] {
    while (!done) {
      ConstBagPtr edge = sm::GetServiceEdge(data, 101);
      if (!edge || !Long(edge, ids::kObjVersion)) ++badReads;
      sm::ObjectList objects;
      sm::LookupSmartServerObjectsByCUID(data, {u"cuid-server"}, objects);
      // Exactly one server must match at each moment, neither none nor a duplicate.
      if (objects.size() != 1) ++badReads;
      else Describe(objects[0]);
    }
  });
  std::thread publisher([&] {
    RecordingHost host(data);
    // A writer without a function adds no edges, so these publications write only the status
    // properties.
    sm::EdgeWriter none;
    while (!done) {
      if (!sm::PublishConfiguration(data, host, none, none, true)) ++badReads;
      if (!sm::PublishServerEnabledStatus(data, host, true)) ++badReads;
    }
  });
  for (std::thread* t : {&messages, &reader, &edges, &publisher}) t->join();
  EXPECT_EQ(badReads, 0);
  // Reading without further care is fine here, since the joins above order it after the last
  // message: version 150 and Rows 150.
  EXPECT_EQ(Long(data.getServerObject(), ids::kObjVersion), kMessages);
  EXPECT_EQ(Describe(Nested(ContainerEdge(data.getServerObject(), 201), ids::kConfig)),
            Describe(*ConfigWith(u"Rows", kMessages)));
}

}  // namespace
