/*
 * Each entry point adds one to the calling thread's counter, then hands the request to glibc's own
 * allocator, so the blocks stay glibc's and its free, not replaced here, releases them.
 */
#include "alloc_count.h"

#include <cstdlib>

extern "C" {
// These names bypass the replacements below, which would call themselves without end if they used
// malloc.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {

// A harness's own counter, one per thread; the plugin never sees it.
thread_local size_t t_uiAllocations = 0;

}  // namespace

namespace bench {

size_t ThreadAllocations() { return t_uiAllocations; }

}  // namespace bench

extern "C" {

void* malloc(size_t size) {
    ++t_uiAllocations;
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size) {
    ++t_uiAllocations;
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size) {
    // One per call, even when glibc resizes the block in place.
    ++t_uiAllocations;
    return __libc_realloc(p, size);
}

void* memalign(size_t alignment, size_t size) {
    ++t_uiAllocations;
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    ++t_uiAllocations;
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    ++t_uiAllocations;
    void* p = __libc_memalign(alignment, size);
    // Failure is reported by the return value, and *out keeps its old value.
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}

}  // extern "C"
