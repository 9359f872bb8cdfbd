package dravon.kelm.libvorla.editor;

/** A model's file as the loader is given it, and the loader's handover read back, natively. */
final class HostModels {
    static {
        System.loadLibrary("vorlaeditorhost");
    }

    private HostModels() {}

    /** The device and inode of the file that a name leads to; null if none. */
    static native long[] identity(byte[] path);

    /** Makes a symbolic link at {@code link} to the file named {@code path} (made absolute); false if not. */
    static native boolean linkModel(byte[] path, byte[] link);

    /**
     * Reads the loader's handover (an .osgb) in this process, and nothing it names or holds as a
     * file; one reference. 0 if it cannot, with why in {@code why[0]} when there is room.
     */
    static native long readModel(String path, String[] why);

}
