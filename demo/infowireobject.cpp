/*
 * Builds a version-3 info object from shared header fields plus a property bag.
 */
#include "infowireobject.h"

namespace ZepDemo {

ZEP_ZEPi_info_wire_ob3 InfoWireObject3(const InfoObjectHeader& header, const Zeplibhelper400::CWireObject& bag) {
  ZEP_ZEPi_info_wire_ob3 ob = WithHeader<ZEP_ZEPi_info_wire_ob3>(header);
  // Assigning a const pointer copies the text, so the temporary string may end with this
  // statement.
  ob.propBag = bag.MakeURLA().c_str();
  ob.scheduleInfo = "";
  ob.processingInfo = "";
  return ob;
}

}  // namespace ZepDemo
