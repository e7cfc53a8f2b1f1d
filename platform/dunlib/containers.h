#ifndef DUNLIB_CONTAINERS_H
#define DUNLIB_CONTAINERS_H

// The growable array, ordered map (ascending key order) and ordered set of
// the interfaces. They are the standard containers under the names the
// library's signatures use.

#include <map>
#include <set>
#include <vector>

namespace Dunlib400 {

template <class T>
using SIArray = std::vector<T>;

template <class K, class V, class Less = std::less<K>>
using SIMap = std::map<K, V, Less>;

template <class T, class Less = std::less<T>>
using SISet = std::set<T, Less>;

}  // namespace Dunlib400

#endif
