#ifndef DUNLIB_OLEDATE_H
#define DUNLIB_OLEDATE_H

// OLE automation dates (the DATE of COM and of the bags' date-time values):
// a double counting days from 1899-12-30 00:00, its fraction the time of day.
// Before that day the fraction still counts forward from midnight:
// -1.25 is 1899-12-29 06:00 (the day -1, then a quarter day). The dates run
// from 0100-01-01 (-657434.0) to 9999-12-31 23:59:59.999; times are kept to
// the millisecond.
//
// sicDATEToSDateTime reads an OLE date as a wall-clock time of `zone`;
// sicSDateTimeToDATE writes a date-time as its wall-clock time in `zone`.
// Both return false, output untouched, for what has no counterpart: NaN,
// infinities and dates outside that range (among them the bags' "no date"
// value -2147483648.0), an empty date-time, or a local time the host cannot
// convert.

#include "dunlib/datetime.h"

namespace Dunlib400 {

bool sicDATEToSDateTime(double date, SDateTime& dateTime, const STimeZone& zone);
bool sicSDateTimeToDATE(const SDateTime& dateTime, double& date, const STimeZone& zone);

}  // namespace Dunlib400

#endif
