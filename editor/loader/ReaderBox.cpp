// The box the model loader reads a model in (see ReaderBox.h).

#include "ReaderBox.h"

#include <seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <string>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

// Landlock's rights and scopes of versions 3 to 6 (Linux 6.2 to 6.12),
// which Debian 12's kernel headers predate.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
#endif
#ifndef LANDLOCK_ACCESS_FS_IOCTL_DEV
#define LANDLOCK_ACCESS_FS_IOCTL_DEV (1ULL << 15)
#endif
#ifndef LANDLOCK_ACCESS_NET_BIND_TCP
#define LANDLOCK_ACCESS_NET_BIND_TCP (1ULL << 0)
#define LANDLOCK_ACCESS_NET_CONNECT_TCP (1ULL << 1)
#endif
#ifndef LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET
#define LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET (1ULL << 0)
#define LANDLOCK_SCOPE_SIGNAL (1ULL << 1)
#endif

namespace vorlaeditor {

namespace {

// Set before the box closes: the handlers only write what is ready.
int verdict = -1;
char memoryMessage[160], cpuMessage[160], outputMessage[160];

void stop(const char* reason)
{
    const char prefix[] = "stopped\nthe model's reader ";
    const char suffix[] = " and was stopped\n";
    if (write(verdict, prefix, sizeof prefix - 1) < 0 || write(verdict, reason, std::strlen(reason)) < 0 ||
        write(verdict, suffix, sizeof suffix - 1) < 0)
    {
        // Nothing more to say: the editor names the signal's end.
    }
    _exit(5);
}

// The calls the filter stops, each with what it was for in the editor's
// words; resolved to this machine's numbers before the filter is loaded, so
// that the handler only looks them up. A call this architecture does not have
// is left out.
struct Stopped
{
    const char* call;
    const char* reason;
};
constexpr Stopped kStopped[] = {
    {"execve", "tried to start a program"},
    {"execveat", "tried to start a program"},
    {"fork", "tried to start a process"},
    {"vfork", "tried to start a process"},
    {"clone", "tried to start a process"},
    {"socket", "tried to open a network or local connection"},
    {"socketpair", "tried to open a network or local connection"},
    {"socketcall", "tried to open a network or local connection"},
    {"ptrace", "tried to trace a process"},
    {"process_vm_readv", "tried to reach another process's memory"},
    {"process_vm_writev", "tried to reach another process's memory"},
    {"pidfd_getfd", "tried to reach another process's files"},
    {"kill", "tried to signal another process"},
    {"tgkill", "tried to signal another process"},
    {"tkill", "tried to signal another process"},
    {"rt_sigqueueinfo", "tried to signal another process"},
    {"rt_tgsigqueueinfo", "tried to signal another process"},
    {"pidfd_send_signal", "tried to signal another process"},
    {"io_uring_setup", "tried to use the kernel's io_uring"},
    {"io_uring_enter", "tried to use the kernel's io_uring"},
    {"io_uring_register", "tried to use the kernel's io_uring"},
    {"unshare", "tried to enter namespaces of its own"},
    {"setns", "tried to enter another namespace"},
    {"mount", "tried to mount a file system"},
    {"umount2", "tried to mount a file system"},
    {"bpf", "tried to load a kernel program (bpf)"},
    {"perf_event_open", "tried to watch performance events"},
    {"keyctl", "tried to use the kernel's key store"},
    {"add_key", "tried to use the kernel's key store"},
    {"request_key", "tried to use the kernel's key store"},
    {"personality", "tried to change its personality"},
};
int stoppedNumbers[sizeof kStopped / sizeof kStopped[0]];

const char* attempt(int call)
{
    for (std::size_t i = 0; i < sizeof kStopped / sizeof kStopped[0]; ++i)
    {
        if (stoppedNumbers[i] == call) return kStopped[i].reason;
    }
    return "made a forbidden system call";
}

void onForbiddenCall(int, siginfo_t* info, void*) { stop(attempt(info->si_syscall)); }
void onCpuLimit(int) { stop(cpuMessage); }
void onOutputLimit(int) { stop(outputMessage); }
void onNoMemory() { stop(memoryMessage); }

void handle(int signal, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigaction(signal, &action, nullptr);
}

// The ruleset as Landlock's version 6 lays it out; an older kernel is given
// the part of it that its version knows.
struct Ruleset
{
    __u64 handled_access_fs;
    __u64 handled_access_net;  // version 4
    __u64 scoped;              // version 6
};

// Every right and scope this kernel's Landlock has, with the whole file
// system readable and nothing else allowed; what it lacks, said in `missing`
// (the seccomp filter refuses those calls all the same).
std::string landlock(std::vector<std::string>& missing)
{
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) return std::string("Landlock (the kernel has none: ") + std::strerror(errno) + ")";
    Ruleset ruleset = {};
    ruleset.handled_access_fs =
        LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
        LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
        LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
        LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
        LANDLOCK_ACCESS_FS_MAKE_SYM;
    std::string lacking;
    auto lacks = [&](const char* what) { lacking += (lacking.empty() ? "" : ", ") + std::string(what); };
    if (abi >= 2) ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
    else lacks("links across folders");
    if (abi >= 3) ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_TRUNCATE;
    else lacks("truncation");
    if (abi >= 4) ruleset.handled_access_net = LANDLOCK_ACCESS_NET_BIND_TCP | LANDLOCK_ACCESS_NET_CONNECT_TCP;
    else lacks("TCP");
    if (abi >= 5) ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_IOCTL_DEV;
    else lacks("device ioctls");
    if (abi >= 6) ruleset.scoped = LANDLOCK_SCOPE_ABSTRACT_UNIX_SOCKET | LANDLOCK_SCOPE_SIGNAL;
    else lacks("abstract sockets and signals");
    const std::size_t size = abi >= 6 ? sizeof(Ruleset) : abi >= 4 ? offsetof(Ruleset, scoped)
                                                                    : offsetof(Ruleset, handled_access_net);
    const int rules = static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, size, 0));
    if (rules < 0) return std::string("Landlock (") + std::strerror(errno) + ")";
    // Everything may be read; nothing else is allowed anywhere.
    landlock_path_beneath_attr everything = {};
    everything.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
    everything.parent_fd = open("/", O_PATH | O_CLOEXEC);
    const bool added = everything.parent_fd >= 0 &&
                       syscall(SYS_landlock_add_rule, rules, LANDLOCK_RULE_PATH_BENEATH, &everything, 0) == 0;
    const int error = errno;
    if (everything.parent_fd >= 0) close(everything.parent_fd);
    const bool enforced = added && syscall(SYS_landlock_restrict_self, rules, 0) == 0;
    const int restrictError = errno;
    close(rules);
    if (!enforced) return std::string("Landlock (") + std::strerror(added ? restrictError : error) + ")";
    if (!lacking.empty())
    {
        missing.push_back("Landlock's control of " + lacking + " (this kernel's Landlock is version " +
                          std::to_string(abi) + "; the seccomp filter refuses those calls all the same)");
    }
    return "";
}

