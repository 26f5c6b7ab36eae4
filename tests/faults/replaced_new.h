// The plain forms of operator new and delete for a test program that watches
// or refuses allocations: every form goes through the two functions the
// program defines, so that no block is taken by one allocator and given back
// to another. The plugin's allocations resolve to these as well. Include in
// one source file of the program only.
#ifndef TESTS_REPLACED_NEW_H
#define TESTS_REPLACED_NEW_H

#include <cstddef>
#include <new>

// A block of n bytes (n > 0), or null when it cannot or must not be had.
void* AllocateBlock(std::size_t n) noexcept;
// Gives back a block of AllocateBlock; never null.
void FreeBlock(void* p) noexcept;

// Kept out of line, so that the compiler never pairs an inlined free with a new.
__attribute__((noinline)) void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return AllocateBlock(n != 0 ? n : 1);
}

__attribute__((noinline)) void operator delete(void* p) noexcept {
    if (p != nullptr) FreeBlock(p);
}

void* operator new(std::size_t n) {
    void* p = operator new(n, std::nothrow);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

#endif
