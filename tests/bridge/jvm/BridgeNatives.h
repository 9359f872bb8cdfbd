// The bridge's natives as a virtual machine finds them: the built library
// opened with dlopen, each native looked up by its JNI name and typed by the
// generated header's declaration. The bridge is a module, linked by no one.
#pragma once

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace vorlatesting {

template <typename Function>
Function bridgeNative(const char* name)
{
    static void* const library = [] {
        void* opened = dlopen(VORLA_BRIDGE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!opened)
        {
            std::fprintf(stderr, "cannot open the bridge: %s\n", dlerror());
            std::abort();
        }
        return opened;
    }();
    void* symbol = dlsym(library, name);
    if (!symbol)
    {
        std::fprintf(stderr, "the bridge exports no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(symbol);
}

}

// BRIDGE(Java_..._native_1createManipulator)(env, cls, type) calls the bridge's own native.
#define BRIDGE(native) (vorlatesting::bridgeNative<decltype(&native)>(#native))
