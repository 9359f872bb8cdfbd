// Every form of the global operator new and delete (plain, nothrow, array,
// sized, aligned) replaced by malloc and free around two hooks, for the tests
// that count allocations or make one fail. All forms are replaced together,
// so memory from any of them, whoever asks (the test, GoogleTest, a library),
// goes back to the same allocator: a sanitizer sees no mismatch.
//
// A test that links vorla_test_allocation defines both hooks.

#ifndef VORLA_TESTING_REPLACEDALLOCATION_H
#define VORLA_TESTING_REPLACEDALLOCATION_H

#include <cstddef>

namespace vorlatest {

// Runs before each allocation, of any form and size; throwing std::bad_alloc
// fails it (the nothrow forms then return null). It must not allocate.
void beforeAllocation(std::size_t size);

// Runs for each pointer given back that is not null.
void afterDeallocation(void* p) noexcept;

}

#endif
