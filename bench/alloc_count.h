// Counts the heap blocks a thread asks for: malloc, calloc, realloc and
// aligned allocations (operator new comes through malloc), in the program and
// in every library it loads, the plugin too. Linked into a harness, it stands
// in for glibc's entry points and passes each call on.
#ifndef BENCH_ALLOC_COUNT_H
#define BENCH_ALLOC_COUNT_H

#include <cstddef>

namespace bench {

// The blocks the calling thread has asked for since it started.
size_t ThreadAllocations();

}  // namespace bench

#endif
