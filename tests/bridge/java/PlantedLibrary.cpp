// A library planted under the bridge's name in a folder the user happens to
// be in: it says so when loaded, which the binding must never do.

#include <cstdio>

__attribute__((constructor)) static void planted()
{
    std::puts("the planted library was loaded");
    std::fflush(stdout);
}
