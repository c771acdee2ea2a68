#pragma once
// The bytes this process has allocated and not freed. Under AddressSanitizer its own count
// (freed memory waiting in its quarantine is not in it, as it would be in the resident size);
// otherwise the C library's.
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define VDL_HEAP_FROM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VDL_HEAP_FROM_ASAN 1
#endif
#endif

#ifdef VDL_HEAP_FROM_ASAN
// The sanitizer's runtime has it; GCC ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace vdl::remote::test {

inline std::size_t HeapInUse() {
#ifdef VDL_HEAP_FROM_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

}  // namespace vdl::remote::test
