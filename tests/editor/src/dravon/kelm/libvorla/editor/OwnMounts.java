package dravon.kelm.libvorla.editor;

import static org.junit.jupiter.api.Assumptions.assumeTrue;

import dravon.kelm.libvorla.testprocess.Child;
import java.nio.file.Path;

/** Sessions in a user and mount namespace of their own: a full disk or a read-only folder without root. */
final class OwnMounts {
    private OwnMounts() {}

    /** Skips the test where such a namespace cannot be made here, or cannot mount over that folder. */
    static void assumeAvailable(Path folder) throws Exception {
        Process probe = new ProcessBuilder("unshare", "--map-root-user", "--mount", "sh", "-c",
                                           "mount -t tmpfs probe \"$0\"", folder.toString())
                            .redirectErrorStream(true).start();
        Child.Ended ended = Child.waitFor(probe, Child.LIMIT);
        assumeTrue(ended.exitCode() == 0, "a user and mount namespace of our own can mount here: " + ended.output());
    }
}
