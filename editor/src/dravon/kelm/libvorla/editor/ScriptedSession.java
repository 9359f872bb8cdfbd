package dravon.kelm.libvorla.editor;

import java.io.File;
import java.util.ArrayList;
import java.util.List;
import java.util.function.Consumer;

/**
 * The scripted sessions, for a machine with no display and for the demo: a PNG of the window
 * after each step, and a callback there (the tests look at the scene then).
 */
final class ScriptedSession {
    /** One step of a scripted session: its caption and picture. */
    record Step(String caption, File picture) {}

    private final Editor e;
    private final SyntheticInput input;
    private final File dir;
    private final Consumer<Step> afterStep;
    private final List<Step> steps = new ArrayList<>();
    /** The part that the session over models dragged, once it has. */
    int draggedPart = -1;

    ScriptedSession(Editor e, File dir, Consumer<Step> afterStep) {
        this.e = e;
        this.input = new SyntheticInput(e);
        this.dir = dir;
        this.afterStep = afterStep;
    }

    ScriptedSession(Editor e, File dir) {
        this(e, dir, step -> { });
    }

    /** The session over the editor's own shapes. */
    List<Step> overShapes() {
        dir.mkdirs();
        e.frame();
        snap("start: nothing selected, no draggers");
        input.click(input.centreOf(0), false);
        snap("click: the red box selected, its dragger on it alone");
        input.press('3');
        snap("key 3: a tab-box dragger on the red box");
        input.drag(input.centreOf(0), 140, 0);
        snap("dragged the red box to the right");
        input.press('2');
        snap("key 2: a trackball dragger");
        HostWindow.resize(e.window, 1024, 640);
        snap("window resized to 1024x640");  // the first frame after the resize
        for (int shape = 1; shape < DemoScene.SHAPES.length; ++shape) input.click(input.centreOf(shape), true);
        snap("shift-clicks: all four shapes selected");
        input.press('g');
        snap("key g: the four shapes grouped");
        input.drag(input.centreOf(1), 160, 0);
        snap("one drag turns the group");
        input.press('h');
        input.drag(input.centreOf(1), -160, 0);
        snap("key h: handler off, a drag moves nothing");
        input.press('h');
        snap("key h: handler on again");
        return steps;
    }

    /** The session over opened models: a drag aimed at the first part. */
    List<Step> overModels() {
        dir.mkdirs();
        e.frame();
        e.frame();
        snap("start: " + e.modelLine());
        input.press('3');
        draggedPart = input.dragTheFirstPart(120, 0);
        snap("dragged the first part");
        return steps;
    }

    /** The session the editor plays: over its models, else over its shapes. */
    List<Step> run() {
        return e.models.isEmpty() ? overShapes() : overModels();
    }

    private void snap(String caption) {
        // A caption names many models: the picture's name keeps its start, within any file system's limit.
        String slug = caption.replaceAll("[^A-Za-z0-9]+", "-").toLowerCase();
        File picture = new File(dir, String.format("%02d-%s.png", steps.size() + 1,
                                                   slug.substring(0, Math.min(slug.length(), 80))));
        if (!HostWindow.writeFrame(e.window, FileName.of(picture).bytes())) {
            throw new IllegalStateException("could not write " + picture);
        }
        Step step = new Step(caption, picture);
        steps.add(step);
        afterStep.accept(step);
    }
}
