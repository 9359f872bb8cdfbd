package dravon.kelm.libvorla.manipulator;

import java.io.File;
import java.util.List;

/**
 * Loads the JNI bridge once, for every class of the package.
 *
 * <p>The system property {@value #PATH_PROPERTY}, when set, names the bridge's
 * directory or the library file itself, which is then loaded with
 * {@link System#load}; it takes precedence over every other place. Without it,
 * the bridge is looked for on {@code java.library.path}, then in the folders
 * where Debian's packages put JNI libraries, which a JDK not built by Debian
 * does not search: {@code /usr/lib/<triplet>/jni} of the running machine (the
 * multiarch triplet from {@code os.arch}), then {@code /usr/lib/jni}. A
 * failure says which of these happened: not found (naming every place
 * looked in), found but not loadable (with the system's reason), not the
 * bridge, or native access denied.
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
            if (found != null) {
                // The very file found, by its absolute name: System.loadLibrary would search again, and
                // take an empty entry of the path (LD_LIBRARY_PATH=":/x" gives one) for the current
                // folder, where any file of that name would be loaded first.
                String absolute = found.getAbsolutePath();
                load(() -> System.load(absolute), absolute + " (found on java.library.path)");
            } else {
                List<String> debian = debianJniFolders(System.getProperty("os.arch", ""));
                for (String dir : debian) {
                    if (new File(dir, file).isFile()) {
                        found = new File(dir, file);
                        break;
                    }
                }
                if (found == null) {
                    throw failure("could not find " + file + " on java.library.path (" + searched + ") nor in "
                                  + String.join(", ", debian) + "; set -D" + PATH_PROPERTY
                                  + "=<the directory that holds it> or add that directory to java.library.path",
                                  null);
                }
                String absolute = found.getAbsolutePath();
                load(() -> System.load(absolute), absolute + " (where Debian puts JNI libraries)");
            }
        }
    }

    /**
     * The folders Debian's packages put JNI libraries in, for a machine of that
     * {@code os.arch}: its multiarch one, when the architecture is one Debian
     * has, then the common one.
     */
    static List<String> debianJniFolders(String osArch) {
        String triplet = switch (osArch) {
            case "amd64", "x86_64" -> "x86_64-linux-gnu";
            case "aarch64", "arm64" -> "aarch64-linux-gnu";
            case "x86", "i386", "i486", "i586", "i686" -> "i386-linux-gnu";
            case "arm" -> "arm-linux-gnueabihf";
            case "ppc64le" -> "powerpc64le-linux-gnu";
            case "ppc64" -> "powerpc64-linux-gnu";
            case "s390x" -> "s390x-linux-gnu";
            case "riscv64" -> "riscv64-linux-gnu";
            case "mips64el" -> "mips64el-linux-gnuabi64";
            case "loongarch64" -> "loongarch64-linux-gnu";
            default -> null;
        };
        return triplet == null ? List.of("/usr/lib/jni") : List.of("/usr/lib/" + triplet + "/jni", "/usr/lib/jni");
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
