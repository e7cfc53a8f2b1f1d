#ifndef ZEPLIBHELPER_SOCKETERRORTEXT_H
#define ZEPLIBHELPER_SOCKETERRORTEXT_H

// The text of the calling thread's last socket error, for traces.

#include <dunlib/csisocket.h>
#include <dunlib/swcharstring.h>

namespace Zeplibhelper400::detail {

inline Dunlib400::SWCharString SocketErrorText() {
  Dunlib400::SWCharString text;
  text.copyFrom(Dunlib400::CSISocket::getLastErrorText().view());
  return text;
}

}  // namespace Zeplibhelper400::detail

#endif
