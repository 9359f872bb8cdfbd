package dravon.kelm.libvorla.editor;

/**
 * For the editor example only: what the rest of a Java binding would offer
 * around the manipulator classes. Nodes, a viewer with a window and a HUD
 * whose text lines Java sets, keys, and for scripted runs pointer events, a
 * resize and frames written to PNG. Handles are native addresses; each
 * create method hands one reference to the caller.
 */
final class EditorHost {
    static {
        System.loadLibrary("vorlaeditorhost");
    }

    static final int BOX = 0, SPHERE = 1, CONE = 2, GROUND = 3;
    static final int PUSH = 0, MOVE = 1, RELEASE = 2;

    private EditorHost() {}

    static native long createShape(int kind, double x, double y, double z, double size, float r, float g, float b);
    static native long createGroup();
    static native void addChild(long group, long node);

    /** Opens the viewer's window over the scene data, with the HUD put under hudParent; 0 if no window. */
    static native long open(long sceneData, long hudParent, long handler, int width, int height);

    /** Sets the HUD's lines and draws one frame; false once the window is closed. */
    static native boolean frame(long editor, String[] hudLines);

    /** Moves the keys pressed since the last call into the array; returns how many. */
    static native int takeKeys(long editor, int[] into);

    /** A left-button pointer event at a window pixel (y from the top). */
    static native void pointer(long editor, int kind, float x, float y);

    /** A key press and release, as the window would deliver them. */
    static native void key(long editor, int key);

    static native void resize(long editor, int width, int height);

    /** Draws a frame and writes it to a PNG. */
    static native boolean writeFrame(long editor, String path);

    /** The window pixel (x, y from the top) of a world point. */
    static native double[] windowPoint(long editor, double x, double y, double z);

    static native void close(long editor);
}
