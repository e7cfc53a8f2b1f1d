#ifndef ZEPFRAMEWORK_IDIRECTORY_H
#define ZEPFRAMEWORK_IDIRECTORY_H

// IDirectory: where a server handler gets the records of the servers it
// caches. find appends one property bag per server (or per service object)
// that matches the spec. The implementations hold no state and take no lock.
//
//   Dunlib400::SIArray<CPropWireObject::Ptr> rows;
//   directory->find(spec, uri, u"SI_SERVER_NAME, SI_SERVER_IOR", 0, rows);

#include <dunlib/containers.h>
#include <dunlib/refcount.h>
#include <dunlib/swcharstring.h>
#include <zepframework/serverspec.h>
#include <zeplibhelper/propwireobject.h>

namespace Zeplibhelper400 {

class IDirectory : public Dunlib400::CRefCount {
 public:
  using Ptr = Dunlib400::CSmartRefCountPtr<IDirectory>;
  using Rows = Dunlib400::SIArray<CPropWireObject::Ptr>;

  // propertyList: comma-separated property names to select, inserted as
  // given (program text, never outside input). like non-zero: the spec's
  // name is a pattern of the query language's like operator.
  virtual void find(const Dunlib400::CSmartRefCountPtr<ServerSpec>& spec, const Dunlib400::SWCharString& uri,
                    const Dunlib400::SWCharString& propertyList, int like, Rows& out) = 0;

 protected:
  ~IDirectory() override = default;
};

}  // namespace Zeplibhelper400

#endif
