/*
 * Routes the global operator new and delete through three helpers around malloc and free. The
 * throwing forms call allocate, the nothrow forms allocateOrNull, which turns std::bad_alloc into
 * null, and the delete forms release. The sizes and alignments handed to delete are dropped, as
 * free needs neither.
 */
#include "ReplacedAllocation.h"

#include <cstdlib>
#include <new>

namespace {

void* allocate(std::size_t size, std::size_t alignment)
{
    // The hook sees the size as asked for, 0 included. It runs first, so when it throws there is
    // no block to leak.
    vorlatest::beforeAllocation(size);
    // malloc(0) may return null, which would pass for a failure below.
    if (size == 0) size = 1;
    void* p = nullptr;
    // Memory from posix_memalign also goes back through free, so release need not know which
    // branch supplied it.
    if (alignment <= alignof(std::max_align_t)) p = std::malloc(size);
    else if (posix_memalign(&p, alignment, size) != 0) p = nullptr;
    if (!p) throw std::bad_alloc();
    return p;
}

void* allocateOrNull(std::size_t size, std::size_t alignment) noexcept
{
    try
    {
        return allocate(size, alignment);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void release(void* p) noexcept
{
    if (!p) return;
    // Despite its name the hook runs before free, while the address still belongs to this block
    // and cannot have been handed out again.
    vorlatest::afterDeallocation(p);
    std::free(p);
}

constexpr std::size_t plain = alignof(std::max_align_t);

}

void* operator new(std::size_t size) { return allocate(size, plain); }
void* operator new[](std::size_t size) { return allocate(size, plain); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, plain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocateOrNull(size, plain); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, std::size_t(a)); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocateOrNull(size, std::size_t(a));
}

void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete(void* p, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { release(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { release(p); }
