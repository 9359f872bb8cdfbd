package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;

import dravon.kelm.libvorla.testprocess.Child;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The binding loads the bridge its search found, whatever else lies where the user is. */
class LibrarySearchTest {
    /** The child: the bridge in use, then its word. */
    public static final class UsesTheBridge {
        public static void main(String[] args) {
            System.out.println(new Manipulator("TrackballDragger").getDraggerType());
        }
    }

    /**
     * An empty entry in java.library.path (LD_LIBRARY_PATH=":/x" gives one) stands for the
     * current folder to System.loadLibrary: a library planted there under the bridge's name is
     * not loaded, the bridge found on the path is.
     */
    @Test
    void aLibraryPlantedInTheCurrentFolderIsNotLoaded(@TempDir Path here) throws Exception {
        String name = System.mapLibraryName(NativeLibrary.NAME);
        Files.copy(Path.of(System.getProperty("vorla.test.planted"), name), here.resolve(name));
        ChildJvm.Result result = ChildJvm.runIn(here, Child.LIMIT, UsesTheBridge.class,
            List.of("-Djava.library.path=:" + System.getProperty("java.library.path")));
        assertEquals(0, result.exitCode(), result.output());
        assertFalse(result.output().contains("the planted library was loaded"), result.output());
        assertEquals("TrackballDragger", result.output().strip(), result.output());
    }
}
