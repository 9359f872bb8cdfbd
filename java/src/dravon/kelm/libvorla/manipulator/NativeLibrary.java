package dravon.kelm.libvorla.manipulator;

/** Loads the JNI bridge once, for every class of the package. */
final class NativeLibrary {
    static {
        System.loadLibrary("jnivorlamanipulator");
    }

    private NativeLibrary() {}

    static void load() {
        // Loading happens in the static initialiser above, once.
    }
}
