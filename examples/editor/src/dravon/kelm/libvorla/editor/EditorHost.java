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

    /** Draws a frame and writes it to a PNG, its name the file system's bytes. */
    static native boolean writeFrame(long editor, byte[] path);

    /** The window pixel (x, y from the top) of a world point. */
    static native double[] windowPoint(long editor, double x, double y, double z);

    /**
     * Where a press aimed at a part takes a dragger, its own if it can: a window pixel (x, y from
     * the top) over the part, and the index among the selections of the manipulator whose
     * dragger it takes; null if no pixel of the part reaches a dragger.
     */
    static native double[] grabPoint(long editor, long part, long[] selections);

    static native void close(long editor);

    /** Ctrl and Shift held (or not) for the pointer and key events that follow. */
    static native void modifiers(long editor, boolean ctrl, boolean shift);

    /** A key taken with Ctrl held is its own symbol with this bit, and this one too with Shift. */
    static final int CTRL = 1 << 20, SHIFT = 1 << 21;

    /** A selection's matrix, 16 numbers. */
    static native double[] matrix(long transform);

    static native void setMatrix(long transform, double[] values);

    /**
     * The clicks since the last call: for each, the index among the manipulators of the one whose
     * part it picked (-1 for none), then 1 if Shift was held, else 0.
     */
    static native int[] takeClicks(long editor, long[] manipulators);

    /** Where a click picks that part (a window pixel, y from the top): its centre if no pixel shows it; null if it draws nothing. */
    static native double[] pickPoint(long editor, int part, long[] manipulators);

    /** How many times the left button was released since the last call. */
    static native int takeReleases(long editor);

    /** The group's children, one reference each. */
    static native long[] children(long group);

    /** The node as a selection has moved it (under a transform of its matrix); one reference. */
    static native long placed(long node, long selection);

    /** One selection's matrix given to another. */
    static native void copyMatrix(long from, long to);

    /** The node's name, its bytes. */
    static native byte[] nodeName(long node);

    /** Reads a model file in this process (an .osgb the loader wrote); 0 if it cannot, one reference. */
    static native long readModel(String path);

    /** The model's top-level parts: the children of a plain group at its root, else the model. */
    static native long[] parts(long model);

    /** Gives back one reference on a node. */
    static native void unref(long node);

    /** The node's bound in world space: centre x, y, z and radius. */
    static native double[] worldBound(long node);

    /** Puts the camera at a home position that fits that sphere, and goes there. */
    static native void homeOn(long editor, double x, double y, double z, double radius);

    /**
     * Writes the edited scene, each selection's nodes under a transform of its matrix, into the
     * folder (the current one if empty) under the name, both the file system's bytes: into a
     * staging folder beside the target, checked, then renamed over it with the old file's mode (or,
     * for a file with other hard links and {@code overwrite}, into that file in place). Refuses to
     * replace an opened model (device and inode pairs in {@code opened}) or any other file than the
     * target unless {@code overwrite}. A format whose writer writes by name is written by
     * {@code helper} (the model loader's write mode) in a process of its own. Null on success,
     * else why not, as UTF-8 bytes.
     */
    static native byte[] save(long[] selections, byte[] folder, byte[] name, boolean overwrite, long[] opened,
                              byte[] helper);

    /** The device and inode of the file that a name leads to; null if none. */
    static native long[] identity(byte[] path);

    /** Makes a symbolic link at {@code link} to the file named {@code path} (made absolute); false if not. */
    static native boolean linkModel(byte[] path, byte[] link);

    /**
     * Makes a save under way, and every later one, stop before it puts anything in place (its
     * staging folder removed, the old files as they were) and say so; for the exit, on any thread.
     */
    static native void abandonSave();

    /** The selection of each manipulator that the manager edits now, one reference each. */
    static native long[] editedSelections(long manager);

    /** For the tests: geometries, drawables, vertices, nodes of the editor's kinds, cameras, animated drawables and nodes. */
    static native int[] census(long node);

    /** For the tests: every geometry's own vertex coordinates in traversal order, x, y, z each. */
    static native double[] vertices(long node);
}
