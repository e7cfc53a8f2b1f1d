#ifndef ZEPLIBHELPER_SISTATEERROR_H
#define ZEPLIBHELPER_SISTATEERROR_H

// What the configurable server factory's state-change handling throws, by
// value (YORVSimpleFactory2::STATE_ERROR).

namespace Zeplibhelper400 {

enum SIStateError {
  STATE_ERROR_UNKNOWN = 0,           // never thrown by the library
  STATE_ERROR_INCOMPLETE_MODEL = 1,  // no server object in the message, or a part of the model missing
  STATE_ERROR_NOT_INITIALIZED = 2    // an update message before any full message was accepted
};

}  // namespace Zeplibhelper400

#endif
