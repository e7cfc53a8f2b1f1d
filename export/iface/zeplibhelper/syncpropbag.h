#ifndef ZEPLIBHELPER_SYNCPROPBAG_H
#define ZEPLIBHELPER_SYNCPROPBAG_H

// CSyncPropBag: a map from property name (compared exactly, case-sensitive)
// to a CORBA Any, shared between threads. Values are held by copy; there are
// no ids, flags or encodings, and no removal.
//
// Reads never fail: a missing name or a value of another type gives the
// default (GetAt: an Any holding a nil object reference; an empty text; 0).
//
// Thread safety: every operation holds the bag's monitor for its whole run;
// the operations do not call each other, so it is never taken twice.
//
//   CSyncPropBag bag;
//   bag.SetLongAt(u"port", 6400);
//   bag.GetShortAt(u"port");                   // 0: a long is no short

#include <cstdint>

#include <omniORB4/CORBA.h>

#include <dunlib/containers.h>
#include <dunlib/jtc.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400 {

class CSyncPropBag : public Dunlib400::JTCMonitor {
 public:
  CSyncPropBag() = default;
  CSyncPropBag(const CSyncPropBag&) = delete;
  CSyncPropBag& operator=(const CSyncPropBag&) = delete;
  virtual ~CSyncPropBag();

  CORBA::Any GetAt(const Dunlib400::SWCharString& name);
  Dunlib400::SWCharString GetStringAt(const Dunlib400::SWCharString& name);
  int16_t GetShortAt(const Dunlib400::SWCharString& name);
  int32_t GetLongAt(const Dunlib400::SWCharString& name);
  // Every name, in map order; owned by the caller.
  CORBA::WStringSeq* GetNames();

  void SetAt(const Dunlib400::SWCharString& name, const CORBA::Any& value);
  void SetStringAt(const Dunlib400::SWCharString& name, const Dunlib400::SWCharString& value);
  void SetShortAt(const Dunlib400::SWCharString& name, int16_t value);
  void SetLongAt(const Dunlib400::SWCharString& name, int32_t value);

 private:
  Dunlib400::SIMap<Dunlib400::SWCharString, CORBA::Any> m_values;
};

}  // namespace Zeplibhelper400

#endif
