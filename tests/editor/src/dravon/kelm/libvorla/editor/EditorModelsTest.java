package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.testprocess.Child;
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
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The editor on models nobody here made (Debian's assimp-testmodels): each
 * opens, its first part is dragged, the session saves, and the saved file,
 * read back by OpenSceneGraph alone, has the model's geometry, nothing of the
 * editor, and the move. Bad input is named with its reason.
 */
class EditorModelsTest {
    /** Debian's assimp-testmodels, where the build says they are (-Dvorla.test.models). */
    static final File MODELS = new File(System.getProperty("vorla.test.models", "(-Dvorla.test.models not given)"));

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
        Model model = Loading.load(file, problems);
        assertNotNull(model, String.join("; ", problems));
        Before before = Before.of(model);
        assertTrue(before.census()[2] > 0, "the model has vertices");

        File saved = dir.resolve("saved.osgt").toFile();
        Edit edit = editAndSave(model, 800, 600, dir.resolve("steps"), saved);
        assertFalse(Arrays.equals(IDENTITY, edit.move()), "the drag moved the part");
        before.expectTheEditIn(saved, edit);
    }

    /**
     * The save writes what is on the screen, whatever grouping and ungrouping made of the
     * manipulators: every geometry of the model, every vertex.
     */
    @ParameterizedTest
    @ValueSource(strings = {"g", "gu"})
    void aSaveAfterGroupingOrUngroupingWritesEveryPart(String keys, @TempDir Path dir) throws IOException {
        editing(new File(MODELS, "OBJ/spider.obj"), e -> {
            int[] before = SceneContents.census(e.models.get(0).root());
            e.select(e.parts.manipulators);
            for (char key : keys.toCharArray()) Keys.act(e, key);
            File saved = dir.resolve("saved.osgt").toFile();
            assertNull(e.save(saved));
            long back = HostModels.readModel(saved.getPath(), null);
            assertTrue(back != 0, "OpenSceneGraph reads the saved file back");
            try {
                int[] after = SceneContents.census(back);
                assertEquals(before[0], after[0], "geometries");
                assertEquals(before[2], after[2], "vertices");
            } finally {
                SceneNodes.unref(back);
            }
        });
    }

    /**
     * What a save replaces keeps what it was: the file's mode; a symbolic link stays a link, the
     * file it names gets the save; a link to nothing is refused.
     */
    @Test
    void aSaveKeepsTheModeAndTheLinksOfWhatItReplaces(@TempDir Path dir) throws IOException {
        editing(new File(MODELS, "OBJ/box.obj"), e -> {
            Path privateFile = Files.write(dir.resolve("private.osgt"), "old".getBytes());
            Files.setPosixFilePermissions(privateFile, PosixFilePermissions.fromString("rw-------"));
            assertNull(e.save(privateFile.toFile()));
            assertEquals("rw-------", PosixFilePermissions.toString(Files.getPosixFilePermissions(privateFile)));
            assertTrue(Files.readString(privateFile).startsWith("#Ascii Scene"), "the save is there");

            Path real = Files.createDirectory(dir.resolve("real"));
            Path named = Files.write(real.resolve("scene.osgt"), "old".getBytes());
            Path link = Files.createSymbolicLink(dir.resolve("link.osgt"), Path.of("real/scene.osgt"));
            assertNull(e.save(link.toFile()));
            assertTrue(Files.isSymbolicLink(link), "the link stays a link");
            assertTrue(Files.readString(named).startsWith("#Ascii Scene"), "the file it names has the save");

            Path nowhere = Files.createSymbolicLink(dir.resolve("nowhere.osgt"), Path.of("missing/scene.osgt"));
            String why = e.save(nowhere.toFile());
            assertNotNull(why);
            assertTrue(why.contains("a symbolic link to nothing that exists"), why);
            assertFalse(Files.exists(dir.resolve("missing")));
        });
    }

    /** A file with other hard links is not split from them: refused, or with --overwrite written into. */
    @Test
    void aSaveOverAHardLinkedFileWritesIntoItOnlyWhenAsked(@TempDir Path dir) throws IOException {
        Path first = Files.write(dir.resolve("first.osgt"), "old".getBytes());
        Path second = Files.createLink(dir.resolve("second.osgt"), first);
        editing(new File(MODELS, "OBJ/box.obj"), e -> {
            String why = e.save(first.toFile());
            assertNotNull(why);
            assertTrue(why.contains("has 2 hard links") && why.contains("--overwrite"), why);
            assertEquals("old", Files.readString(second));
            e.saving.overwrite = true;
            assertNull(e.save(first.toFile()));
        });
        assertEquals(2, (Integer) Files.getAttribute(first, "unix:nlink"), "still one file under two names");
        assertTrue(Files.readString(second).startsWith("#Ascii Scene"), "both names see the save");
        assertEquals(List.of("first.osgt", "second.osgt"), Arrays.stream(dir.toFile().list()).sorted().toList());
    }

    /** An editor over that model, closed after the body; skips when the model cannot be read. */
    static void editing(File modelFile, EditorBody body) throws IOException {
        List<String> problems = new ArrayList<>();
        Model model = Loading.load(modelFile, problems);
        assumeTrue(model != null, String.join("; ", problems));
        Editor e = new Editor(800, 600, 1, List.of(model));
        try {
            body.accept(e);
        } finally {
            e.close();
        }
    }

    interface EditorBody {
        void accept(Editor e) throws IOException;
    }

    /** What the scripted session did: the part it dragged, the first part with geometry, the dragged part's move. */
    record Edit(int dragged, int first, double[] move) {}

    /** Plays the scripted session over the model in an editor of that size, then saves it to {@code saved}. */
    static Edit editAndSave(Model model, int width, int height, Path steps, File saved) throws IOException {
        Editor e = new Editor(width, height, 1, List.of(model));
        try {
            int first = e.parts.firstWithGeometry();
            ScriptedSession session = new ScriptedSession(e, steps.toFile());
            session.overModels();
            long selection = e.parts.manipulators.get(session.draggedPart).getSelection();
            Edit edit = new Edit(session.draggedPart, first, SceneNodes.getMatrix(selection));
            SceneNodes.unref(selection);
            assertNull(e.save(saved));
            return edit;
        } finally {
            e.close();
        }
    }

    static final double[] IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    /** What a model holds before it is edited: its census, its vertices and each part's world box. */
    record Before(int[] census, double[] vertices, double[][] parts) {
        static Before of(Model model) {
            double[][] parts = new double[model.parts().length][];
            for (int i = 0; i < parts.length; ++i) parts[i] = HostNodes.worldBound(model.parts()[i]);
            return new Before(SceneContents.census(model.root()), SceneContents.vertices(model.root()), parts);
        }

        /**
         * OpenSceneGraph alone reads the saved scene back, and it holds the model's geometry with
         * every vertex as it was and nothing of the editor; each part is under a transform of its
         * move: the dragged one moved in world space by the move, the others where they were.
         */
        void expectTheEditIn(File savedFile, Edit edit) {
            long saved = HostModels.readModel(savedFile.getPath(), null);
            assertTrue(saved != 0, "OpenSceneGraph reads the saved file back");
            try {
                expectTheEditIn(saved, edit.dragged(), edit.move());
            } finally {
                SceneNodes.unref(saved);
            }
        }

        private void expectTheEditIn(long saved, int dragged, double[] move) {
            int[] after = SceneContents.census(saved);
            assertEquals(census[0], after[0], "geometries");
            assertEquals(census[1], after[1], "drawables");
            assertEquals(census[2], after[2], "vertices");
            assertEquals(0, after[3], "no dragger, manipulator or manager");
            assertEquals(census[4], after[4], "no camera the model did not have");
            double[] savedVertices = SceneContents.vertices(saved);
            assertEquals(vertices.length, savedVertices.length);
            for (int i = 0; i < vertices.length; ++i) {
                assertEquals(vertices[i], savedVertices[i], 1e-6 * Math.max(1, Math.abs(vertices[i])),
                             "vertex coordinate " + i + " is the model's own");
            }
            assertEquals(parts.length, SceneNodes.getNumChildren(saved), "a transform for each part");
            for (int i = 0; i < parts.length; ++i) {
                long placed = SceneNodes.getChild(saved, i);
                assertEquals("MatrixTransform", SceneNodes.className(placed));
                assertArrayEquals(i == dragged ? move : IDENTITY, SceneNodes.getMatrix(placed), 1e-12,
                                  "part " + i + "'s transform is its move");
                // Where a part is in world space; not for a part that draws nothing, nor in an
                // animated model, whose animation has moved it since it was read.
                double[] was = parts[i];
                if (was[3] <= 0 || census[5] > 0) continue;
                double[] expected = i == dragged ? transformed(was, move) : was;
                double[] now = HostNodes.worldBound(placed);
                for (int c = 0; c < 3; ++c) {
                    assertEquals(expected[c], now[c], 1e-5 * Math.max(1, was[3]), "part " + i + " in world space");
                }
                if (i == dragged) {
                    double moved = Math.hypot(Math.hypot(now[0] - was[0], now[1] - was[1]), now[2] - was[2]);
                    assertTrue(moved > 1e-3 * was[3], "the dragged part moved in world space: " + moved);
                }
            }
        }

        /** A bound's centre under a matrix (OpenSceneGraph's row-vector order). */
        static double[] transformed(double[] bound, double[] m) {
            double[] p = new double[3];
            for (int c = 0; c < 3; ++c) p[c] = bound[0] * m[c] + bound[1] * m[4 + c] + bound[2] * m[8 + c] + m[12 + c];
            return p;
        }
    }

    static List<Arguments> badInput() throws IOException {
        Path dir = Files.createTempDirectory("vorla-editor-bad");
        dir.toFile().deleteOnExit();
        Path empty = Files.createFile(dir.resolve("empty.obj"));
        Path garbage = Files.write(dir.resolve("garbage.3ds"), "not a model at all".getBytes());
        byte[] ply = Files.readAllBytes(new File(MODELS, "PLY/Wuson.ply").toPath());
        Path half = Files.write(dir.resolve("half.ply"), Arrays.copyOf(ply, ply.length / 2));
        Path unknown = Files.write(dir.resolve("model.nosuchformat"), "x".getBytes());
        Path fifo = dir.resolve("fifo.obj");
        try {
            if (new ProcessBuilder("mkfifo", fifo.toString()).start().waitFor() != 0) throw new IOException("mkfifo");
        } catch (InterruptedException e) {
            throw new IOException(e);
        }
        Path loop = Files.createSymbolicLink(dir.resolve("loop.obj"), Path.of("loop2.obj"));
        Path loop2 = Files.createSymbolicLink(dir.resolve("loop2.obj"), Path.of("loop.obj"));
        Path text = Files.writeString(dir.resolve("text.stl"), "hello, this is no model\n");
        byte[] ac = Files.readAllBytes(new File(MODELS, "AC/Wuson.ac").toPath());
        Path halfAc = Files.write(dir.resolve("half.ac"), Arrays.copyOf(ac, ac.length / 2));
        Path badIndex = Files.writeString(dir.resolve("bad-index.osgt"), EditorFilesTest.triangleScene(99));
        Path tooDeep = Files.writeString(dir.resolve("too-deep.osgt"), EditorFilesTest.deepScene(10050));
        // A header OpenSceneGraph's own reader turns down as "not handled", as if there were no reader.
        Path badHeader = Files.writeString(dir.resolve("bad-header.osgt"),
                                           "#Ascii Scene\n#Version 161\n#Generator x\n\nosg::Group {\n  UniqueID 1\n}\n");
        for (Path p : List.of(empty, garbage, half, unknown, fifo, loop, loop2, text, halfAc, badIndex, tooDeep, badHeader)) {
            p.toFile().deleteOnExit();
        }
        return List.of(
            Arguments.of(dir.resolve("missing.obj").toString(), "no such file"),
            Arguments.of(dir.toString(), "is a directory"),
            Arguments.of(empty.toString(), "is empty"),
            Arguments.of(garbage.toString(), ""),
            Arguments.of(half.toString(), ""),
            Arguments.of(unknown.toString(), ""),
            Arguments.of(fifo.toString(), "is not a regular file (a FIFO, a device or a socket)"),
            Arguments.of("/dev/zero", "is not a regular file (a FIFO, a device or a socket)"),
            Arguments.of(loop.toString(), "a loop of symbolic links"),
            Arguments.of("/proc/self/maps", "no plugin of OpenSceneGraph reads files without an extension"),
            // What the loader reads and the editor could not hold, or would show as nothing.
            Arguments.of(text.toString(), "OpenSceneGraph could not read it"),
            Arguments.of(halfAc.toString(), "nothing to draw: osgDB ac3d reader: expected SURF line while reading object \"Mesh\"!"),
            Arguments.of(badIndex.toString(), "its geometry #1 has an index 99 past its 3 vertices"),
            // OpenSceneGraph's .obj reader would hand over whatever memory holds past its arrays.
            Arguments.of(new File(MODELS, "invalid/malformed.obj").toString(), "a face on line 23 names vertex 12 of 8"),
            Arguments.of(tooDeep.toString(), "nested more than 10000 deep, deeper than the editor takes"),
            Arguments.of(badHeader.toString(), "OpenSceneGraph could not read it"));
    }

    @ParameterizedTest
    @MethodSource("badInput")
    void badInputIsNamedWithItsReasonAndTheOtherModelsStillOpen(String path, String reason) {
        assumeTrue(new File(MODELS, "OBJ/box.obj").isFile());
        List<String> problems = new ArrayList<>();
        assertNull(Loading.load(new File(path), problems));
        assertNotNull(Loading.load(new File(MODELS, "OBJ/box.obj"), problems), "a good model opens beside it");
        assertEquals(1, problems.size(), String.join("; ", problems));
        assertTrue(problems.get(0).startsWith(path + ": "), problems.get(0));
        assertTrue(problems.get(0).contains(reason), problems.get(0));
    }

    /** A reader that warns at length (here over 270 KB, a line for each line it skips) still hands its model over. */
    @Test
    void aModelWhoseReaderSaysALotStillOpens(@TempDir Path dir) throws IOException {
        StringBuilder obj = new StringBuilder("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
        for (int i = 0; i < 3000; ++i) {
            obj.append("zz a line that is not OBJ, which the reader says it skips ").append(i).append('\n');
        }
        Path noisy = Files.writeString(dir.resolve("noisy.obj"), obj);
        List<String> problems = new ArrayList<>();
        Model model = Loading.load(noisy.toFile(), problems);
        assertNotNull(model, String.join("; ", problems));
        HostNodes.unref(model.root());
    }

    /**
     * A reader that says more than the editor's memory holds (300 MB to an editor of 24 MB) is
     * heard to its end: the editor keeps only the last words, the reason it gives.
     */
    @Test
    void aReaderThatSaysMoreThanMemoryHoldsIsHeardToItsLastWord(@TempDir Path dir) throws Exception {
        Path loader = Files.writeString(dir.resolve("loader"), "#!/bin/sh\n" +
            "yes 'a warning from a reader that says a lot' | head -c 300000000\n" +
            "printf '\\nthe reader gave up\\n'\nexit 3\n");
        Files.setPosixFilePermissions(loader, PosixFilePermissions.fromString("rwx------"));
        String box = new File(MODELS, "OBJ/box.obj").getPath();
        List<String> command = inTemporaryFolder(dir, loader, editorCommand(dir.resolve("steps"), dir.resolve("saved.osgt"), box));
        command.add(1, "-Xmx24m");
        Process p = new ProcessBuilder(command).redirectErrorStream(true).start();
        Child.Ended pEnded = Child.waitFor(p, Child.LIMIT);
        String said = pEnded.output();
        assertEquals(2, pEnded.exitCode(), said);
        assertTrue(said.contains("cannot open " + box + ": the reader ended with status 3 before it had read the file "
                                 + "(its last words: the reader gave up)"), said);
    }

    /** A verdict far larger than memory (the reader in the box may write one) is read no further than its start. */
    @Test
    void aVerdictLargerThanMemoryIsReadNoFurtherThanItsStart(@TempDir Path dir) throws Exception {
        Path loader = Files.writeString(dir.resolve("loader"), "#!/bin/sh\nprintf 'confined\\n' > \"$3\"\n"
            + "truncate -s 3G \"$3\"\nprintf 'ok\\n' >> \"$3\"\nexit 0\n");
        Files.setPosixFilePermissions(loader, PosixFilePermissions.fromString("rwx------"));
        String real = System.getProperty("vorla.editor.loader");
        System.setProperty("vorla.editor.loader", loader.toString());
        try {
            List<String> problems = new ArrayList<>();
            File box = new File(MODELS, "OBJ/box.obj");
            assertNull(Loading.load(box, problems));
            assertEquals(List.of(box + ": the reader ended with status 0 before it had read the file"), problems);
        } finally {
            System.setProperty("vorla.editor.loader", real);
        }
    }

    /**
     * Thirty models with long names in one scripted session (the first picture's name is made
     * from all of them), one of them named like an option, after {@code --}.
     */
    @Test
    void aSessionOfThirtyModelsOneNamedLikeAnOptionOpensAndSaves(@TempDir Path dir) throws Exception {
        List<String> models = new ArrayList<>(List.of("--"));
        for (int i = 0; i < 30; ++i) {
            Path copy = dir.resolve(i == 0 ? "--x.obj" : String.format("a-model-with-a-long-name-%02d.obj", i));
            Files.copy(new File(MODELS, "OBJ/box.obj").toPath(), copy);
            models.add(dir.relativize(copy).toString());
        }
        Path saved = dir.resolve("saved.osgt");
        Process p = new ProcessBuilder(editorCommand(dir.resolve("steps"), saved, models.toArray(String[]::new)))
                        .directory(dir.toFile()).redirectErrorStream(true).start();
        Child.Ended pEnded = Child.waitFor(p, Child.LIMIT);
        String said = pEnded.output();
        assertEquals(0, pEnded.exitCode(), said);
        assertTrue(said.contains("saved " + saved), said);
        long back = HostModels.readModel(saved.toString(), null);
        assertTrue(back != 0);
        try {
            assertEquals(30, SceneNodes.getNumChildren(back), "a part from each model");
        } finally {
            SceneNodes.unref(back);
        }
    }

    /**
     * A loader stuck in a reader (a scene that names a FIFO, which nobody writes, to be read with
     * it) dies with an editor killed outright; the private folder it left is removed by the next
     * editor, which leaves nothing in the temporary folder.
     */
    @Test
    void aStuckLoaderDiesWithTheEditorAndTheNextEditorLeavesNothing(@TempDir Path dir) throws Exception {
        Path tmp = Files.createDirectory(dir.resolve("tmp"));
        assertEquals(0, new ProcessBuilder("mkfifo", dir.resolve("stuck.osgt").toString()).start().waitFor());
        Path scene = Files.writeString(dir.resolve("scene.osgt"), EditorFilesTest.HEADER + "osg::ProxyNode {\n"
            + "  UniqueID 1\n  FileNames 1 {\n    \"stuck.osgt\"\n  }\n  Children 0\n}\n");
        Path pid = dir.resolve("loader.pid");
        // The pid of the scene's loader alone (the box's loader runs beside it, and ends at once).
        Path stuck = Files.writeString(dir.resolve("stuck-loader"), "#!/bin/sh\ncase \"$1\" in *.osgt) echo $$ > '" + pid
            + "';; esac\nexec '" + System.getProperty("vorla.editor.loader") + "' \"$1\" \"$2\" \"$3\"\n");
        Files.setPosixFilePermissions(stuck, PosixFilePermissions.fromString("rwx------"));
        String box = new File(MODELS, "OBJ/box.obj").getPath();

        Process editor = new ProcessBuilder(inTemporaryFolder(tmp, stuck, editorCommand(dir.resolve("steps"),
                dir.resolve("saved.osgt"), scene.toString(), box))).redirectErrorStream(true).redirectOutput(dir.resolve("said").toFile()).start();
        while (editor.isAlive() && (!Files.exists(pid) || Files.readString(pid).isBlank())) Thread.sleep(20);
        long loader = Long.parseLong(Files.readString(pid).trim());
        Thread.sleep(500);  // into the reader, past its check of the editor
        assertTrue(alive(loader), "the loader is stuck in the reader: " + Files.readString(dir.resolve("said")));
        editor.destroyForcibly().waitFor();
        long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(10);
        while (alive(loader) && System.nanoTime() < deadline) Thread.sleep(20);
        assertFalse(alive(loader), "the loader died with the editor");
        assertEquals(1, tmp.toFile().list().length, "the killed editor's own folder is left");

        Process next = new ProcessBuilder(inTemporaryFolder(tmp, Path.of(System.getProperty("vorla.editor.loader")),
                editorCommand(dir.resolve("steps"), dir.resolve("saved.osgt"), box))).redirectErrorStream(true).start();
        Child.Ended nextEnded = Child.waitFor(next, Child.LIMIT);
        String said = nextEnded.output();
        assertEquals(0, nextEnded.exitCode(), said);
        assertEquals(List.of(), Arrays.asList(tmp.toFile().list()), "nothing left in the temporary folder");
    }

    /**
     * The next editor removes what a killed one left only in the user's own private folder, and
     * follows no link there: a folder another user planted in the shared temporary folder, and a
     * link in the user's folder to a folder of the user's, are left alone, and what they lead to
     * with them.
     */
    @Test
    void leftoversAreRemovedOnlyInTheUsersOwnFolderAndNoLinkIsFollowed(@TempDir Path dir) throws Exception {
        Path tmp = Files.createDirectory(dir.resolve("tmp"));
        Path victim = Files.createDirectory(dir.resolve("victim"));
        Files.writeString(victim.resolve("kept"), "kept");
        // No process has this id (above any pid_max): an editor of it is gone.
        Path planted = Files.createDirectory(tmp.resolve("vorla-editor.999999999.planted"));
        Files.createSymbolicLink(planted.resolve("link"), victim.resolve("kept"));
        Path own = Files.createDirectory(tmp.resolve("vorla-editor-" + Files.getAttribute(Path.of("/proc/self"), "unix:uid")),
                                         PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
        Files.createSymbolicLink(own.resolve("vorla-editor.999999999.link"), victim);
        String box = new File(MODELS, "OBJ/box.obj").getPath();
        Child.Ended ended = Child.waitFor(new ProcessBuilder(inTemporaryFolder(tmp, Path.of(System.getProperty("vorla.editor.loader")),
            editorCommand(dir.resolve("steps"), dir.resolve("saved.osgt"), box))).redirectErrorStream(true).start(), Child.LIMIT);
        assertEquals(0, ended.exitCode(), ended.output());
        assertEquals("kept", Files.readString(victim.resolve("kept")));
        assertTrue(Files.isSymbolicLink(planted.resolve("link")), "another user's folder is not the editor's to clean");
        assertTrue(Files.isSymbolicLink(own.resolve("vorla-editor.999999999.link")), "a link is no folder of the editor's");
    }

    /** With XDG_RUNTIME_DIR set, the handover folders are made there, and go with the editor. */
    @Test
    void theHandoverFoldersAreMadeInTheUsersRuntimeFolder(@TempDir Path dir) throws Exception {
        Path tmp = Files.createDirectory(dir.resolve("tmp"));
        Path runtime = Files.createDirectory(dir.resolve("runtime"),
                                             PosixFilePermissions.asFileAttribute(PosixFilePermissions.fromString("rwx------")));
        Path handovers = dir.resolve("handovers");
        Path recording = Files.writeString(dir.resolve("recording-loader"), "#!/bin/sh\necho \"$2\" >> '" + handovers
            + "'\nexec '" + System.getProperty("vorla.editor.loader") + "' \"$@\"\n");
        Files.setPosixFilePermissions(recording, PosixFilePermissions.fromString("rwx------"));
        ProcessBuilder editor = new ProcessBuilder(inTemporaryFolder(tmp, recording, editorCommand(dir.resolve("steps"),
            dir.resolve("saved.osgt"), new File(MODELS, "OBJ/box.obj").getPath()))).redirectErrorStream(true);
        editor.environment().put("XDG_RUNTIME_DIR", runtime.toString());
        Child.Ended ended = Child.waitFor(editor.start(), Child.LIMIT);
        assertEquals(0, ended.exitCode(), ended.output());
        String handedOver = Files.readString(handovers).strip();
        assertTrue(handedOver.startsWith(runtime.resolve("vorla-editor.").toString()), handedOver);
        assertEquals(List.of(), Arrays.asList(runtime.toFile().list()), "gone with the editor");
        assertEquals(List.of(), Arrays.asList(tmp.toFile().list()), "nothing in the temporary folder");
    }

    /** The editor's command with that temporary folder and that model loader. */
    static List<String> inTemporaryFolder(Path tmp, Path loader, List<String> command) {
        List<String> changed = new ArrayList<>(command);
        int main = changed.indexOf("dravon.kelm.libvorla.editor.Main");
        changed.add(main, "-Djava.io.tmpdir=" + tmp);
        changed.add(main, "-Dvorla.editor.loader=" + loader);
        return changed;
    }

    /** Whether a process runs (a zombie, gone but not yet reaped, does not). */
    static boolean alive(long pid) throws IOException {
        Path stat = Path.of("/proc/" + pid + "/stat");
        try {
            String s = Files.readString(stat);
            return !s.substring(s.lastIndexOf(')') + 2).startsWith("Z");
        } catch (java.nio.file.NoSuchFileException e) {
            return false;
        } catch (IOException e) {
            // A process that ends while its file is read: the kernel says "No such process".
            if ("No such process".equals(e.getMessage())) return false;
            throw e;
        }
    }

    @ParameterizedTest
    @ValueSource(strings = {"missing-folder/saved.osgt", "saved.nosuchformat"})
    void aSaveThatCannotBeMadeSaysWhyAndWritesNothing(String target, @TempDir Path dir) throws IOException {
        editing(new File(MODELS, "OBJ/box.obj"), e -> {
            String why = e.save(dir.resolve(target).toFile());
            assertNotNull(why);
            assertTrue(why.contains(target.contains("/") ? "does not exist" : "no OpenSceneGraph plugin writes"), why);
            assertEquals(0, dir.toFile().list().length, "nothing written");
        });
    }

    /**
     * The editor as a process of its own: a scripted session saving to {@code target}, its
     * temporary folder {@code script}/tmp (an editor killed outright leaves its handover folder
     * there, not in the machine's /tmp).
     */
    static List<String> editorCommand(Path script, Path target, String... models) {
        String java = ProcessHandle.current().info().command().orElseThrow();
        try {
            Files.createDirectories(script.resolve("tmp"));
        } catch (IOException e) {
            throw new java.io.UncheckedIOException(e);
        }
        List<String> command = new ArrayList<>(List.of(java, "--enable-native-access=ALL-UNNAMED",
            "-cp", System.getProperty("vorla.editor.classpath"),
            "-Djava.library.path=" + System.getProperty("java.library.path"),
            "-Dvorla.editor.loader=" + System.getProperty("vorla.editor.loader"),
            "-Djava.io.tmpdir=" + script.resolve("tmp"),
            "dravon.kelm.libvorla.editor.Main", "--script", script.toString(), "--save", target.toString()));
        command.addAll(List.of(models));
        return command;
    }

    /** A model of assimp-testmodels, by its path there; the test is skipped where it is missing. */
    static File corpusModel(String path) {
        File model = new File(MODELS, path);
        assumeTrue(model.isFile(), "assimp-testmodels holds " + path);
        return model;
    }

    static String wuson() {
        return corpusModel("PLY/Wuson.ply").getPath();
    }

    /**
     * A save whose writing fails partway (the editor run with a file-size limit below the
     * saved scene's size): the old file is whole, no temporary file is left, and the scripted
     * session says why and exits 1.
     */
    @Test
    void aSaveCutShortLeavesTheOldFileWholeAndExitsWithAReason(@TempDir Path dir) throws Exception {
        Path old = Files.write(dir.resolve("scene.osgt"), "the old save".getBytes());
        // 600 KiB: room for the session's pictures, not for the scene.
        List<String> limited = new ArrayList<>(List.of("bash", "-c", "ulimit -f 600; exec \"$@\"", "editor"));
        limited.addAll(editorCommand(dir.resolve("steps"), old, wuson()));
        Process p = new ProcessBuilder(limited).redirectErrorStream(true).start();
        Child.Ended pEnded = Child.waitFor(p, Child.LIMIT);
        String said = pEnded.output();
        assertEquals(1, pEnded.exitCode(), said);
        assertTrue(said.contains("not saved: " + old), said);
        assertEquals("the old save", Files.readString(old));
        assertEquals(List.of("scene.osgt", "steps"), Arrays.stream(dir.toFile().list()).sorted().toList(),
                     "no temporary file left");
    }

    /**
     * Runs a scripted session saving to {@code folder}/scene.osgt in a user and mount namespace of
     * its own, after {@code mount} (a shell command on {@code "$0"}, the folder) and after an old
     * save is put there; prints the old file's text between {@code <old>} tags and the folder's
     * files after the session. Skips where such a namespace cannot be made or mount.
     */
    static String sessionInOwnMounts(Path dir, Path folder, String mount) throws Exception {
        OwnMounts.assumeAvailable(folder);
        Files.write(folder.resolve("scene.osgt"), "the old save".getBytes());
        List<String> command = new ArrayList<>(List.of("unshare", "--map-root-user", "--mount", "sh", "-c",
            mount + " || exit 9; \"$@\"; status=$?; printf '<old>%s</old>\\n' \"$(cat \"$0/scene.osgt\")\"; "
            + "ls -A \"$0\"; exit $status", folder.toString()));
        command.addAll(editorCommand(dir.resolve("steps"), folder.resolve("scene.osgt"), wuson()));
        Process p = new ProcessBuilder(command).redirectErrorStream(true).start();
        Child.Ended pEnded = Child.waitFor(p, Child.LIMIT);
        String said = pEnded.output();
        assertEquals(1, pEnded.exitCode(), said);
        assertTrue(said.contains("<old>the old save</old>\nscene.osgt\n"),
                   "the old file whole, nothing beside it: " + said);
        return said;
    }

    /** A save onto a full disk (a small tmpfs) says that the disk is full, and exits 1. */
    @Test
    void aSaveOntoAFullDiskSaysSoAndLeavesTheOldFileWhole(@TempDir Path dir) throws Exception {
        Path disk = Files.createDirectory(dir.resolve("disk"));
        String said = sessionInOwnMounts(dir, disk,
            "mount -t tmpfs -o size=512k full \"$0\" && printf 'the old save' > \"$0/scene.osgt\"");
        assertTrue(said.contains("not saved: " + disk.resolve("scene.osgt") + ": no space left on the disk that holds " + disk),
                   said);
    }

    /** A save into a folder on a read-only file system (a read-only bind mount) says so, and exits 1. */
    @Test
    void aSaveOntoAReadOnlyFileSystemSaysSoAndLeavesTheOldFileWhole(@TempDir Path dir) throws Exception {
        Path folder = Files.createDirectory(dir.resolve("read-only"));
        String said = sessionInOwnMounts(dir, folder, "mount --bind -o ro \"$0\" \"$0\"");
        assertTrue(said.contains("not saved: " + folder.resolve("scene.osgt") + ": " + folder + " is on a read-only file system"),
                   said);
    }

    /**
     * A save interrupted mid-write, by a signal the editor can handle (TERM, INT, HUP) or not
     * (KILL): the old file is as it was. A handled signal ends the editor with its own status
     * (128 + its number), without a crash of the virtual machine (no hs_err file) and with the
     * save abandoned whole (no staging folder left).
     */
    @ParameterizedTest
    @CsvSource({"TERM, 15", "INT, 2", "HUP, 1", "KILL, 9"})
    void aSaveInterruptedMidWriteLeavesTheOldFileWhole(String signal, int number, @TempDir Path dir) throws Exception {
        Path old = Files.write(dir.resolve("scene.osgt"), "the old save".getBytes());
        // Four copies of a large mesh: a write of seconds, while the signal takes milliseconds.
        String model = wuson();
        String[] models = new String[4];
        Arrays.fill(models, model);
        Process p = new ProcessBuilder(editorCommand(dir.resolve("steps"), old, models)).directory(dir.toFile())
                        .redirectErrorStream(true).redirectOutput(dir.resolve("said").toFile()).start();
        boolean writing = false;
        while (p.isAlive() && !writing) {
            writing = Arrays.stream(dir.toFile().list()).anyMatch(n -> n.startsWith(".vorla-save."));
        }
        assertTrue(writing, "the save was seen under way: " + Files.readString(dir.resolve("said")));
        assertEquals(0, new ProcessBuilder("kill", "-s", signal, Long.toString(p.pid())).start().waitFor());
        assertTrue(p.waitFor(60, TimeUnit.SECONDS));
        String said = Files.readString(dir.resolve("said"));
        assertEquals(128 + number, p.exitValue(), said);
        assertEquals("the old save", Files.readString(old));
        List<String> left = Arrays.stream(dir.toFile().list()).sorted().toList();
        assertFalse(left.stream().anyMatch(n -> n.startsWith("hs_err")), "the virtual machine crashed: " + left);
        if (!signal.equals("KILL")) {
            assertEquals(List.of("said", "scene.osgt", "steps"), left, said);
            assertEquals(List.of(), Arrays.asList(dir.resolve("steps/tmp").toFile().list()), "the handover folder is gone");
        }
    }

    @Test
    void aSaveIntoAFolderWithoutWritePermissionSaysSoAndLeavesTheOldFile(@TempDir Path dir) throws IOException {
        Path folder = Files.createDirectory(dir.resolve("read-only"));
        Path old = Files.write(folder.resolve("scene.osgt"), "the old save".getBytes());
        folder.toFile().setWritable(false, false);
        try {
            assumeTrue(!Files.isWritable(folder), "not root, for whom every folder is writable");
            editing(new File(MODELS, "OBJ/box.obj"), e -> {
                String why = e.save(old.toFile());
                assertNotNull(why);
                assertTrue(why.contains("no permission to write"), why);
            });
            assertEquals("the old save", Files.readString(old));
        } finally {
            folder.toFile().setWritable(true, false);
        }
    }

    @Test
    void aSaveNeverWritesOverAnOpenedModelUnlessAsked(@TempDir Path dir) throws IOException {
        Path copy = Files.copy(new File(MODELS, "OBJ/box.obj").toPath(), dir.resolve("box.obj"));
        byte[] original = Files.readAllBytes(copy);
        editing(copy.toFile(), e -> {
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
        });
    }

    /** A writer that adds a file of its own (.obj its .mtl) names it after the target, beside it. */
    @Test
    void aSaveToAFormatOfSeveralFilesNamesThemAfterTheTarget(@TempDir Path dir) throws IOException {
        editing(new File(MODELS, "OBJ/spider.obj"), e -> assertNull(e.save(dir.resolve("saved.obj").toFile())));
        assertEquals(List.of("saved.mtl", "saved.obj"), Arrays.stream(dir.toFile().list()).sorted().toList());
        assertTrue(Files.readAllLines(dir.resolve("saved.obj")).contains("mtllib saved.mtl"));
        long back = HostModels.readModel(dir.resolve("saved.obj").toString(), null);
        assertTrue(back != 0, "OpenSceneGraph reads it back");
        SceneNodes.unref(back);
    }
}
