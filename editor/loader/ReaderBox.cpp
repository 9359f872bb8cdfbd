// The box the model loader reads a model in (see ReaderBox.h).

#include "ReaderBox.h"

#include <seccomp.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstddef>
#include <initializer_list>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/landlock.h>
#include <linux/seccomp.h>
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

// The filter as a BPF program written out, as OpenSSH's sandbox writes its
// own: libseccomp only names the calls for this architecture. The calls' rules
// hang off a binary tree of their numbers, so that a call passes a few tests,
// not the whole list: the kernel runs the filter over every call number once
// when it is loaded (to cache the calls it always allows), and a list of this
// length cost 0.6 ms of every load there. Each rule tests the call's number
// and, for the few calls that depend on their arguments, one argument's lower
// 32 bits (flags, commands and process ids are 32-bit values to the kernel).
class Filter
{
    public:
        // The call, if this architecture has it, always gets that action.
        void always(const char* name, uint32_t action)
        {
            const int call = number(name);
            if (call >= 0) add(call, {ret(action)});
        }

        // The call gets `action` when the argument has any of the bits, else `otherwise`.
        void byBits(const char* name, unsigned int argument, uint32_t bits, uint32_t action, uint32_t otherwise)
        {
            const int call = number(name);
            if (call < 0) return;
            add(call, {loadArgument(argument), BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bits, 1, 0), ret(otherwise), ret(action)});
        }

        // The call is allowed when the argument is one of the values, else gets `otherwise`.
        void byValue(const char* name, unsigned int argument, std::initializer_list<uint32_t> values, uint32_t otherwise)
        {
            const int call = number(name);
            if (call < 0) return;
            std::vector<sock_filter> rule = {loadArgument(argument)};
            // Each equal value jumps over the values after it and the refusal, to the allowing return.
            auto after = static_cast<unsigned char>(values.size());
            for (uint32_t value : values) rule.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, after--, 0));
            rule.push_back(ret(otherwise));
            rule.push_back(ret(SECCOMP_RET_ALLOW));
            add(call, rule);
        }

        // The whole 64-bit argument is zero (a null pointer): allowed; else `otherwise`.
        void ifNull(const char* name, unsigned int argument, uint32_t otherwise)
        {
            const int call = number(name);
            if (call < 0) return;
            add(call, {loadArgument(argument), BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 3), loadArgument(argument, true),
                       BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 0, 1), ret(SECCOMP_RET_ALLOW), ret(otherwise)});
        }

        // Loads it for good, `last` for every call without a rule; the calls of another
        // architecture (or ABI) kill the process.
        std::string load(uint32_t last)
        {
            std::vector<sock_filter> whole = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, seccomp_arch_native(), 1, 0),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#if defined(__x86_64__)
                // x32's calls, numbered from bit 30, are no calls of this program's.
                BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
