#include "sampleinfostore.h"

#include <iterator>

namespace ZepDemo {
namespace {

struct SampleObject {
  uint32_t uid;
  uint32_t parentId;
  const wchar_t* name;
  uint16_t objType;
  const wchar_t* description;
};

constexpr SampleObject kSampleObjects[] = {
    {4, 0, L"Root Folder", 1, L"Top of the sample repository"},
    {17, 4, L"Reports", 1, L"Folder of the sample reports"},
    {23, 17, L"Quarterly Sales", 2, L"Sales per region and quarter"},
    {24, 17, L"Stock Levels", 2, L"Stock per warehouse"},
    {31, 4, L"Administrators", 3, L"User group of the administrators"},
};

ZEP_property StringProperty(const wchar_t* name, const wchar_t* value) {
  ZEP_property property;
  property.name = name;
  property.value <<= value;
  property.flag = 0;
  return property;
}

ZEP_property LongProperty(const wchar_t* name, int32_t value) {
  ZEP_property property;
  property.name = name;
  property.value <<= static_cast<CORBA::Long>(value);
  property.flag = 0;
  return property;
}

ZEP_ZEPi_info_wire_ob ToWire(const SampleObject& sample) {
  ZEP_ZEPi_info_wire_ob ob;
  ob.uid = sample.uid;
  ob.parentId = sample.parentId;
  ob.name = sample.name;
  ob.objType = sample.objType;
  ob.options = 0;
  ob.lastTimeStamp = 0;
  ob.propBag.length(2);
  ob.propBag[0] = StringProperty(L"SI_DESCRIPTION", sample.description);
  ob.propBag[1] = LongProperty(L"SI_ID", static_cast<int32_t>(sample.uid));
  return ob;
}

[[noreturn]] void RaiseNotSupported() {
  ZEP_zep_abuse abuse;
  abuse.errCode = 1;
  abuse.details = L"The sample repository holds fixed objects only";
  throw abuse;
}

}  // namespace

CORBA::Long SampleInfoStore::query(CORBA::Long /*flags*/, const CORBA::WChar* /*queryText*/,
                                   ZEP_ZEPi_InfoWireObjects_out objects) {
  ZEP_ZEPi_InfoWireObjects_var result = new ZEP_ZEPi_InfoWireObjects;
  result->length(static_cast<CORBA::ULong>(std::size(kSampleObjects)));
  CORBA::ULong index = 0;
  for (const SampleObject& sample : kSampleObjects) result[index++] = ToWire(sample);
  objects = result._retn();
  return static_cast<CORBA::Long>(index);
}

CORBA::Long SampleInfoStore::register_query(CORBA::Long, const CORBA::WChar*, CORBA::Long,
                                            ZEP_ZEPi_InfoCollectionListener_ptr) {
  RaiseNotSupported();
}

void SampleInfoStore::unregister_query(CORBA::Long) { RaiseNotSupported(); }

CORBA::Long SampleInfoStore::commit(CORBA::Long, const ZEP_ZEPi_InfoWireObjects&,
                                    ZEP_ZEPi_InfoWireObjects_out) {
  RaiseNotSupported();
}

CORBA::Long SampleInfoStore::prepare_commit(CORBA::Long, ZEP_ZEPi_InfoWireObjectIDs_out) {
  RaiseNotSupported();
}

void SampleInfoStore::free() {}

}  // namespace ZepDemo
