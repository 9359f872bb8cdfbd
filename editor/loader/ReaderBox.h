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
 * no new privileges; Landlock makes the file system read-only to it (no file
 * or folder created, written, renamed, removed or executed anywhere); a
 * seccomp filter stops any new process or program, any socket, tracing,
 * other processes' memory, mounts, BPF, performance events, the key store and
 * personality changes; and the limits. What it tried when stopped, or which
 * limit it passed, is written as the loader's verdict ("stopped", then the
 * reason) to `verdictFd`, and the process ends. Returns each confinement
 * the kernel could not give, with why, for the editor to say.
 */
std::vector<std::string> confineReader(int verdictFd, const ReaderLimits& limits);

}

#endif
