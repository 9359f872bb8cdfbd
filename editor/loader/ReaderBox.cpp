// The box the model loader reads a model in (see ReaderBox.h).

#include "ReaderBox.h"

#include <seccomp.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Landlock's third version (Linux 6.2), which Debian 12's kernel headers
// predate: without it, truncate(2) of a file is outside Landlock's control.
#ifndef LANDLOCK_ACCESS_FS_TRUNCATE
#define LANDLOCK_ACCESS_FS_TRUNCATE (1ULL << 14)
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

// What a forbidden call was for, in the editor's words.
const char* attempt(int call)
{
    switch (call)
    {
        case SYS_execve:
        case SYS_execveat: return "tried to start a program";
        case SYS_clone:
        case SYS_fork:
        case SYS_vfork: return "tried to start a process";
        case SYS_socket:
        case SYS_socketpair: return "tried to open a network or local connection";
        case SYS_ptrace: return "tried to trace a process";
        case SYS_process_vm_readv:
        case SYS_process_vm_writev: return "tried to reach another process's memory";
        case SYS_mount:
        case SYS_umount2: return "tried to mount a file system";
        case SYS_bpf: return "tried to load a kernel program (bpf)";
        case SYS_perf_event_open: return "tried to watch performance events";
        case SYS_keyctl: return "tried to use the kernel's key store";
        case SYS_personality: return "tried to change its personality";
        default: return "made a forbidden system call";
    }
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

std::string landlock()
{
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) return std::string("Landlock (the kernel has none: ") + std::strerror(errno) + ")";
    landlock_ruleset_attr ruleset = {};
    ruleset.handled_access_fs =
        LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_READ_FILE |
        LANDLOCK_ACCESS_FS_READ_DIR | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
        LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
        LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
        LANDLOCK_ACCESS_FS_MAKE_SYM;
    if (abi >= 2) ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) ruleset.handled_access_fs |= LANDLOCK_ACCESS_FS_TRUNCATE;
    const int rules = static_cast<int>(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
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
    return "";
}

std::string seccompFilter()
{
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) return "the seccomp filter (libseccomp could not start one)";
    int failed = 0;
    // Threads only: a clone without CLONE_THREAD is a new process.
    failed |= seccomp_rule_add(filter, SCMP_ACT_TRAP, SCMP_SYS(clone), 1, SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
    // clone3's flags are behind a pointer, out of the filter's sight: the C
    // library falls back to clone when told the call does not exist.
    failed |= seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0);
    for (int call : {SCMP_SYS(fork), SCMP_SYS(vfork), SCMP_SYS(execve), SCMP_SYS(execveat), SCMP_SYS(socket),
                     SCMP_SYS(socketpair), SCMP_SYS(ptrace), SCMP_SYS(process_vm_readv), SCMP_SYS(process_vm_writev),
                     SCMP_SYS(mount), SCMP_SYS(umount2), SCMP_SYS(bpf), SCMP_SYS(perf_event_open), SCMP_SYS(keyctl),
                     SCMP_SYS(personality)})
    {
        failed |= seccomp_rule_add(filter, SCMP_ACT_TRAP, call, 0);
    }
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
    const std::string files = landlock();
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
