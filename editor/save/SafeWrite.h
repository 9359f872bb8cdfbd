#ifndef VORLA_EDITOR_SAFEWRITE_H
#define VORLA_EDITOR_SAFEWRITE_H

// Writing a saved scene so that a failure is always known: our own checked
// writes, and, for a writer that writes by name and reports no failed
// stream, its output checked by what it wrote. Shared by the editor's save
// and the loader's write mode, which runs such writers in a process of their
// own.

#include <osg/Node>
#include <osgDB/Options>
#include <osgDB/ReaderWriter>

#include <cstddef>
#include <string>
#include <vector>

namespace vorlaeditor {

/**
 * Whether the editor writes a format itself, into memory: its writer writes
 * to a stream the same bytes as to a file of that name, and writes no other
 * file.
 */
bool isStreamFormat(const std::string& extension);

/** The suffix after the name's last dot, lower case ("" without one). */
std::string extensionOf(const std::string& name);

/** Why a write failed: "no space left on the disk that holds DIR" for a full disk or quota. */
std::string failure(const std::string& what, int error, const std::string& dir);

/** Writes all of those bytes into a new file, synced: "" or why not. */
std::string writeNewFile(const std::string& path, const char* data, std::size_t size, const std::string& dir);

/** Makes a file's bytes durable: "" or why not. */
std::string syncFile(const std::string& path, const std::string& name, const std::string& dir);

/** A folder's entries, sorted, without "." and "..". */
std::vector<std::string> entriesOf(const std::string& folder);

/** The options the editor writes a format with. */
osg::ref_ptr<osgDB::Options> optionsFor(const std::string& extension);

/**
 * Writes the scene with a writer that writes by name into the staging folder
 * under that name: its main file through memory and our own checked write,
 * any file of its own beside it synced, then the whole read back and checked
 * to draw what the scene draws. "" or why not; `dir` is the folder the save is
 * for, named in a message of a full disk.
 */
std::string writeByName(const osg::Node& scene, osgDB::ReaderWriter& writer, const std::string& staging,
                        const std::string& name, const std::string& dir);

}

#endif
