/*
 * Pins that a copied or assigned ServiceSpec takes over the name and id but shares the ServerSpec
 * with its source.
 */
#include <zepframework/servicespec.h>

#include <gtest/gtest.h>

#include "../frameworktest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;

TEST(ServiceSpec, CopiesShareTheServerSpec) {
  ServerSpec::Ptr server(new ServerSpec(u"srv", u"pjs", u"cms"));
  ServiceSpec::Ptr spec(new ServiceSpec(u"InfoStore", server, u"iiop"));
  EXPECT_EQ(spec->getName(), u"InfoStore");
  EXPECT_EQ(spec->getProtocol(), u"iiop");
  EXPECT_EQ(spec->getId(), u"");
  spec->setId(u"42");

  ServiceSpec::Ptr copy(new ServiceSpec(*spec));
  EXPECT_EQ(copy->getServerSpec(), server);
  EXPECT_EQ(copy->getId(), u"42");
  ServiceSpec::Ptr assigned(new ServiceSpec(u"Logon", u""));
  EXPECT_EQ(assigned->getServerSpec(), nullptr);
  *assigned = *spec;
  EXPECT_EQ(assigned->getServerSpec(), server);
  EXPECT_EQ(assigned->getName(), u"InfoStore");
  EXPECT_EQ(assigned->getRefCount(), 1);
  // The new name is visible through the copy too, so a caller who wants an independent server has
  // to copy the ServerSpec itself.
  server->setName(u"moved");
  EXPECT_EQ(copy->getServerSpec()->getName(), u"moved");
}
