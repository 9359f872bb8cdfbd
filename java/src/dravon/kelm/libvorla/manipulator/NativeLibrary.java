package dravon.kelm.libvorla.manipulator;

import java.io.File;

/**
 * Loads the JNI bridge once, for every class of the package.
 *
 * <p>The system property {@value #PATH_PROPERTY}, when set, names the bridge's
 * directory or the library file itself, which is then loaded with
 * {@link System#load}; it takes precedence over the search path. Without it,
 * {@link System#loadLibrary} searches {@code java.library.path}. A failure
 * says which of these happened: not found, found but not loadable (with the
 * system's reason), not the bridge, or native access denied.
 */
final class NativeLibrary {
    static final String PATH_PROPERTY = "dravon.kelm.libvorla.library.path";
    static final String NAME = "jnivorlamanipulator";

    static {
        String path = System.getProperty(PATH_PROPERTY);
        String file = System.mapLibraryName(NAME);
        if (path != null && !path.isEmpty()) {
            File given = new File(path);
            File named = given.isDirectory() ? new File(given, file) : given;
            String where = named.getAbsolutePath() + " (named by -D" + PATH_PROPERTY + "=" + path + ")";
            if (!named.isFile()) throw failure("could not find " + where, null);
            load(() -> System.load(named.getAbsolutePath()), where);
            checkIsTheBridge(where);
        } else {
            String searched = System.getProperty("java.library.path", "");
            File found = null;
            for (String dir : searched.split(File.pathSeparator)) {
                if (!dir.isEmpty() && new File(dir, file).isFile()) {
                    found = new File(dir, file);
                    break;
                }
            }
            if (found == null) {
                throw failure("could not find " + file + " on java.library.path (" + searched + "); set -D"
                              + PATH_PROPERTY + "=<the directory that holds it> or add that directory to"
                              + " java.library.path", null);
            }
            load(() -> System.loadLibrary(NAME), found.getAbsolutePath() + " (found on java.library.path)");
        }
    }

    private NativeLibrary() {}

    /** Loads, turning every way a found library can fail into one message. */
    private static void load(Runnable loader, String where) {
        try {
            loader.run();
        } catch (UnsatisfiedLinkError e) {
            throw failure("found " + where + " but could not load it: " + e.getMessage(), e);
        } catch (IllegalCallerException e) {
            throw failure("found " + where + " but native access is denied (" + e.getMessage()
                          + "); run java with --enable-native-access=ALL-UNNAMED, or with"
                          + " --enable-native-access=dravon.kelm.libvorla.manipulator on the module path", e);
        }
    }

    /** A library named by the property that binds none of our natives is the wrong one. */
    private static void checkIsTheBridge(String where) {
        try {
            Manipulator.native_getNumChildren(0);  // a zero handle: no native call is made past the check
        } catch (UnsatisfiedLinkError e) {
            throw failure("loaded " + where + ", but it is not the bridge: it has no " + e.getMessage(), e);
        }
    }

    private static UnsatisfiedLinkError failure(String message, Throwable cause) {
        UnsatisfiedLinkError error = new UnsatisfiedLinkError(message);
        if (cause != null) error.initCause(cause);
        return error;
    }

    static void load() {
        // Loading happens in the static initialiser above, once.
    }
}
