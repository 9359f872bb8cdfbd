package dravon.kelm.libvorla.bench;

/**
 * The least a JNI call costs, the library calls alone timed in C++, and the
 * reference bookkeeping the harness keeps outside its timed regions.
 */
final class Floor {
    static {
        System.loadLibrary("vorlabench");
    }

    private Floor() {}

    static native void none();
    static native void handle(long handle);
    static native void handleAndString(long handle, String text);

    /** The library call of an operation alone, iterations times, in nanoseconds (-1: unknown operation). */
    static native long libraryCall(String operation, long target, long node, long other, String text, int iterations);

    static native int referenceCount(long object);
    static native int handlerReferenceCount(long handler);
    static native void unref(long object, int times);
    static native void unrefHandler(long handler);
    static native long newGroup();
}
