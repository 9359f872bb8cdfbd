package dravon.kelm.libvorla.editor;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import dravon.kelm.libvorla.manipulator.Manipulator;
import dravon.kelm.libvorla.scenesupport.SceneNodes;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.function.IntPredicate;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The editor's scripted session under a real X server, checked from its
 * pictures and from the scene, read through the bridge and the scene support
 * library at each step.
 */
class EditorScriptTest {
    /** What the scene was after a step: the edited manipulators' transforms and dragger types. */
    record State(List<double[]> transforms, List<String> types, BufferedImage picture) {}

    /** The state after each step, by the step's caption. */
    static final Map<String, State> states = new LinkedHashMap<>();
    static Editor editor;
    /** The session's pictures; JUnit deletes it afterwards. */
    @TempDir static Path scriptDir;

    @BeforeAll
    static void runTheScript() throws IOException {
        System.setProperty("java.awt.headless", "true");
        File dir = scriptDir.toFile();
        editor = new Editor(800, 600, 1);
        List<ScriptedSession.Step> steps = new ScriptedSession(editor, dir, step -> {
            List<double[]> transforms = new ArrayList<>();
            List<String> types = new ArrayList<>();
            long manager = editor.parts.manager.getHandle();
            for (int i = 1; i < SceneNodes.getNumChildren(manager); ++i) {
                Manipulator manipulator = Manipulator.wrap(SceneNodes.getChild(manager, i));
                long selection = manipulator.getSelection();
                transforms.add(SceneNodes.getMatrix(selection));
                SceneNodes.unref(selection);
                types.add(manipulator.getDraggerType());
            }
            try {
                states.put(step.caption(), new State(transforms, types, ImageIO.read(step.picture())));
            } catch (IOException e) {
                throw new IllegalStateException(e);
            }
        }).overShapes();
        editor.close();
        // Each step's picture is the whole window as it was then: 800x600, 1024x640 from the resize on.
        boolean resized = false;
        for (ScriptedSession.Step step : steps) {
            resized |= step.caption().startsWith("window resized");
            BufferedImage picture = states.get(step.caption()).picture();
            assertEquals(resized ? List.of(1024, 640) : List.of(800, 600), List.of(picture.getWidth(), picture.getHeight()),
                         step.caption());
        }
        assertTrue(resized, "the script resizes the window: " + states.keySet());
        // No contact sheet here: JDK 17's own font rasterizer trips -Xcheck:jni
        // when it draws the captions (the demo draws it without the check).
    }

    /** The state after the step whose caption begins so. */
    static State stateAfter(String captionStart) {
        for (Map.Entry<String, State> step : states.entrySet()) {
            if (step.getKey().startsWith(captionStart)) return step.getValue();
        }
        throw new AssertionError("no step \"" + captionStart + "...\" in " + states.keySet());
    }

