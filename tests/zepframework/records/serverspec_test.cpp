/*
 * Pins how ServerSpec cuts the default port from names and CMS texts, what its constructors set,
 * when two specs are equal, how a spec reads as text and what copies share with their source.
 * Normalisation runs in the constructors and in some setters and depends on the kind held at that
 * moment, so the order of setter calls changes the result. The additional bag is created on first
 * use; the copy constructor duplicates it, while assignment shares it. The last tests cover the
 * deprecated flag, first use from two threads and the kind texts.
 */
#include <zepframework/serverkinds.h>
#include <zepframework/serverspec.h>

#include <gtest/gtest.h>

#include <thread>

#include "../frameworktest.h"

using namespace Dunlib400;
using namespace Zeplibhelper400;
using frameworktest::Report;

namespace {

ServerSpec::Ptr Spec(const SWCharString& name, const SWCharString& kind, const SWCharString& cms) {
  return ServerSpec::Ptr(new ServerSpec(name, kind, cms));
}

}  // namespace

// The port is cut when the text from the first colon to the end is exactly ":6400". So "a:b:6400"
// stays, because "b:6400" follows its first colon, and "host:64000" stays because more text
// follows; ":6400" alone becomes empty. The CMS is normalised for both kinds tried here, but the
// name just for the exact kind "aps": "APS" leaves "host:6400" as it is.
TEST(ServerSpec, NormalisesTheDefaultPortAfterTheFirstColon) {
  struct Case {
    const char16_t* kind;
    const char16_t* name;
    const char16_t* cms;
    const char16_t* expectedName;
    const char16_t* expectedCms;
  };
  const Case cases[] = {
      {u"pjs", u"srv", u"host:6400", u"srv", u"host"},
      {u"pjs", u"srv", u"host:6401", u"srv", u"host:6401"},
      {u"pjs", u"srv", u"host:64000", u"srv", u"host:64000"},
      {u"pjs", u"srv", u"host:06400", u"srv", u"host:06400"},
      {u"pjs", u"srv", u"a:b:6400", u"srv", u"a:b:6400"},
      {u"pjs", u"srv", u":6400", u"srv", u""},
      {u"pjs", u"srv", u"host:", u"srv", u"host:"},
      {u"aps", u"host:6400", u"cms:6400", u"host", u"cms"},
      {u"aps", u"host:6401", u"cms", u"host:6401", u"cms"},
      {u"aps", u"a:b:6400", u"cms", u"a:b:6400", u"cms"},
      {u"pjs", u"host:6400", u"cms", u"host:6400", u"cms"},
      {u"APS", u"host:6400", u"cms", u"host:6400", u"cms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ZepTest::Narrow(SWCharString(c.kind) + u" " + c.name + u" " + c.cms));
    ServerSpec::Ptr spec = Spec(c.name, c.kind, c.cms);
    EXPECT_EQ(spec->getName(), c.expectedName);
    EXPECT_EQ(spec->getCMS(), c.expectedCms);
    // The setters that normalise give the same result as the constructor.
    ServerSpec::Ptr later = Spec(u"", c.kind, u"");
    later->setName(c.name);
    later->setCMS(c.cms);
    EXPECT_EQ(later->getName(), c.expectedName);
    EXPECT_EQ(later->getCMS(), c.expectedCms);
  }
}

TEST(ServerSpec, SetKindAloneDoesNotNormalise) {
  ServerSpec::Ptr spec = Spec(u"h:6400", u"pjs", u"cms");
  spec->setKind(ServerKinds::CMS);
  EXPECT_EQ(spec->getName(), u"h:6400");
  // With the kind now "aps", setCMS normalises the name as well as the CMS: "h:6400" becomes "h"
  // although setName is not called again.
  spec->setCMS(u"cms2:6400");
  EXPECT_EQ(spec->getName(), u"h");
  EXPECT_EQ(spec->getCMS(), u"cms2");
  // The copy constructor does not normalise.
  spec->setKind(u"pjs");
  // The name is set under "pjs", so it keeps its port, and the change of kind after it leaves it
  // alone. This is the way to get an "aps" spec with an unnormalised name, which the copy must
  // carry over as it is.
  spec->setName(u"n:6400");
  spec->setKind(ServerKinds::CMS);
  ServerSpec::Ptr copy(new ServerSpec(*spec));
  EXPECT_EQ(copy->getName(), u"n:6400");
}

TEST(ServerSpec, ConstructorsFillClusterReplaceGroupAndCriteria) {
  struct Case {
    const char* name;
    ServerSpec::Ptr spec;
    const char16_t* cluster;
    bool replace;
    int32_t group, mode;
    const char16_t* criteria;
  };
  const SWCharString n(u"n"), k(u"k"), c(u"c"), cl(u"@cl");
  // The "literal cluster" row is about overload choice. A char16_t pointer converts to bool by a
  // standard conversion, which C++ prefers to the conversion to SWCharString, so without an
  // overload for literals u"@lit" would be taken as the replace flag and the cluster would stay
  // empty.
  const Case cases[] = {
      {"name kind cms", ServerSpec::Ptr(new ServerSpec(n, k, c)), u"", true, 0, 0, u""},
      {"with replace", ServerSpec::Ptr(new ServerSpec(n, k, c, false)), u"", false, 0, 0, u""},
      {"with cluster", ServerSpec::Ptr(new ServerSpec(n, k, c, cl)), u"@cl", true, 0, 0, u""},
      {"with literal cluster", ServerSpec::Ptr(new ServerSpec(n, k, c, u"@lit")), u"@lit", true, 0, 0, u""},
      {"cluster replace", ServerSpec::Ptr(new ServerSpec(n, k, c, cl, false)), u"@cl", false, 0, 0, u""},
      {"group", ServerSpec::Ptr(new ServerSpec(n, k, c, cl, false, 7, ServerSpec::GROUP_FORCED)), u"@cl", false, 7,
       2, u""},
      {"criteria", ServerSpec::Ptr(new ServerSpec(n, k, c, cl, SWCharString(u"SI_NAME=x"), true)), u"@cl", true, 0,
       0, u"SI_NAME=x"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(t.spec->getName(), n);
    EXPECT_EQ(t.spec->getKind(), k);
    EXPECT_EQ(t.spec->getCMS(), c);
    EXPECT_EQ(t.spec->getCluster(), t.cluster);
    EXPECT_EQ(t.spec->wasReplaceAllowed(), t.replace);
    EXPECT_EQ(t.spec->getGroup(), t.group);
    EXPECT_EQ(t.spec->getGroupMode(), t.mode);
    EXPECT_EQ(t.spec->getCriteria(), t.criteria);
    EXPECT_EQ(t.spec->getCookie(), u"");
    EXPECT_EQ(t.spec->getServiceName(), u"");
    EXPECT_EQ(t.spec->getOperator(), nullptr);
  }
}

TEST(ServerSpec, EqualsIgnoresCookieFlagsAndOperatorButNotCase) {
  struct Case {
    const char* name;
    void (*change)(ServerSpec&);
    bool equal;
  };
  const Case cases[] = {
      {"nothing", [](ServerSpec&) {}, true},
      {"cookie", [](ServerSpec& s) { s.setCookie(u"cookie"); }, true},
      {"operator", [](ServerSpec& s) { s.setOperator(AbstractOperator::Ptr(new FunctionCall(u"f"))); }, true},
      {"additional bag", [](ServerSpec& s) { s.getAdditionalConfig()->SetPropLong(3, 1, 0); }, true},
      {"name case", [](ServerSpec& s) { s.setName(u"SRV"); }, false},
      {"kind", [](ServerSpec& s) { s.setKind(u"aps"); }, false},
      {"cms", [](ServerSpec& s) { s.setCMS(u"cms2"); }, false},
      {"cluster", [](ServerSpec& s) { s.setCluster(u"@c2"); }, false},
      {"group", [](ServerSpec& s) { s.setGroup(1); }, false},
      {"group mode", [](ServerSpec& s) { s.setGroupMode(ServerSpec::GROUP_PREFERRED); }, false},
      {"criteria", [](ServerSpec& s) { s.setCriteria(u"SI_NAME=a"); }, false},
      {"service name", [](ServerSpec& s) { s.setServiceName(u"InfoStore"); }, false},
  };
  const ServerSpec::Ptr base(new ServerSpec(u"srv", u"pjs", u"cms", u"@c", true));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a new copy, so changes do not add up. The copy also has an additional
    // bag of its own, so the row that writes to the bag does not touch base.
    ServerSpec::Ptr other(new ServerSpec(*base));
    c.change(*other);
    EXPECT_EQ(base->equals(*other), c.equal);
    EXPECT_EQ(*base == *other, c.equal);
    EXPECT_EQ(*base != *other, !c.equal);
  }
  // The replace flag is given to the constructor, so this needs a second spec rather than a row in
  // the table.
  const ServerSpec::Ptr noReplace(new ServerSpec(u"srv", u"pjs", u"cms", u"@c", false));
  EXPECT_TRUE(base->equals(*noReplace));
}

TEST(ServerSpec, ToStringJoinsThePiecesInOrder) {
  ServerSpec::Ptr full(new ServerSpec(u"srv", u"pjs", u"cms:6401", u"@c", SWCharString(u"SI_NAME = 'x'"), true));
  full->setServiceName(u"InfoStore");
  full->setCookie(u"not shown");
  full->setGroup(5);
  // The cookie and the group are set above but do not appear in the text. The flag is padded to
  // five characters after a space, which gives two spaces before "true" and one before "false".
  EXPECT_EQ(full->toString(),
            u"cms:cms:6401 ,cluster:@c, kind:pjs, name:srv, wasReplaceAllowed:  true, criteria:SI_NAME = 'x', "
            u"service name:InfoStore");
  ServerSpec::Ptr empty(new ServerSpec(u"", u"", u"", false));
  EXPECT_EQ(empty->toString(),
            u"cms: ,cluster:, kind:, name:, wasReplaceAllowed: false, criteria:, service name:");
}

TEST(ServerSpec, CopyOwnsItsAdditionalBagWhileAssignmentSharesIt) {
  ServerSpec::Ptr source = Spec(u"srv", u"pjs", u"cms");
  // The first call creates the bag and the second must return the same one, or values set through
  // one pointer would be lost to the next caller.
  EXPECT_EQ(source->getAdditionalConfig(), source->getAdditionalConfig());
  EXPECT_EQ(source->getAdditionalConfig()->GetUrlVersion(), TypeHolder::URL_VERSION_3);
  source->getAdditionalConfig()->SetPropShort(3237, ServerSpec::SERVER_PREFERRED, 0);
  AbstractOperator::Ptr op(new FunctionCall(u"propertyListContains"));
  source->setOperator(op);

  ServerSpec::Ptr copy(new ServerSpec(*source));
  EXPECT_NE(copy->getAdditionalConfig(), source->getAdditionalConfig());
  int16_t pref = 0;
  EXPECT_EQ(copy->getAdditionalConfig()->GetPropShort(3237, pref), 1);
  EXPECT_EQ(pref, ServerSpec::SERVER_PREFERRED);
  // A different value is written to the copy's bag; the source still reading SERVER_PREFERRED
  // shows that the bag was duplicated and not just its pointer. The operator is shared, as the
  // same pointer comes back from the copy.
  copy->getAdditionalConfig()->SetPropShort(3237, ServerSpec::SERVER_UNPREFERRED, 0);
  EXPECT_EQ(source->getAdditionalConfig()->GetPropShort(3237, pref), 1);
  EXPECT_EQ(pref, ServerSpec::SERVER_PREFERRED);
  EXPECT_EQ(copy->getOperator(), op);
  EXPECT_EQ(copy->getRefCount(), 1);

  ServerSpec::Ptr assigned = Spec(u"other", u"aps", u"x");
  // Gives the target a bag of its own first, so the assignment has to replace an existing bag and
  // not just fill an empty pointer.
  assigned->getAdditionalConfig();
  *assigned = *source;
  EXPECT_EQ(assigned->getAdditionalConfig(), source->getAdditionalConfig());
  EXPECT_EQ(assigned->getOperator(), op);
  EXPECT_TRUE(assigned->equals(*source));
  EXPECT_EQ(assigned->getRefCount(), 1);

  ServerSpec& self = *assigned;
  // Self-assignment must not let go of the bag or the operator before taking them again; the
  // shared bag and the name have to survive it.
  self = *assigned;
  EXPECT_EQ(assigned->getAdditionalConfig(), source->getAdditionalConfig());
  EXPECT_EQ(assigned->getName(), u"srv");

  // A spec whose source never had a bag gets one of its own on first use.
  ServerSpec::Ptr plain = Spec(u"a", u"b", u"c");
  ServerSpec::Ptr plainCopy(new ServerSpec(*plain));
  EXPECT_NE(plainCopy->getAdditionalConfig(), plain->getAdditionalConfig());
}

TEST(ServerSpec, DeprecatedReplaceFlagReportsAndStaysFalse) {
  SLogCapture capture;
  ServerSpec::Ptr spec(new ServerSpec(u"a", u"b", u"c", true));
  // The setter and the deprecated getter each file one report, in call order, while
  // wasReplaceAllowed files none. The flag from the constructor is true, yet the deprecated getter
  // answers false even after being set to true.
  spec->setReplaceAllowed(true);
  EXPECT_FALSE(spec->isReplaceAllowed());
  EXPECT_TRUE(spec->wasReplaceAllowed());
  EXPECT_EQ(frameworktest::Reports(capture),
            (std::vector<Report>{
                {"ServerSpec", "false", "The method setReplaceAllowed() is deprecated."},
                {"ServerSpec", "false",
                 "The method isReplaceAllowed() is deprecated.  Please use wasReplaceAllowed() only."}}));
}

TEST(ServerSpec, LazyPiecesAreCreatedOnceAcrossThreads) {
  for (int round = 0; round < 20; ++round) {
    // Creation on first use happens once per spec, so each round needs a new one to give the two
    // threads another chance to collide.
    ServerSpec::Ptr spec = Spec(u"a", u"b", u"c");
    CSmartRefCountPtr<CWireObject> first, second;
    AbstractOperator::Ptr op(new FunctionCall(u"f"));
    std::thread a([&] {
      first = spec->getAdditionalConfig();
      spec->setOperator(op);
    });
    std::thread b([&] {
      second = spec->getAdditionalConfig();
      // The result is not checked, because this thread may run before or after setOperator in the
      // other one.
      spec->getOperator();
    });
    a.join();
    b.join();
    // Reading both pointers is sound only after the joins. If both threads had created a bag, the
    // two pointers would differ.
    EXPECT_EQ(first, second);
    EXPECT_EQ(spec->getOperator(), op);
  }
}

// The "aps" text also steers ServerSpec, which normalises the name for this exact spelling.
TEST(ServerKinds, HoldTheKindTexts) {
  EXPECT_EQ(SWCharString(ServerKinds::CMS), u"aps");
  EXPECT_EQ(SWCharString(ServerKinds::PJS), u"pjs");
  EXPECT_EQ(SWCharString(ServerKinds::QDS21PROC_SERVER_FULLCLIENT), u"dpsprocFullClient");
  EXPECT_EQ(SWCharString(ServerKinds::CONNECTION_SERVER), u"CsContainer");
  EXPECT_EQ(SWCharString(ServerKinds::UNSPECIFIED), u"");
}
