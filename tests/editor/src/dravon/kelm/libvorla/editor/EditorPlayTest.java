package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.testprocess.Child;
import static dravon.kelm.libvorla.editor.EditorModelsTest.IDENTITY;
import static dravon.kelm.libvorla.editor.EditorModelsTest.editorCommand;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import dravon.kelm.libvorla.manipulator.Manipulator;
import dravon.kelm.libvorla.scenesupport.SceneNodes;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * Sessions replayed as a person makes them, on a model nobody here wrote (assimp-testmodels'
 * spider, 31 parts): each ends in a save that OpenSceneGraph alone reads back, where every
 * part's world transform is what the session must leave.
 */
class EditorPlayTest {
    @BeforeAll
    static void headless() {
        System.setProperty("java.awt.headless", "true");
    }

    static File spider() {
        return EditorModelsTest.corpusModel("OBJ/spider.obj");
    }

    /**
     * Each row: the session's events (";" between lines; "shift-select PART" stands for a
     * shift-click where that part is seen, found when the line is played), the parts it must
     * move (all by one transform), and how many edited parts the editor holds at the end.
     */
    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|', value = {
        "one part selected and dragged | key 3; select Bein1Re; drag-part Bein1Re 80 0 | Bein1Re | 31",
        "two shift-selected, grouped, the group dragged | key 3; select Bein1Re; shift-select Bein2Li; key g;"
            + " drag-part Bein1Re 0 -60 | Bein1Re Bein2Li | 30",
        "the dragged group ungrouped | key 3; select Bein1Re; shift-select Bein2Li; key g; drag-part Bein1Re 0 -60;"
            + " key u | Bein1Re Bein2Li | 31",
        "a click on empty space, then a drag on the background | key 3; select Bein1Re; click 20 20;"
            + " drag 20 20 300 200 | - | 31",
        "undo twice, redo once: the drag of the group undone, the group back | key 3; select Bein1Re;"
            + " drag-part Bein1Re 80 0; shift-select Bein2Li; key g; drag-part Bein1Re 0 -60; key ctrl+z; key ctrl+z;"
            + " key ctrl+y | Bein1Re | 30",
        "undo to the start: the opened model as it was | key 3; select Bein1Re; drag-part Bein1Re 80 0;"
            + " shift-select Bein2Li; key g; drag-part Bein1Re 0 -60; key ctrl+z; key ctrl+z; key ctrl+z | - | 31",
        "a drag undone and redone with Ctrl+Shift+Z | key 3; select Bein1Re; drag-part Bein1Re 80 0; key ctrl+z;"
            + " key ctrl+shift+z | Bein1Re | 31"})
    void aPlayedSessionLeavesEveryPartWhereItMustBe(String session, String events, String moved, int edited,
                                                    @TempDir Path dir) throws Exception {
        List<String> problems = new ArrayList<>();
        Model model = Loading.load(spider(), problems);
        assumeTrue(model != null, String.join("; ", problems));
        long[] parts = model.parts();
        double[][] vertices = new double[parts.length][];
        for (int i = 0; i < parts.length; ++i) vertices[i] = SceneContents.vertices(parts[i]);
        Editor e = new Editor(800, 600, 1, List.of(model));
        List<Integer> mustMove = new ArrayList<>();
        File saved = dir.resolve("saved.osgt").toFile();
        try {
            for (String name : moved.equals("-") ? new String[0] : moved.split(" ")) mustMove.add(e.parts.named(name));
            for (String line : events.split(";")) {
                String event = line.strip();
                if (event.startsWith("shift-select ")) {
                    double[] at = new SyntheticInput(e).pickPointOf(e.parts.named(event.substring("shift-select ".length())));
                    event = "shift-click " + at[0] + " " + at[1];
                }
                assertNull(Playback.play(e, Playback.parse(Path.of(session), List.of(event))));
            }
            assertEquals(edited, e.parts.manipulators.size(), "edited parts");
            assertNull(e.save(saved));
        } finally {
            e.close();
        }

        long back = HostModels.readModel(saved.getPath(), null);
        assertTrue(back != 0, "OpenSceneGraph reads the save back");
        try {
            assertEquals(parts.length, SceneNodes.getNumChildren(back), "a transform for each of the model's parts");
            double[][] world = worldOfParts(back, vertices);
            for (int i = 0; i < parts.length; ++i) {
                if (mustMove.contains(i)) {
                    assertFalse(Arrays.equals(IDENTITY, world[i]), "part " + i + " moved");
                    assertArrayEquals(world[mustMove.get(0)], world[i], 1e-9, "part " + i + " moved with the others");
                } else {
                    assertArrayEquals(IDENTITY, world[i], 1e-12, "part " + i + " stayed where it was");
                }
            }
        } finally {
            SceneNodes.unref(back);
        }
    }

    /**
     * The window opens, and draws a frame saying what it opens, while the model's reader is still
     * reading (here held until the frame is drawn): its panel's first line written, the others
     * empty, and no model yet. The model comes into it once read.
     */
    @Test
    void theWindowDrawsWhileTheModelIsStillBeingRead(@TempDir Path dir) throws Exception {
        String loader = System.getProperty("vorla.editor.loader");
        Path gate = dir.resolve("gate"), held = dir.resolve("held-loader");
        Files.writeString(held, "#!/bin/sh\nwhile [ ! -e '" + gate + "' ]; do sleep 0.02; done\nexec '" + loader
                + "' \"$@\"\n");
        assertTrue(held.toFile().setExecutable(true));
        System.setProperty("vorla.editor.loader", held.toString());
        try {
            FileName file = FileName.of(spider());
            Loading loading = Loading.start(file);
            Editor e = Editor.opening(800, 600, 1, List.of(file));
            try {
                BufferedImage opening = picture(e, dir.resolve("opening.png"));
                assertTrue(loading.reading(), "the reader still reads once the window has drawn");
                assertTrue(textIn(opening, 0) > 100, "the panel's first line says what opens");
                assertEquals(0, textIn(opening, 1), "nothing else said yet");
                assertEquals(0, textIn(opening, 2), "nothing else said yet");
                assertEquals(0, drawnAbovePanel(opening), "no model drawn yet");
                Files.createFile(gate);
                List<String> problems = new ArrayList<>();
                Model model = loading.finish(problems);
                assertTrue(model != null, String.join("; ", problems));
                e.addModels(List.of(model));
                assertNull(Playback.play(e, Playback.parse(Path.of("session"), List.of("select Bein1Re"))));
                BufferedImage opened = picture(e, dir.resolve("opened.png"));
                assertTrue(drawnAbovePanel(opened) > 10_000, "the spider is drawn");
                assertTrue(textIn(opened, 1) > 100, "the panel says what is selected");
                assertEquals("Bein1Re", e.editing.line());
            } finally {
                e.close();
            }
        } finally {
            System.setProperty("vorla.editor.loader", loader);
        }
    }

    /** The window as it is drawn now. */
    static BufferedImage picture(Editor e, Path file) throws IOException {
        assertTrue(HostWindow.writeFrame(e.window, FileName.of(file.toFile()).bytes()));
        return ImageIO.read(file.toFile());
    }

    /**
     * The white pixels of one of the panel's three upper lines (0 the top one) in an 800x600
     * window: the panel's lines sit 25 pixels apart, their baselines 96, 71 and 46 pixels above
     * the window's bottom.
     */
    static int textIn(BufferedImage window, int line) {
        int baseline = window.getHeight() - 96 + 25 * line, n = 0;
        for (int y = baseline - 20; y < baseline + 5; ++y) {
            for (int x = 30; x < 770; ++x) {
                int p = window.getRGB(x, y);
                if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++n;
            }
        }
        return n;
    }

    /** The pixels above the panel that are not the window's background, the editor's clear colour (0.16, 0.18, 0.24). */
    static int drawnAbovePanel(BufferedImage window) {
        int n = 0;
        for (int y = 0; y < window.getHeight() - 140; ++y) {
            for (int x = 0; x < window.getWidth(); ++x) {
                int p = window.getRGB(x, y);
                if (Math.abs(((p >> 16) & 0xFF) - 41) + Math.abs(((p >> 8) & 0xFF) - 46) + Math.abs((p & 0xFF) - 61) > 6) ++n;
            }
        }
        return n;
    }

    /**
     * Where each of the model's parts is in a saved scene, found by its vertices: the product of
     * the transforms above it (its edited part's, and the one a group put it under).
     */
    static double[][] worldOfParts(long saved, double[][] vertices) {
        double[][] world = new double[vertices.length][];
        for (int j = 0; j < SceneNodes.getNumChildren(saved); ++j) {
            long selection = SceneNodes.getChild(saved, j);
            double[] moved = SceneNodes.getMatrix(selection);
            for (int k = 0; k < SceneNodes.getNumChildren(selection); ++k) {
                long node = SceneNodes.getChild(selection, k);
                double[] m = moved;
                if (SceneNodes.className(node).equals("MatrixTransform") && SceneNodes.getNumChildren(node) == 1) {
                    m = times(SceneNodes.getMatrix(node), moved);
                    node = SceneNodes.getChild(node, 0);
                }
                double[] own = SceneContents.vertices(node);
                int part = -1;
                for (int i = 0; i < vertices.length && part < 0; ++i) {
                    if (world[i] == null && Arrays.equals(vertices[i], own)) part = i;
                }
                assertTrue(part >= 0, "every saved node is one of the model's parts");
                world[part] = m;
            }
        }
        for (int i = 0; i < world.length; ++i) assertTrue(world[i] != null, "part " + i + " is saved");
        return world;
    }

    /** a then b, in OpenSceneGraph's order (row vectors: a applies first). */
    static double[] times(double[] a, double[] b) {
        double[] p = new double[16];
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                for (int k = 0; k < 4; ++k) p[r * 4 + c] += a[r * 4 + k] * b[k * 4 + c];
            }
        }
        return p;
    }

    /** A command line that is no session is named, with the usage, and the editor exits 2 before it opens anything. */
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "--copies abc | --copies takes a whole number from 1 to 1000, not \"abc\"",
        "--copies 0 | --copies takes a whole number from 1 to 1000, not \"0\"",
        "--frames -3 | --frames takes a whole number from 1 to 9223372036854775807, not \"-3\"",
        "--frames | --frames needs a value",
        "--bogus | unknown option --bogus"})
    void aCommandLineThatIsNoSessionIsNamed(String args, String said, @TempDir Path dir) throws Exception {
        List<String> command = editorCommand(dir.resolve("steps"), dir.resolve("saved.osgt"));
        command = new ArrayList<>(command.subList(0, command.indexOf("dravon.kelm.libvorla.editor.Main") + 1));
        command.addAll(List.of(args.split(" ")));
        Child.Ended ended = Child.waitFor(new ProcessBuilder(command).redirectErrorStream(true).start(), Child.LIMIT);
        assertEquals(2, ended.exitCode(), ended.output());
        assertEquals(said + "\n" + CommandLine.USAGE + "\n", ended.output());
    }

    /**
     * As a user runs it: a session file played with --play and saved; a line that is not an
     * event, or names no part, is named with its number and the editor exits 2.
     */
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "key 3\\nselect Bein1Re\\ndrag-part Bein1Re 80 0\\nsave SAVED | 0 | saved SAVED",
        "# a comment\\n\\nkey 3\\njump 1 2 | 2 | session.play:4: no such event: jump 1 2",
        "key 3\\nclick 10 | 2 | session.play:2: click takes X Y: click 10",
        "key q | 2 | session.play:1: key takes one of g, u, h, 1 to 5, ctrl+z, ctrl+y, ctrl+shift+z: key q",
        "frames 2\\nselect nobody | 2 | session.play:2: no part is named \"nobody\"",
        "key 3\\ndrag 10 10 1e308 10 | 2 | session.play:2: drag takes X1 Y1 X2 Y2, window pixels within 100000: drag 10 10 1e308 10",
        "key 3\\nkey <ff> | 2 | session.play:2: the byte 0xff at offset 10 of the file is no UTF-8"})
    void aSessionFileIsPlayedOrItsBadLineNamed(String lines, int status, String said, @TempDir Path dir) throws Exception {
        Path saved = dir.resolve("saved.osgt");
        // <ff>: a byte that is no UTF-8.
        String text = lines.replace("\\n", "\n").replace("SAVED", saved.toString()) + "\n";
        java.io.ByteArrayOutputStream bytes = new java.io.ByteArrayOutputStream();
        String[] pieces = text.split("<ff>", -1);
        for (int i = 0; i < pieces.length; ++i) {
            if (i > 0) bytes.write(0xff);
            bytes.writeBytes(pieces[i].getBytes(StandardCharsets.UTF_8));
        }
        Path session = Files.write(dir.resolve("session.play"), bytes.toByteArray());
        List<String> command = new ArrayList<>(editorCommand(dir.resolve("steps"), saved, spider().getPath()));
        int script = command.indexOf("--script");
        command.set(script, "--play");
        command.set(script + 1, "session.play");
        command.subList(script + 2, script + 4).clear();  // no --save: the session saves
        Process p = new ProcessBuilder(command).directory(dir.toFile()).redirectErrorStream(true).start();
        Child.Ended pEnded = Child.waitFor(p, Child.LIMIT);
        String out = pEnded.output();
        assertEquals(status, pEnded.exitCode(), out);
        assertTrue(out.contains(said.replace("SAVED", saved.toString())), out);
        assertEquals(status == 0, Files.exists(saved));
    }

    /** A run with a frame limit (how the benchmark opens a model) says when it drew its first frame, by the clock. */
    @Test
    void aRunWithAFrameLimitSaysWhenItDrewItsFirstFrame(@TempDir Path dir) throws Exception {
        List<String> command = new ArrayList<>(editorCommand(dir.resolve("steps"), dir.resolve("unsaved.osgt"),
                                                             spider().getPath()));
        int script = command.indexOf("--script");
        command.subList(script, script + 4).clear();  // neither a script nor a save
        command.addAll(script, List.of("--frames", "3"));
        double started = System.currentTimeMillis() / 1e3;
        Child.Ended ended = Child.run(new ProcessBuilder(command).redirectErrorStream(true), Child.LIMIT);
        double finished = System.currentTimeMillis() / 1e3;
        assertEquals(0, ended.exitCode(), ended.output());
        java.util.regex.Matcher drawn = java.util.regex.Pattern.compile("first frame drawn at ([0-9.]+) s")
                .matcher(ended.output());
        assertTrue(drawn.find(), ended.output());
        double at = Double.parseDouble(drawn.group(1));
        assertTrue(started < at && at < finished, started + " < " + at + " < " + finished);
        assertTrue(ended.output().contains("3 frames in"), ended.output());
    }

    /** Parts whose nodes have no name are named by their place in the model, as the HUD shows them. */
    @Test
    void partsWithoutNamesAreNamedByTheirPlace(@TempDir Path dir) throws Exception {
        String second = EditorFilesTest.triangleGeode(2).replace("UniqueID ", "UniqueID 1");
        Path scene = Files.writeString(dir.resolve("two.osgt"), EditorFilesTest.HEADER
            + "osg::Group {\n  UniqueID 1\n  Children 2 {\n" + EditorFilesTest.triangleGeode(2) + second + "  }\n}\n");
        List<String> problems = new ArrayList<>();
        Model model = Loading.load(scene.toFile(), problems);
        assertTrue(model != null, String.join("; ", problems));
        Editor e = new Editor(800, 600, 1, List.of(model));
        try {
            assertEquals(List.of("part 1", "part 2"), e.parts.manipulators.stream().map(e.parts::nameOf).toList());
            assertEquals(1, e.parts.named("part 2"));
            e.clicked(1, false);
            assertEquals("part 2", e.editing.line());
        } finally {
            e.close();
        }
    }

    /** The shapes' own scene: a part is selected by a click and carries the only dragger. */
    @Test
    void onlyTheSelectedPartCarriesADragger() {
        Editor e = new Editor(800, 600, 1);
        SyntheticInput in = new SyntheticInput(e);
        try {
            e.frame();
            for (Manipulator m : e.parts.manipulators) assertEquals(1, m.getNumChildren(), "no dragger before a click");
            in.click(in.centreOf(2), false);
            assertEquals(List.of(e.parts.manipulators.get(2)), new ArrayList<>(e.editing.selected));
            for (int i = 0; i < e.parts.manipulators.size(); ++i) {
                assertEquals(i == 2 ? 2 : 1, e.parts.manipulators.get(i).getNumChildren(), "selection, and the dragger if selected");
            }
            in.click(in.centreOf(0), true);
            assertEquals(2, e.editing.selected.size(), "Shift adds");
            in.click(in.centreOf(2), true);
            assertEquals(List.of(e.parts.manipulators.get(0)), new ArrayList<>(e.editing.selected), "Shift removes");
            in.click(new double[] {790, 10}, false);
            assertTrue(e.editing.selected.isEmpty(), "a click on empty space clears");
        } finally {
            e.close();
        }
    }
}
