package dravon.kelm.libvorla.editor;

import java.util.List;

/**
 * Input as a person makes it, for sessions with no person at the keys (scripts, playback, tests):
 * pointer and key events fed to the window, a frame after each as the window would deliver them,
 * aimed where a person would aim at what they see.
 */
final class SyntheticInput {
    private final Editor e;

    SyntheticInput(Editor e) {
        this.e = e;
    }

    /** The window pixel of the centre of one of the editor's own shapes. */
    double[] centreOf(int shape) {
        DemoScene.Shape s = DemoScene.SHAPES[shape];
        return HostWindow.windowPoint(e.window, s.x(), s.y(), s.z());
    }

    /** The window pixel of a manipulator's part, where it is now. */
    double[] centreOfPart(int part) {
        double[] b = e.parts.worldBound(part);
        return HostWindow.windowPoint(e.window, b[0], b[1], b[2]);
    }

    /** Where a click picks that part, as a person aims at what they see of it. */
    double[] pickPointOf(int part) {
        double[] at = HostPicking.pickPoint(e.window, part, e.parts.handles());
        return at != null ? at : centreOfPart(part);
    }

    /** A left click at a window pixel (y from the top), Shift held or not; the HUD shows what it picked. */
    void click(double[] at, boolean shift) {
        HostInput.modifiers(e.window, false, shift);
        HostInput.pointer(e.window, HostInput.MOVE, (float) at[0], (float) at[1]);
        e.frame();
        HostInput.pointer(e.window, HostInput.PUSH, (float) at[0], (float) at[1]);
        HostInput.pointer(e.window, HostInput.RELEASE, (float) at[0], (float) at[1]);
        e.frame();  // the click arrives
        HostInput.modifiers(e.window, false, false);
        e.frame();  // the HUD shows what it picked
    }

    /** Selects the part by a click where it is seen. */
    void select(int part) {
        click(pickPointOf(part), false);
    }

    /** A key pressed with Ctrl (and Shift) held, as the window delivers it. */
    void pressWith(boolean ctrl, boolean shift, int key) {
        HostInput.modifiers(e.window, ctrl, shift);
        HostInput.key(e.window, key);
        e.frame();
        HostInput.modifiers(e.window, false, false);
        e.frame();
    }

    void press(int key) {
        HostInput.key(e.window, key);
        e.frame();  // the key arrives
        e.frame();  // the HUD shows what it did
    }

    /** A left-button drag from a window pixel, by (dx, dy), a frame per event. */
    void drag(double[] from, double dx, double dy) {
        HostInput.pointer(e.window, HostInput.MOVE, (float) from[0], (float) from[1]);
        e.frame();
        HostInput.pointer(e.window, HostInput.PUSH, (float) from[0], (float) from[1]);
        e.frame();
        for (int i = 1; i <= 8; ++i) {
            HostInput.pointer(e.window, HostInput.MOVE, (float) (from[0] + dx * i / 8), (float) (from[1] + dy * i / 8));
            e.frame();
        }
        HostInput.pointer(e.window, HostInput.RELEASE, (float) (from[0] + dx), (float) (from[1] + dy));
        e.frame();
    }

    /**
     * A drag from a part's dragger (where a press takes it), by (dx, dy) window pixels; returns
     * the part whose dragger the press took (the part itself when none did: it drags from its
     * centre).
     */
    int dragPart(int part, double dx, double dy) {
        long[] selections = e.parts.selections();
        double[] grab = HostPicking.grabPoint(e.window, selections[part], selections);
        for (long selection : selections) HostNodes.unref(selection);
        drag(grab != null ? grab : centreOfPart(part), dx, dy);
        return grab != null ? (int) grab[2] : part;
    }

    /**
     * The drag over models, aimed at the first part with geometry, selected first: from a pixel
     * over it where a press takes its dragger, else one where a press takes the dragger of a part
     * in front of it (whose part then moves); at its centre when no pixel takes any. Returns the
     * part that moved.
     */
    int dragTheFirstPart(double dx, double dy) {
        int first = e.parts.firstWithGeometry();
        e.select(List.of(e.parts.manipulators.get(first)));
        e.frame();
        return dragPart(first, dx, dy);
    }
}
