/*
 * Turns plain literals into CORBA message sequences and error structs, returned by value so that a
 * test can write a whole reply in one expression, with WireMessages gathering single elements and
 * FillLongs filling the number lists.
 */
#ifndef ZEPTEST_WIREABUSE_H
#define ZEPTEST_WIREABUSE_H

// Builders for what a zep_abuse carries on the wire: its message list and a
// BatchError for its supplErrInfo.
//
//   ZEP::MessageSeq messages = ZepTest::WireMessages({ZepTest::WireId(7, 1), ZepTest::WireText(L"param")});
//   CORBA::Any suppl;
//   suppl <<= ZepTest::WireBatchError({3, 5}, {-1, -2}, {9});

#include <initializer_list>

#include <zep.h>
#include <zepi.h>

namespace ZepTest {

inline ZEP::message_union WireId(CORBA::Long id, CORBA::Short count) {
  ZEP::message_id message;
  message.msgId = id;
  message.num_strings = count;
  ZEP::message_union element;
  // Setting the member through its modifier also sets the union's discriminator, which tells the
  // receiver which branch to read.
  element.msgId(message);
  return element;
}

inline ZEP::message_union WireText(const CORBA::WChar* text) {
  ZEP::message_union element;
  element.msgString(text);
  return element;
}

inline ZEP::MessageSeq WireMessages(std::initializer_list<ZEP::message_union> elements) {
  ZEP::MessageSeq seq;
  // The length has to be set before the loop, since a sequence does not grow when an element past
  // its end is assigned.
  seq.length(static_cast<CORBA::ULong>(elements.size()));
  CORBA::ULong i = 0;
  for (const ZEP::message_union& e : elements) seq[i++] = e;
  return seq;
}

template <class Seq>
void FillLongs(Seq& seq, std::initializer_list<CORBA::Long> values) {
  seq.length(static_cast<CORBA::ULong>(values.size()));
  CORBA::ULong i = 0;
  for (CORBA::Long v : values) seq[i++] = v;
}

// The three lists are filled independently, so their lengths may differ, as with {3, 5}, {-1, -2}
// and {9}.
inline ZEP::ZEPi::InfoStore::BatchError WireBatchError(std::initializer_list<CORBA::Long> failedItems,
                                                       std::initializer_list<CORBA::Long> failureCodes,
                                                       std::initializer_list<CORBA::Long> untriedItems) {
  ZEP::ZEPi::InfoStore::BatchError error;
  FillLongs(error.failedItems, failedItems);
  FillLongs(error.failureCodes, failureCodes);
  FillLongs(error.untriedItems, untriedItems);
  return error;
}

}  // namespace ZepTest

#endif