// What reading needs, allowed; everything else refused. A call that no
// reader needs but a C library may try is refused with ENOSYS, as a kernel
// without it would, so that the library falls back (clone3 to clone, say).
constexpr const char* kAllowed[] = {
    // memory
    "brk", "mmap", "mmap2", "munmap", "mremap", "mprotect", "madvise", "mincore", "membarrier",
    // the files already open, and files opened for reading
    "read", "readv", "pread64", "preadv", "preadv2", "write", "writev", "pwrite64", "pwritev", "pwritev2",
    "lseek", "_llseek", "close", "dup", "dup2", "dup3", "fadvise64", "fadvise64_64",
    // a pipe within itself (the sanitizers test whether memory is readable through one)
    "pipe", "pipe2",
    "fstat", "fstat64", "stat", "stat64", "lstat", "lstat64", "newfstatat", "fstatat64", "statx",
    "statfs", "statfs64", "fstatfs", "fstatfs64", "getdents", "getdents64", "getcwd", "chdir", "fchdir",
    "readlink", "readlinkat", "access", "faccessat", "faccessat2",
    // threads, time and signals to itself
    "futex", "futex_time64", "set_robust_list", "get_robust_list", "rseq", "set_tid_address",
    "sched_yield", "sched_getaffinity", "sched_getparam", "sched_getscheduler",
    "nanosleep", "clock_nanosleep", "clock_nanosleep_time64", "clock_gettime", "clock_gettime64",
    "clock_getres", "clock_getres_time64", "gettimeofday", "time",
    "rt_sigaction", "sigaction", "rt_sigprocmask", "sigprocmask", "rt_sigreturn", "sigreturn", "sigaltstack",
    "restart_syscall", "exit", "exit_group",
    // what it may know of itself and the machine
    "getpid", "gettid", "getppid", "getuid", "geteuid", "getgid", "getegid", "getuid32", "geteuid32",
    "getgid32", "getegid32", "getgroups", "getgroups32", "getresuid", "getresgid", "getresuid32", "getresgid32",
    "uname", "sysinfo", "getrandom", "getrlimit", "ugetrlimit", "getrusage", "times",
};

