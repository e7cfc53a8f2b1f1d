#ifndef ZEPLIBHELPER_SICONFIGEXCEPTION_H
#define ZEPLIBHELPER_SICONFIGEXCEPTION_H

// The misuse reports of the configuration classes, thrown by value and
// carrying no data; a handler for SICException catches them all.
//
//   SICIncompatibleTypeException: a parameter name reused for another kind
//     in a builder set.
//   SICNotFoundException: a parameter copied into an actual set has nothing
//     to copy.
//   SICAlreadyDefinedException, SICBadlyFormedConfigBag: for callers; the
//     library raises neither.
//
//   try { set.setDoubleParam(u"Port", 1.0); } catch (const SICException&) { ... }

namespace Zeplibhelper400 {

class SICException {
 public:
  virtual ~SICException();

 protected:
  SICException() = default;
  SICException(const SICException&) = default;
  SICException& operator=(const SICException&) = default;
};

class SICIncompatibleTypeException : public SICException {};
class SICNotFoundException : public SICException {};
class SICAlreadyDefinedException : public SICException {};
class SICBadlyFormedConfigBag : public SICException {};

}  // namespace Zeplibhelper400

#endif
