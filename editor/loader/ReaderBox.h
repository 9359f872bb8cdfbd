#ifndef VORLA_EDITOR_READERBOX_H
#define VORLA_EDITOR_READERBOX_H

// The box the model loader reads a model in: whatever a hostile file makes
// OpenSceneGraph's readers do, they can only read, use bounded memory, time
// and output, and hand the model over through what the loader opened before.

#include <string>
#include <vector>

namespace vorlaeditor {

/** How much a reader may use before the loader stops it. */
struct ReaderLimits
{
    unsigned long long memoryBytes;  // address space: 4 GiB, or half of the machine's memory if less
    unsigned long cpuSeconds;
    unsigned long long outputBytes;
    unsigned long files;
};

ReaderLimits readerLimits();

/**
 * Confines this process for good, after it has opened what it writes:
 * no new privileges; Landlock, with every right and scope of the kernel's
 * version, makes the file system read-only to it (no file or folder created,
 * written, truncated, renamed, removed or executed anywhere); a seccomp filter
 * allows what reading needs and refuses the rest: files opened to write or
 * changed in any way are refused as Landlock refuses them, calls no reader
 * needs do not exist (ENOSYS), and any new process or program, socket,
 * io_uring, signal to another process, namespace, tracing, other processes'
 * memory, mount, BPF, performance events, the key store and personality
 * changes stop it; and the limits. What it tried when stopped, or which limit
 * it passed, is written as the loader's verdict ("stopped", then the reason)
 * to `verdictFd`, and the process ends. Returns each confinement the kernel
 * could not give, with why, for the editor to say.
 */
std::vector<std::string> confineReader(int verdictFd, const ReaderLimits& limits);

}

#endif