// The calls that would change a file: refused as Landlock refuses them, with
// EACCES, also where the kernel's Landlock is too old for some (truncate
// before version 3) or missing.
constexpr const char* kFileChanges[] = {
    "creat", "truncate", "truncate64", "ftruncate", "ftruncate64", "fallocate",
    "rename", "renameat", "renameat2", "unlink", "unlinkat", "rmdir", "mkdir", "mkdirat",
    "link", "linkat", "symlink", "symlinkat", "mknod", "mknodat",
    "chmod", "fchmod", "fchmodat", "fchmodat2", "chown", "fchown", "lchown", "fchownat",
    "chown32", "fchown32", "lchown32", "utime", "utimes", "futimesat", "utimensat", "utimensat_time64",
    "setxattr", "lsetxattr", "fsetxattr", "setxattrat", "removexattr", "lremovexattr", "fremovexattr",
    "removexattrat", "flock", "openat2",
};

std::string seccompFilter()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(ENOSYS));
    if (!filter) return "the seccomp filter (libseccomp could not start one)";
    int failed = 0;
    // A call this architecture does not have cannot be added, and needs no rule.
    auto add = [&](uint32_t action, const char* name, unsigned int count = 0, scmp_arg_cmp a = {}, scmp_arg_cmp b = {}) {
        const int call = seccomp_syscall_resolve_name(name);
        if (call == __NR_SCMP_ERROR) return;
        const int added = count == 0 ? seccomp_rule_add(filter, action, call, 0)
                        : count == 1 ? seccomp_rule_add(filter, action, call, 1, a)
                                     : seccomp_rule_add(filter, action, call, 2, a, b);
        if (added != 0 && added != -EDOM) failed = added;
    };
    for (const char* call : kAllowed) add(SCMP_ACT_ALLOW, call);
    for (const char* call : kFileChanges) add(SCMP_ACT_ERRNO(EACCES), call);
    // Opening for reading only: a file opened to write, create or truncate is refused.
    const scmp_datum_t writes = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
    add(SCMP_ACT_ALLOW, "openat", 1, SCMP_A2(SCMP_CMP_MASKED_EQ, writes, 0));
    add(SCMP_ACT_ALLOW, "open", 1, SCMP_A1(SCMP_CMP_MASKED_EQ, writes, 0));
    for (scmp_datum_t bit : {O_WRONLY, O_RDWR, O_CREAT, O_TRUNC, O_APPEND})
    {
        add(SCMP_ACT_ERRNO(EACCES), "openat", 1, SCMP_A2(SCMP_CMP_MASKED_EQ, bit, bit));
        add(SCMP_ACT_ERRNO(EACCES), "open", 1, SCMP_A1(SCMP_CMP_MASKED_EQ, bit, bit));
    }
    // Its descriptors' flags, and no locks, leases or owners.
    for (scmp_datum_t command : {F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_DUPFD, F_DUPFD_CLOEXEC})
    {
        add(SCMP_ACT_ALLOW, "fcntl", 1, SCMP_A1(SCMP_CMP_EQ, command));
        add(SCMP_ACT_ALLOW, "fcntl64", 1, SCMP_A1(SCMP_CMP_EQ, command));
    }
    // Whether a descriptor is a terminal (isatty), and nothing else a device does.
    add(SCMP_ACT_ALLOW, "ioctl", 1, SCMP_A1(SCMP_CMP_EQ, TCGETS));
    // Its own limits read, never set.
    add(SCMP_ACT_ALLOW, "prlimit64", 1, SCMP_A2(SCMP_CMP_EQ, 0));
    // Threads only: a clone without CLONE_THREAD is a new process. clone3's
    // flags are behind a pointer, out of the filter's sight: it is left to the
    // default, ENOSYS, and the C library falls back to clone.
    add(SCMP_ACT_ALLOW, "clone", 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    // Signals to itself (raise, abort), to none other.
    const scmp_datum_t self = static_cast<scmp_datum_t>(getpid());
    for (const char* call : {"kill", "tgkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo"})
    {
        add(SCMP_ACT_ALLOW, call, 1, SCMP_A0(SCMP_CMP_EQ, self));
        add(SCMP_ACT_TRAP, call, 1, SCMP_A0(SCMP_CMP_NE, self));
    }
    // The rest of what is stopped and named.
    for (std::size_t i = 0; i < sizeof kStopped / sizeof kStopped[0]; ++i)
    {
        const int call = seccomp_syscall_resolve_name(kStopped[i].call);
        stoppedNumbers[i] = call;
        const std::string name = kStopped[i].call;
        if (name == "clone" || name == "kill" || name == "tgkill" || name == "rt_sigqueueinfo" ||
            name == "rt_tgsigqueueinfo")
        {
            continue;  // with the rules above
        }
        add(SCMP_ACT_TRAP, kStopped[i].call);
    }
    add(SCMP_ACT_TRAP, "clone", 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
    const int loaded = failed == 0 ? seccomp_load(filter) : failed;
    seccomp_release(filter);
    return loaded == 0 ? "" : std::string("the seccomp filter (") + std::strerror(-loaded) + ")";
}

void limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit value = {soft, hard};
    setrlimit(resource, &value);
}

}

