package dravon.kelm.libvorla.editor;

/**
 * The window's input, natively: the keys and releases it collected, and, for sessions with no
 * person at the keys, pointer and key events fed to it as the window would deliver them.
 */
final class HostInput {
    static {
        System.loadLibrary("vorlaeditorhost");
    }

    private HostInput() {}

    static final int PUSH = 0, MOVE = 1, RELEASE = 2;

    /** A key taken with Ctrl held is its own symbol with this bit, and this one too with Shift. */
    static final int CTRL = 1 << 20, SHIFT = 1 << 21;

    /** Moves the keys pressed since the last call into the array; returns how many. */
    static native int takeKeys(long editor, int[] into);

    /** How many times the left button was released since the last call. */
    static native int takeReleases(long editor);

    /** A left-button pointer event at a window pixel (y from the top). */
    static native void pointer(long editor, int kind, float x, float y);

    /** A key press and release, as the window would deliver them. */
    static native void key(long editor, int key);

    /** Ctrl and Shift held (or not) for the pointer and key events that follow. */
    static native void modifiers(long editor, boolean ctrl, boolean shift);
}
