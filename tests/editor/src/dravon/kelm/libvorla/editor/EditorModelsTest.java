package dravon.kelm.libvorla.editor;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import dravon.kelm.libvorla.scenesupport.SceneNodes;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The editor on models nobody here made (Debian's assimp-testmodels): each
 * opens, its first part is dragged, the session saves, and the saved file,
 * read back by OpenSceneGraph alone, has the model's geometry, nothing of the
 * editor, and the move. Bad input is named with its reason.
 */
class EditorModelsTest {
    static final File MODELS = new File("/usr/share/assimp/models");

    @BeforeAll
    static void headless() {
        System.setProperty("java.awt.headless", "true");
    }

    static List<String> realModels() {
        return List.of("OBJ/box.obj", "OBJ/WusonOBJ.obj", "3DS/fels.3ds", "PLY/cube_binary.ply", "PLY/Wuson.ply",
                       "STL/Spider_binary.stl", "AC/Wuson.ac", "Collada/duck.dae", "X/test.x", "LWO/LWO2/hierarchy.lwo");
    }

    @ParameterizedTest
    @MethodSource("realModels")
    void opensDragsAndSavesARealModel(String relative, @TempDir Path dir) throws IOException {
        File file = new File(MODELS, relative);
        assumeTrue(file.isFile(), "assimp-testmodels holds " + relative);
        List<String> problems = new ArrayList<>();
        Editor.Model model = Editor.load(file, problems);
        assertNotNull(model, String.join("; ", problems));
        int[] original = EditorHost.census(model.root());
        assertTrue(original[2] > 0, "the model has vertices");

        Editor e = new Editor(800, 600, 1, List.of(model));
        File saved = dir.resolve("saved.osgt").toFile();
        try {
            int part = e.firstPartWithGeometry();
            long selection = e.manipulators.get(part).getSelection();
            double[] before = SceneNodes.getMatrix(selection);
            e.runModelScript(dir.resolve("steps").toFile(), step -> { });
            double[] after = SceneNodes.getMatrix(selection);
            SceneNodes.unref(selection);
            assertFalse(Arrays.equals(before, after), "the drag moved the first part");
            assertNull(e.save(saved));
        } finally {
            e.close();
        }

        long back = EditorHost.readModel(saved.getPath());
        assertTrue(back != 0, "OpenSceneGraph reads the saved file back");
        try {
            expectTheModelsGeometryAlone(original, back);
            // Each part under a transform of its move: the first moved, the rest where they were.
            assertEquals(model.parts().length, SceneNodes.getNumChildren(back));
            long first = SceneNodes.getChild(back, 0);
            assertEquals("MatrixTransform", SceneNodes.className(first));
            double[] identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            assertFalse(Arrays.equals(identity, SceneNodes.getMatrix(first)), "the saved first part carries its move");
            for (int i = 1; i < model.parts().length; ++i) {
                assertArrayEquals(identity, SceneNodes.getMatrix(SceneNodes.getChild(back, i)), 1e-12);
            }
        } finally {
            SceneNodes.unref(back);
        }
    }

    /** A saved scene holds the model's geometry, and nothing of the editor's. */
    static void expectTheModelsGeometryAlone(int[] original, long saved) {
        int[] census = EditorHost.census(saved);
        assertEquals(original[0], census[0], "geometries");
        assertEquals(original[1], census[1], "drawables");
        assertEquals(original[2], census[2], "vertices");
        assertEquals(0, census[3], "no dragger, manipulator or manager");
        assertEquals(original[4], census[4], "no camera the model did not have");
    }

    static List<Arguments> badInput() throws IOException {
        Path dir = Files.createTempDirectory("vorla-editor-bad");
        dir.toFile().deleteOnExit();
        Path empty = Files.createFile(dir.resolve("empty.obj"));
        Path garbage = Files.write(dir.resolve("garbage.3ds"), "not a model at all".getBytes());
        byte[] ply = Files.readAllBytes(new File(MODELS, "PLY/Wuson.ply").toPath());
        Path half = Files.write(dir.resolve("half.ply"), Arrays.copyOf(ply, ply.length / 2));
        Path unknown = Files.write(dir.resolve("model.nosuchformat"), "x".getBytes());
        for (Path p : List.of(empty, garbage, half, unknown)) p.toFile().deleteOnExit();
        return List.of(
            Arguments.of(dir.resolve("missing.obj").toString(), "no such file"),
            Arguments.of(dir.toString(), "is a directory"),
            Arguments.of(empty.toString(), "is empty"),
            Arguments.of(garbage.toString(), ""),
            Arguments.of(half.toString(), ""),
            Arguments.of(unknown.toString(), ""));
    }

    @ParameterizedTest
    @MethodSource("badInput")
    void badInputIsNamedWithItsReasonAndTheOtherModelsStillOpen(String path, String reason) {
        assumeTrue(new File(MODELS, "OBJ/box.obj").isFile());
        List<String> problems = new ArrayList<>();
        assertNull(Editor.load(new File(path), problems));
        assertNotNull(Editor.load(new File(MODELS, "OBJ/box.obj"), problems), "a good model opens beside it");
        assertEquals(1, problems.size(), String.join("; ", problems));
        assertTrue(problems.get(0).startsWith(path + ": "), problems.get(0));
        assertTrue(problems.get(0).contains(reason), problems.get(0));
    }

    @ParameterizedTest
    @ValueSource(strings = {"missing-folder/saved.osgt", "saved.nosuchformat"})
    void aSaveThatCannotBeMadeSaysWhyAndWritesNothing(String target, @TempDir Path dir) {
        List<String> problems = new ArrayList<>();
        Editor.Model model = Editor.load(new File(MODELS, "OBJ/box.obj"), problems);
        assumeTrue(model != null);
        Editor e = new Editor(800, 600, 1, List.of(model));
        try {
            String why = e.save(dir.resolve(target).toFile());
            assertNotNull(why);
            assertTrue(why.contains(target.contains("/") ? "does not exist" : "no OpenSceneGraph plugin writes"), why);
            assertEquals(0, dir.toFile().list().length, "nothing written");
        } finally {
            e.close();
        }
    }

    /**
     * A save whose writing fails partway (the editor run with a file-size limit below the
     * saved scene's size, as a full disk would stop it): the old file is whole, no temporary
     * file is left, and the scripted session says why and exits 1.
     */
    @Test
    void aSaveCutShortLeavesTheOldFileWholeAndExitsWithAReason(@TempDir Path dir) throws Exception {
        File model = new File(MODELS, "PLY/Wuson.ply");
        assumeTrue(model.isFile());
        Path old = Files.write(dir.resolve("scene.osgt"), "the old save".getBytes());
        String java = ProcessHandle.current().info().command().orElseThrow();
        List<String> editor = List.of(java, "--enable-native-access=ALL-UNNAMED", "-cp", System.getProperty("vorla.editor.classpath"),
            "-Djava.library.path=" + System.getProperty("java.library.path"),
            "-Dvorla.editor.loader=" + System.getProperty("vorla.editor.loader"),
            "dravon.kelm.libvorla.editor.Editor", "--script", dir.resolve("steps").toString(),
            "--save", old.toString(), model.getPath());
        // 600 KiB: room for the session's pictures, not for the 1.3 MB scene.
        List<String> limited = new ArrayList<>(List.of("bash", "-c", "ulimit -f 600; exec \"$@\"", "editor"));
        limited.addAll(editor);
        Process p = new ProcessBuilder(limited).redirectErrorStream(true).start();
        String said = new String(p.getInputStream().readAllBytes());
        assertEquals(1, p.waitFor(), said);
        assertTrue(said.contains("not saved: " + old), said);
        assertEquals("the old save", Files.readString(old));
        assertEquals(List.of("scene.osgt", "steps"), Arrays.stream(dir.toFile().list()).sorted().toList(),
                     "no temporary file left");
    }

    @Test
    void aSaveIntoAFolderWithoutWritePermissionSaysSoAndLeavesTheOldFile(@TempDir Path dir) throws IOException {
        Path folder = Files.createDirectory(dir.resolve("read-only"));
        Path old = Files.write(folder.resolve("scene.osgt"), "the old save".getBytes());
        folder.toFile().setWritable(false, false);
        try {
            assumeTrue(!Files.isWritable(folder), "not root, for whom every folder is writable");
            List<String> problems = new ArrayList<>();
            Editor.Model model = Editor.load(new File(MODELS, "OBJ/box.obj"), problems);
            assumeTrue(model != null);
            Editor e = new Editor(800, 600, 1, List.of(model));
            try {
                String why = e.save(old.toFile());
                assertNotNull(why);
                assertTrue(why.contains("no permission to write"), why);
            } finally {
                e.close();
            }
            assertEquals("the old save", Files.readString(old));
        } finally {
            folder.toFile().setWritable(true, false);
        }
    }

    @Test
    void aSaveNeverWritesOverAnOpenedModelUnlessAsked(@TempDir Path dir) throws IOException {
        Path copy = Files.copy(new File(MODELS, "OBJ/box.obj").toPath(), dir.resolve("box.obj"));
        byte[] original = Files.readAllBytes(copy);
        List<String> problems = new ArrayList<>();
        Editor.Model model = Editor.load(copy.toFile(), problems);
        assumeTrue(model != null);
        Editor e = new Editor(800, 600, 1, List.of(model));
        try {
            String why = e.save(copy.toFile());
            assertNotNull(why);
            assertTrue(why.contains("--overwrite"), why);
            assertArrayEquals(original, Files.readAllBytes(copy), "the model is as it was");
            // An existing save target is replaced whole, and only once the new file is complete.
            Path earlier = Files.write(dir.resolve("earlier.osgt"), "old".getBytes());
            assertNull(e.save(earlier.toFile()));
            assertTrue(Files.size(earlier) > 3);
            assertEquals(List.of("box.obj", "earlier.osgt"), Arrays.stream(dir.toFile().list()).sorted().toList(),
                         "no temporary file left");
        } finally {
            e.close();
        }
    }
}
