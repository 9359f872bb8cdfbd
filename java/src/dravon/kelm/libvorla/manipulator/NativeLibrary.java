package dravon.kelm.libvorla.manipulator;

import java.io.File;

/**
 * Loads the JNI bridge once, for every class of the package.
 *
 * <p>The system property {@value #PATH_PROPERTY}, when set, names the bridge's
 * directory or the library file itself, which is then loaded with
 * {@link System#load}; it takes precedence over the search path. Without it,
 * {@link System#loadLibrary} searches {@code java.library.path}.
 */
final class NativeLibrary {
    static final String PATH_PROPERTY = "dravon.kelm.libvorla.library.path";
    static final String NAME = "jnivorlamanipulator";

    static {
        String path = System.getProperty(PATH_PROPERTY);
        if (path != null && !path.isEmpty()) {
            File file = new File(path);
            if (file.isDirectory()) file = new File(file, System.mapLibraryName(NAME));
            try {
                System.load(file.getAbsolutePath());
            } catch (UnsatisfiedLinkError e) {
                throw failure("could not load " + file.getAbsolutePath() + " (named by -D" + PATH_PROPERTY + "="
                              + path + "): " + e.getMessage(), e);
            }
        } else {
            try {
                System.loadLibrary(NAME);
            } catch (UnsatisfiedLinkError e) {
                throw failure("could not find " + System.mapLibraryName(NAME) + " on java.library.path ("
                              + System.getProperty("java.library.path") + "); set -D" + PATH_PROPERTY
                              + "=<the directory that holds it> or add that directory to java.library.path", e);
            }
        }
    }

    private NativeLibrary() {}

    private static UnsatisfiedLinkError failure(String message, UnsatisfiedLinkError cause) {
        UnsatisfiedLinkError error = new UnsatisfiedLinkError(message);
        error.initCause(cause);
        return error;
    }

    static void load() {
        // Loading happens in the static initialiser above, once.
    }
}
