#ifndef ZEPLIBHELPER_SICONFIGHELPER_H
#define ZEPLIBHELPER_SICONFIGHELPER_H

// Parameter resolution: which value a server runs a parameter with, and
// what its actual set records about it.
//
// GetParam, for one kind (string, long, double), reads the desired and the
// last good value of that kind through the union (a parameter of another
// kind counts as absent) and validates them in turn with the server's
// validator (0 accepts; any other result rejects and is the error id; it
// may adjust its candidate; a null validator accepts everything):
//   1. the desired value; accepted, it is chosen;
//   2. else the last good value; accepted, it is chosen, and a rejected
//      desired value is recorded as the bad value with its error id;
//      rejected without a desired value, it is the bad value;
//   3. else a copy of the default, when one is given: the string default
//      is chosen as the validator left it, the long and double defaults as
//      given.
// Nothing chosen and no last good value: false, and the actual set is not
// touched. Otherwise the parameter of the name in the actual set (found or
// added; SICIncompatibleTypeException when the set holds the name as
// another kind) gets the chosen value (also the caller's `value`), the bad
// value, the error id (0: none) and the restart flag. True when something
// was chosen.
//
// GetPathParam resolves a string the same way, but each candidate is first
// expanded with the placeholder map (ReplacePlaceholders) and given this
// platform's separators (NormalizeFilePath); the validator and the caller
// see that text, while the actual set records the candidate as stored, with
// its placeholders. The text comes from the CMS: the validator must check
// it before the path is used.
//
//   int32_t threads = 0;
//   if (!SIConfigHelper::GetParam(u"MaxThreads", params, actualSet, CheckThreads,
//                                 true, 8, nullptr, threads)) ...
//
// Thread safety: no locks of their own; the union is used by one thread at
// a time, and the actual set locks itself.

#include <cstdint>

#include <dunlib/swcharstring.h>
#include <zeplibhelper/sicabparamset.h>
#include <zeplibhelper/siconfigedgetype.h>
#include <zeplibhelper/siconfigparamsetunion.h>
#include <zeplibhelper/siconfigplaceholders.h>

namespace Zeplibhelper400::SIConfigHelper {

using StringValidator = int32_t (*)(Dunlib400::SWCharString& candidate, void* context);
using LongValidator = int32_t (*)(int32_t& candidate, void* context);
using DoubleValidator = int32_t (*)(double& candidate, void* context);

bool GetParam(Dunlib400::SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual,
              StringValidator validator, bool requiresRestart, void* context, Dunlib400::SWCharString& value);
bool GetParam(Dunlib400::SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual,
              StringValidator validator, bool requiresRestart, const Dunlib400::SWCharString& defaultValue,
              void* context, Dunlib400::SWCharString& value);
bool GetParam(Dunlib400::SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual,
              LongValidator validator, bool requiresRestart, void* context, int32_t& value);
bool GetParam(Dunlib400::SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual,
              LongValidator validator, bool requiresRestart, const int32_t& defaultValue, void* context,
              int32_t& value);
bool GetParam(Dunlib400::SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual,
              DoubleValidator validator, bool requiresRestart, void* context, double& value);
bool GetParam(Dunlib400::SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual,
              DoubleValidator validator, bool requiresRestart, const double& defaultValue, void* context,
              double& value);

bool GetPathParam(Dunlib400::SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual,
                  const PlaceholderMap& placeholders, StringValidator validator, bool requiresRestart, void* context,
                  Dunlib400::SWCharString& value);
bool GetPathParam(Dunlib400::SWCharString name, const SIConfigParamSetUnion& params, SICABParamSet& actual,
                  const PlaceholderMap& placeholders, StringValidator validator, bool requiresRestart,
                  const Dunlib400::SWCharString& defaultValue, void* context, Dunlib400::SWCharString& value);

}  // namespace Zeplibhelper400::SIConfigHelper

#endif
