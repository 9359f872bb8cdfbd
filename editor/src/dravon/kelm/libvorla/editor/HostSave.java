package dravon.kelm.libvorla.editor;

/** The save, natively: the edited scene written so that nothing else of the user's is touched. */
final class HostSave {
    static {
        System.loadLibrary("vorlaeditorhost");
    }

    private HostSave() {}

    /**
     * Writes the edited scene, each selection's nodes under a transform of its matrix, into the
     * folder (the current one if empty) under the name, both the file system's bytes: into a
     * staging folder beside the target, checked, then renamed over it with the old file's mode (or,
     * for a file with other hard links and {@code overwrite}, into that file in place). Refuses to
     * replace an opened model (device and inode pairs in {@code opened}) or any other file than the
     * target unless {@code overwrite}. A format whose writer writes by name is written by
     * {@code helper} (the model loader's write mode) in a process of its own. Null on success,
     * else why not, as UTF-8 bytes.
     */
    static native byte[] save(long[] selections, byte[] folder, byte[] name, boolean overwrite, long[] opened,
                              byte[] helper);

    /**
     * Makes a save under way, and every later one, stop before it puts anything in place (its
     * staging folder removed, the old files as they were) and say so; for the exit, on any thread.
     */
    static native void abandonSave();
}
