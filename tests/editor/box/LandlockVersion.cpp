// Runs a program as on a kernel whose Landlock is of an older version, as
// Debian 12's (version 2): preloaded, it answers the program's version query
// with VORLA_LANDLOCK_VERSION and passes every other call on.
//   LD_PRELOAD=liblandlock_version.so VORLA_LANDLOCK_VERSION=2 PROGRAM [ARGUMENT...]

#include <linux/landlock.h>

#include <cstdarg>
#include <cstdlib>

#include <dlfcn.h>
#include <sys/syscall.h>

extern "C" __attribute__((visibility("default"))) long syscall(long number, ...)
{
    va_list arguments;
    va_start(arguments, number);
    long a[6];
    for (long& argument : a) argument = va_arg(arguments, long);
    va_end(arguments);
    const char* version = std::getenv("VORLA_LANDLOCK_VERSION");
    if (number == SYS_landlock_create_ruleset && a[0] == 0 && a[1] == 0 && a[2] == LANDLOCK_CREATE_RULESET_VERSION &&
        version)
    {
        return std::atol(version);
    }
    using Syscall = long (*)(long, ...);
    static const auto real = reinterpret_cast<Syscall>(dlsym(RTLD_NEXT, "syscall"));
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}
