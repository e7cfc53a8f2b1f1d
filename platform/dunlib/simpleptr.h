#ifndef DUNLIB_SIMPLEPTR_H
#define DUNLIB_SIMPLEPTR_H

// SISimplePtr<T>: the single owner of a heap object, deleted with its owner.
// It moves and never copies; get() looks, reset() replaces, release() gives
// the object up.
//
//   SISimplePtr<MRWLock> lock(new MRWLock);

#include <memory>

namespace Dunlib400 {

template <class T>
using SISimplePtr = std::unique_ptr<T>;

}  // namespace Dunlib400

#endif