ReaderLimits readerLimits()
{
    const unsigned long long machine =
        static_cast<unsigned long long>(sysconf(_SC_PHYS_PAGES)) * static_cast<unsigned long long>(sysconf(_SC_PAGE_SIZE));
    const unsigned long long fourGiB = 4ull << 30;
    // Processor time: half the editor's bound on a read, so that a reader that
    // spins is named as such even on a busy machine.
    return {machine / 2 < fourGiB ? machine / 2 : fourGiB, 30, 4ull << 30, 1024};
}

std::vector<std::string> confineReader(int verdictFd, const ReaderLimits& limits)
{
    verdict = verdictFd;
    std::snprintf(memoryMessage, sizeof memoryMessage, "used more than %.1f GiB of memory",
                  double(limits.memoryBytes) / (1ull << 30));
    std::snprintf(cpuMessage, sizeof cpuMessage, "used more than %lu s of processor time", limits.cpuSeconds);
    std::snprintf(outputMessage, sizeof outputMessage, "wrote more than %.1f GiB", double(limits.outputBytes) / (1ull << 30));

    struct sigaction forbidden = {};
    forbidden.sa_sigaction = onForbiddenCall;
    forbidden.sa_flags = SA_SIGINFO;
    sigaction(SIGSYS, &forbidden, nullptr);
    handle(SIGXCPU, onCpuLimit);
    handle(SIGXFSZ, onOutputLimit);
    std::set_new_handler(onNoMemory);

    std::vector<std::string> missing;
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    {
        missing.push_back(std::string("no new privileges (") + std::strerror(errno) + "), so neither Landlock nor seccomp");
        return missing;
    }
    const std::string files = landlock(missing);
    if (!files.empty()) missing.push_back(files);
    // The sanitizers reserve terabytes of address space for themselves: a
    // build with them keeps the machine's own limit on memory.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    limit(RLIMIT_AS, limits.memoryBytes, limits.memoryBytes);
#endif
    limit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 5);
    limit(RLIMIT_FSIZE, limits.outputBytes, limits.outputBytes);
    limit(RLIMIT_NOFILE, limits.files, limits.files);
    const std::string calls = seccompFilter();
    if (!calls.empty()) missing.push_back(calls);
    return missing;
}

}
