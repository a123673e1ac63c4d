/*
 * Raises glibc's trim threshold through mallopt; without that macro the call does nothing.
 */
#include "common/HeapPolicy.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace morlix {

void keepFreedHeapForReuse()
{
#if defined(M_TRIM_THRESHOLD)
    constexpr int keptBytes = 16 * 1024 * 1024;
    mallopt(M_TRIM_THRESHOLD, keptBytes);
#endif
}

} // namespace morlix
