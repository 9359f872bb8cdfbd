// The handle helpers on a 32-bit target (built with -m32): an address with the
// top bit set travels as a negative handle whose upper 32 bits are ones.

#include "Handles.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

// With 64-bit pointers an address near 2^31 would widen to a positive handle, so the sign checks
// below hold only for 4-byte pointers.
static_assert(sizeof(void*) == 4, "this test is built for a 32-bit target");

struct Object
{
    int value = 42;
};

// A real object at an address of 2^31 or more.
class HighAddress : public ::testing::Test
{
    protected:
        void SetUp() override
        {
            // Tries seven hints, 0xB0000000 down to 0x80000000 in steps of 0x08000000, and stops
            // at the first page kept.
            for (std::uintptr_t hint = 0xB0000000u; hint >= 0x80000000u && _page == MAP_FAILED; hint -= 0x08000000u)
            {
                void* p = mmap(reinterpret_cast<void*>(hint), 4096, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
                // A kernel that does not know MAP_FIXED_NOREPLACE takes the address as a mere hint
                // and may map elsewhere, so a page below 2^31 is given back.
                if (p != MAP_FAILED && reinterpret_cast<std::uintptr_t>(p) >= 0x80000000u) _page = p;
                else if (p != MAP_FAILED) munmap(p, 4096);
            }
            ASSERT_NE(_page, MAP_FAILED) << "no page could be mapped above 2^31";
            object = new (_page) Object;
        }
        void TearDown() override
        {
            // Also runs after the assertion in SetUp fails, when there is no page to unmap.
            if (_page != MAP_FAILED) munmap(_page, 4096);
        }

        Object* object = nullptr;

    private:
        void* _page = MAP_FAILED;
};

TEST_F(HighAddress, TravelsAsANegativeHandleWithItsUpperBitsSet)
{
    const jlong handle = jnivorla::toHandle(object);
    EXPECT_LT(handle, 0);
    // Sign extension: 0xB0000000, for example, becomes 0xFFFFFFFFB0000000.
    EXPECT_EQ(static_cast<std::uint64_t>(handle) >> 32, 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<std::uint64_t>(handle) & 0xFFFFFFFFu, reinterpret_cast<std::uintptr_t>(object));
    Object* back = jnivorla::fromHandle<Object>(handle);
    EXPECT_EQ(back, object);
    EXPECT_EQ(back->value, 42);
}

TEST_F(HighAddress, OnlyTheLow32BitsOfAnIncomingHandleCount)
{
    // Going through the unsigned type leaves the upper half zero, so this handle is positive, yet
    // it narrows to the same pointer.
    const jlong zeroExtended = static_cast<jlong>(reinterpret_cast<std::uintptr_t>(object));
    EXPECT_EQ(jnivorla::fromHandle<Object>(zeroExtended), object);
}

TEST(LowAddress, GivesAPositiveHandleAndNullGivesZero)
{
    // Only converted, never dereferenced, so nothing need be mapped there.
    const auto* low = reinterpret_cast<const Object*>(std::uintptr_t{0x00401000u});
    EXPECT_EQ(jnivorla::toHandle(low), 0x00401000);
    EXPECT_EQ(jnivorla::toHandle(static_cast<Object*>(nullptr)), 0);
    EXPECT_EQ(jnivorla::fromHandle<Object>(0), nullptr);
}

}