    static int[] rgb(BufferedImage image, int x, int y) {
        int p = image.getRGB(x, y);
        return new int[] {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
    }

    static boolean red(int p) { return ((p >> 16) & 0xFF) > 110 && ((p >> 8) & 0xFF) < 70 && (p & 0xFF) < 70; }

    static boolean blue(int p) { return (p & 0xFF) > 110 && ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 120; }

    static boolean panelFrame(int p) {
        return ((p >> 16) & 0xFF) > 225 && ((p >> 8) & 0xFF) > 225 && (p & 0xFF) > 225;
    }

    /** The centroid of the pixels of a colour above the HUD's band, and how many there are. */
    static double[] centroid(BufferedImage image, IntPredicate colour) {
        double x = 0, y = 0;
        int n = 0;
        for (int j = 0; j < image.getHeight() - 140; ++j) {
            for (int i = 0; i < image.getWidth(); ++i) {
                if (colour.test(image.getRGB(i, j))) {
                    x += i;
                    y += j;
                    ++n;
                }
            }
        }
        return new double[] {x / n, y / n, n};
    }

    /** The HUD panel's frame: left, bottom (from the image's bottom), width, height. */
    static int[] panel(BufferedImage image) {
        int left = Integer.MAX_VALUE, right = -1, top = Integer.MAX_VALUE, bottom = -1;
        for (int j = image.getHeight() / 2; j < image.getHeight(); ++j) {
            for (int i = 0; i < image.getWidth(); ++i) {
                if (panelFrame(image.getRGB(i, j))) {
                    left = Math.min(left, i);
                    right = Math.max(right, i);
                    top = Math.min(top, j);
                    bottom = Math.max(bottom, j);
                }
            }
        }
        return new int[] {left, image.getHeight() - 1 - bottom, right - left + 1, bottom - top + 1};
    }

    @Test
    void theDraggedShapeMovesOnScreenAndInTheScene() {
        State before = stateAfter("key 3"), after = stateAfter("dragged the red box");
        double[] from = centroid(before.picture(), EditorScriptTest::red);
        double[] to = centroid(after.picture(), EditorScriptTest::red);
        assertTrue(from[2] > 500 && to[2] > 500, "the red box is in view");
        assertTrue(to[0] - from[0] > 30, "the red box moved right on screen: " + from[0] + " -> " + to[0]);
        assertFalse(java.util.Arrays.equals(before.transforms().get(0), after.transforms().get(0)),
                    "its transform changed");
        for (int i = 1; i < 4; ++i) {
            assertArrayEquals(before.transforms().get(i), after.transforms().get(i), "the other shapes stayed");
        }
    }

    @Test
    void theHudPanelKeepsItsPixelSizeAndCornerOnTheFirstFrameAfterTheResize() {
        BufferedImage small = stateAfter("key 2").picture(), large = stateAfter("window resized").picture();
        assertEquals(800, small.getWidth());
        assertEquals(1024, large.getWidth());
        int[] before = panel(small), after = panel(large);
        assertArrayEquals(before, after, "left, bottom, width, height");
        assertEquals(12, before[0]);
        assertEquals(12, before[1]);
    }

    /** Every line of the HUD's text stays inside its panel: nothing of it right of the frame. */
    @Test
    void theHudTextFitsItsPanel() {
        for (String step : List.of("start", "click", "shift-clicks", "window resized")) {
            BufferedImage image = stateAfter(step).picture();
            int[] frame = panel(image);
            int top = image.getHeight() - frame[1] - frame[3];
            for (int j = top; j < top + frame[3]; ++j) {
                for (int i = frame[0] + frame[2]; i < image.getWidth(); ++i) {
                    int[] c = rgb(image, i, j);
                    assertFalse(c[2] > 150 && c[1] > 120, step + ": text at " + i + ", " + j + " is right of the panel");
                }
            }
        }
    }

    @Test
    void theKeyChoosesTheDraggerTypeAndTheHudSaysSo() {
        // Only the selected part carries a dragger; a type key changes the selection's.
        assertEquals(List.of("", "", "", ""), stateAfter("start").types());
        assertEquals(List.of("TranslateAxisDragger", "", "", ""), stateAfter("click").types());
        assertEquals(List.of("TabBoxDragger", "", "", ""), stateAfter("key 3").types());
        assertEquals(List.of("TrackballDragger", "", "", ""), stateAfter("key 2").types());
        assertEquals(List.of("TrackballDragger", "TrackballDragger", "TrackballDragger", "TrackballDragger"),
                     stateAfter("shift-clicks").types());
        assertEquals(List.of("TrackballDragger"), stateAfter("key g").types());
        int[] frame = panel(stateAfter("click").picture());
        BufferedImage a = stateAfter("click").picture(), b = stateAfter("key 3").picture();
        boolean changed = false;
        int top = a.getHeight() - frame[1] - frame[3];
        for (int j = top; j < top + frame[3] && !changed; ++j) {
            for (int i = frame[0]; i < frame[0] + frame[2] && !changed; ++i) changed = a.getRGB(i, j) != b.getRGB(i, j);
        }
        assertTrue(changed, "the HUD's text changed");
    }

    @Test
    void afterGroupingOneDragMovesBothShapes() {
        State grouped = stateAfter("key g"), dragged = stateAfter("one drag turns the group");
        assertEquals(1, grouped.types().size(), "one edited group");
        double[] redBefore = centroid(grouped.picture(), EditorScriptTest::red);
        double[] redAfter = centroid(dragged.picture(), EditorScriptTest::red);
        double[] blueBefore = centroid(grouped.picture(), EditorScriptTest::blue);
        double[] blueAfter = centroid(dragged.picture(), EditorScriptTest::blue);
        assertTrue(Math.hypot(redAfter[0] - redBefore[0], redAfter[1] - redBefore[1]) > 20, "the red box moved");
        assertTrue(Math.hypot(blueAfter[0] - blueBefore[0], blueAfter[1] - blueBefore[1]) > 20, "the blue cone moved");
        assertFalse(java.util.Arrays.equals(grouped.transforms().get(0), dragged.transforms().get(0)));
    }

    @Test
    void withTheHandlerOffNothingMoves() {
        State on = stateAfter("one drag turns the group"), off = stateAfter("key h: handler off");
        for (int i = 0; i < on.transforms().size(); ++i) {
            assertArrayEquals(on.transforms().get(i), off.transforms().get(i), "transform " + i);
        }
        BufferedImage a = on.picture(), b = off.picture();
        int[] frame = panel(a);
        int panelTop = a.getHeight() - frame[1] - frame[3];
        for (int j = 0; j < a.getHeight(); ++j) {
            for (int i = 0; i < a.getWidth(); ++i) {
                boolean inHud = i >= frame[0] && i < frame[0] + frame[2] && j >= panelTop && j < panelTop + frame[3];
                if (!inHud && a.getRGB(i, j) != b.getRGB(i, j)) {
                    throw new AssertionError("pixel " + i + ", " + j + " changed outside the HUD");
                }
            }
        }
    }

    @Test
    void aResizeToOnePixelAndBackLeavesTheHudRightAndUnknownKeysDoNothing(@TempDir Path frames) throws IOException {
        Editor e = new Editor(800, 600, 1);
        SyntheticInput in = new SyntheticInput(e);
        try {
            File before = frames.resolve("before.png").toFile();
            File after = frames.resolve("after.png").toFile();
            e.frame();
            assertTrue(HostWindow.writeFrame(e.window, FileName.of(before).bytes()));
            HostWindow.resize(e.window, 1, 1);
            e.frame();
            for (int key : new int[] {'q', 'Z', '9', 0xFF50, ' '}) in.press(key);  // none of them a key of the editor's
            HostWindow.resize(e.window, 800, 600);
            assertTrue(HostWindow.writeFrame(e.window, FileName.of(after).bytes()));
            assertArrayEquals(panel(ImageIO.read(before)), panel(ImageIO.read(after)));
            assertEquals("TranslateAxisDragger", e.editing.draggerType);
            assertTrue(e.active);

            // A window with no area (minimised) and back: the view keeps working,
            // and a drag on a tab box moves its shape.
            in.click(in.centreOf(0), false);
            in.press('3');
            for (int[] size : new int[][] {{0, 0}, {800, 0}, {0, 600}}) {
                HostWindow.resize(e.window, size[0], size[1]);
                e.frame();
            }
            HostWindow.resize(e.window, 800, 600);
            e.frame();
            double[] beforeDrag = SceneNodes.getMatrix(e.parts.manipulators.get(0).getSelection());
            in.drag(in.centreOf(0), 140, 0);
            double[] afterDrag = SceneNodes.getMatrix(e.parts.manipulators.get(0).getSelection());
            assertFalse(java.util.Arrays.equals(beforeDrag, afterDrag), "a drag after an empty size moves the shape");
            for (double v : afterDrag) assertFalse(Double.isNaN(v), "the moved shape's matrix is a number");
            for (double v : beforeDrag) assertFalse(Double.isNaN(v));

            // A drag that starts off every dragger, in the empty sky, moves nothing.
            List<double[]> still = new ArrayList<>();
            for (Manipulator m : e.parts.manipulators) still.add(SceneNodes.getMatrix(m.getSelection()));
            in.drag(new double[] {760, 40}, -300, 200);
            for (int i = 0; i < still.size(); ++i) {
                assertArrayEquals(still.get(i), SceneNodes.getMatrix(e.parts.manipulators.get(i).getSelection()));
            }
        } finally {
            e.close();
        }
    }
}
