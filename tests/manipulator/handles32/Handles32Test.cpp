// The handle helpers on a 32-bit target (built with -m32): an address with the
// top bit set travels as a negative handle whose upper 32 bits are ones.

#include "JniSupport.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <new>

namespace {

int failures = 0;

void check(bool ok, const char* what)
{
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++failures;
}

struct Object
{
    int value = 42;
};

}

int main()
{
    static_assert(sizeof(void*) == 4, "this test is built for a 32-bit target");

    // A real object at an address of 2^31 or more.
    void* high = MAP_FAILED;
    for (std::uintptr_t hint = 0xB0000000u; hint >= 0x80000000u && high == MAP_FAILED; hint -= 0x08000000u)
    {
        void* p = mmap(reinterpret_cast<void*>(hint), 4096, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (p != MAP_FAILED && reinterpret_cast<std::uintptr_t>(p) >= 0x80000000u) high = p;
        else if (p != MAP_FAILED) munmap(p, 4096);
    }
    check(high != MAP_FAILED, "mapped a page above 2^31");
    if (high == MAP_FAILED) return 1;
    auto* object = new (high) Object;

    const jlong handle = jnivorla::toHandle(object);
    std::printf("     address %p -> handle 0x%016llx\n", static_cast<void*>(object),
                static_cast<unsigned long long>(handle));
    check(handle < 0, "the handle is negative");
    check((static_cast<std::uint64_t>(handle) >> 32) == 0xFFFFFFFFu, "its upper 32 bits are all ones");
    check((static_cast<std::uint64_t>(handle) & 0xFFFFFFFFu) == reinterpret_cast<std::uintptr_t>(object),
          "its lower 32 bits are the address");
    Object* back = jnivorla::fromHandle<Object>(handle);
    check(back == object && back->value == 42, "it converts back to the same object");

    // Only the low 32 bits of an incoming handle count.
    const jlong zeroExtended = static_cast<jlong>(reinterpret_cast<std::uintptr_t>(object));
    check(jnivorla::fromHandle<Object>(zeroExtended) == object, "upper bits are ignored coming in");

    const auto* low = reinterpret_cast<const Object*>(std::uintptr_t{0x00401000u});
    check(jnivorla::toHandle(low) == 0x00401000, "a low address gives a positive handle");
    check(jnivorla::toHandle(static_cast<Object*>(nullptr)) == 0, "null gives 0");
    check(jnivorla::fromHandle<Object>(0) == nullptr, "0 gives null");

    std::printf("%d passed, %d failed\n", 9 - failures, failures);
    return failures == 0 ? 0 : 1;
}