#endif
            };
            std::sort(_rules.begin(), _rules.end(), [](const Rule& a, const Rule& b) { return a.call < b.call; });
            mergeRuns();
            const std::vector<sock_filter> rules = tree(0, _rules.size(), last);
            whole.insert(whole.end(), rules.begin(), rules.end());
            if (whole.size() > BPF_MAXINSNS) return "the seccomp filter (too long for the kernel)";
            sock_fprog program = {static_cast<unsigned short>(whole.size()), whole.data()};
            if (syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
            {
                return std::string("the seccomp filter (") + std::strerror(errno) + ")";
            }
            return "";
        }

        // This architecture's number of the call, or -1 where it has none.
        static int number(const char* name)
        {
            const int call = seccomp_syscall_resolve_name(name);
            return call >= 0 ? call : -1;
        }

    private:
        struct Rule
        {
            int call;
            std::vector<sock_filter> body;  // run with the call's number tested, each path ending in a return
            int last = -1;                  // of a run of consecutive calls with one action: its last call
        };

        // Consecutive calls that get one action and nothing else become one run, tested as a
        // range: a shorter filter to load.
        void mergeRuns()
        {
            std::vector<Rule> merged;
            for (Rule& rule : _rules)
            {
                rule.last = rule.call;
                if (!merged.empty() && isPlain(rule) && isPlain(merged.back()) && merged.back().last + 1 == rule.call &&
                    merged.back().body[0].k == rule.body[0].k)
                {
                    merged.back().last = rule.call;
                    continue;
                }
                merged.push_back(std::move(rule));
            }
            _rules = std::move(merged);
        }

        static bool isPlain(const Rule& rule) { return rule.body.size() == 1 && rule.body[0].code == (BPF_RET | BPF_K); }

        // A call's first rule is its rule: one added later for it is not.
        void add(int call, std::vector<sock_filter> body)
        {
            for (const Rule& rule : _rules)
            {
                if (rule.call == call) return;
            }
            _rules.push_back({call, std::move(body)});
        }

        // The rules of calls [first, last) in number order: a few in a row, each skipped
        // when its number is not the call's, else split at the middle number.
        std::vector<sock_filter> tree(std::size_t first, std::size_t last, uint32_t otherwise) const
        {
            std::vector<sock_filter> code;
            if (last - first <= 4)
            {
                for (std::size_t i = first; i < last; ++i)
                {
                    const Rule& rule = _rules[i];
                    if (rule.last > rule.call)
                    {
                        // A run: its action when the call lies in [call, last], else on to the next.
                        code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, static_cast<uint32_t>(rule.call), 0, 2));
                        code.push_back(BPF_JUMP(BPF_JMP | BPF_JGT | BPF_K, static_cast<uint32_t>(rule.last), 1, 0));
                        code.push_back(rule.body[0]);
                        continue;
                    }
                    code.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(rule.call), 0,
                                            static_cast<unsigned char>(rule.body.size())));
                    code.insert(code.end(), rule.body.begin(), rule.body.end());
                }
                code.push_back(ret(otherwise));
                return code;
            }
            const std::size_t middle = first + (last - first) / 2;
            const std::vector<sock_filter> below = tree(first, middle, otherwise), above = tree(middle, last, otherwise);
            code.push_back(BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, static_cast<uint32_t>(_rules[middle].call), 0, 1));
            code.push_back(BPF_STMT(BPF_JMP | BPF_JA, static_cast<uint32_t>(below.size())));
            code.insert(code.end(), below.begin(), below.end());
            code.insert(code.end(), above.begin(), above.end());
            return code;
        }

        static sock_filter ret(uint32_t action) { return BPF_STMT(BPF_RET | BPF_K, action); }

        // An argument's lower 32 bits into the accumulator (its upper ones with `upper`); every
        // rule that loads one ends in returns, so the call's number need not be loaded again.
        static sock_filter loadArgument(unsigned int argument, bool upper = false)
        {
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
            const unsigned int lower = 0;
#else
            const unsigned int lower = 4;
#endif
            const unsigned int offset = offsetof(seccomp_data, args) + 8 * argument + (upper ? 4 - lower : lower);
            return BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offset);
        }

        std::vector<Rule> _rules;
};

constexpr uint32_t refused(int error) { return SECCOMP_RET_ERRNO | (static_cast<uint32_t>(error) & SECCOMP_RET_DATA); }

// The argument clone's flags are in: the second on s390x, the first elsewhere.
#if defined(__s390__)
constexpr unsigned int kCloneFlags = 1;
#else
constexpr unsigned int kCloneFlags = 0;
#endif

std::string seccompFilter()
{
    Filter filter;
    for (const char* call : kAllowed) filter.always(call, SECCOMP_RET_ALLOW);
    for (const char* call : kFileChanges) filter.always(call, refused(EACCES));
    // Opening for reading only: a file opened to write, create or truncate is refused.
    const uint32_t writes = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
    filter.byBits("openat", 2, writes, refused(EACCES), SECCOMP_RET_ALLOW);
    filter.byBits("open", 1, writes, refused(EACCES), SECCOMP_RET_ALLOW);
    // Its descriptors' flags, and no locks, leases or owners.
    for (const char* call : {"fcntl", "fcntl64"})
    {
        filter.byValue(call, 1, {F_GETFD, F_SETFD, F_GETFL, F_SETFL, F_DUPFD, F_DUPFD_CLOEXEC}, refused(ENOSYS));
    }
    // Whether a descriptor is a terminal (isatty), and nothing else a device does.
    filter.byValue("ioctl", 1, {TCGETS}, refused(ENOSYS));
    // Its own limits read, never set.
    filter.ifNull("prlimit64", 2, refused(ENOSYS));
    // Threads only: a clone without CLONE_THREAD is a new process. clone3's
    // flags are behind a pointer, out of the filter's sight: it is left to the
    // default, ENOSYS, and the C library falls back to clone.
    filter.byBits("clone", kCloneFlags, CLONE_THREAD, SECCOMP_RET_ALLOW, SECCOMP_RET_TRAP);
    // Signals to itself (raise, abort), to none other.
    const auto self = static_cast<uint32_t>(getpid());
    for (const char* call : {"kill", "tgkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo"})
    {
        filter.byValue(call, 0, {self}, SECCOMP_RET_TRAP);
    }
    // The rest of what is stopped and named.
    for (std::size_t i = 0; i < sizeof kStopped / sizeof kStopped[0]; ++i)
    {
        stoppedNumbers[i] = Filter::number(kStopped[i].call);
        filter.always(kStopped[i].call, SECCOMP_RET_TRAP);  // the calls with a rule above keep it
    }
    return filter.load(refused(ENOSYS));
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
