// Preloaded into a Java virtual machine by a test: malloc fails, as it does
// when memory runs out, for any request above VORLA_FAIL_MALLOC_ABOVE bytes,
// so that only the test's huge string cannot be copied. Smaller requests go
// to glibc's own allocator.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" void* __libc_malloc(std::size_t size);

namespace {

std::size_t limit = SIZE_MAX;

// getenv allocates nothing, so it is safe before the first malloc.
__attribute__((constructor)) void readLimit()
{
    if (const char* text = std::getenv("VORLA_FAIL_MALLOC_ABOVE")) limit = std::strtoull(text, nullptr, 10);
}

}

extern "C" __attribute__((visibility("default"))) void* malloc(std::size_t size)
{
    if (size > limit)
    {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_malloc(size);
}
