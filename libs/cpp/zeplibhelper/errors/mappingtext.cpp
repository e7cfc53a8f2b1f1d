/*
 * Joins a prefix, a file name and a line number into text such as "caught at a.cpp(12) ", reading
 * a null file as empty.
 */
#include "mappingtext.h"

#include <zeplibhelper/textconversion.h>

#include "../values/decimaltext.h"

namespace Zeplibhelper400::detail {

using Dunlib400::SWCharString;

SWCharString PositionText(const char* prefix, const char* file, int line) {
  SWCharString text = ToWideString(prefix);
  text += ToWideString(file != nullptr ? file : "");
  text += u'(';
  text += DecimalText(line);
  text += u") ";
  return text;
}

}  // namespace Zeplibhelper400::detail
