/*
 * Instantiates `std::vector<PLong>` explicitly, so its member functions are compiled here.
 */
#include <zeplibhelper/plong.h>

template class std::vector<PLong>;
