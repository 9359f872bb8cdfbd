package dravon.kelm.libvorla.editor;

/**
 * The editor's window, natively: a viewer over the scene with a CameraHUD whose text lines Java
 * sets, its frames, its view's home, and pictures of its frames. The handle is a native address.
 */
final class HostWindow {
    static {
        System.loadLibrary("vorlaeditorhost");
    }

    private HostWindow() {}

    /** Opens the viewer's window over the scene data, with the HUD put under hudParent; 0 if no window. */
    static native long open(long sceneData, long hudParent, long handler, int width, int height);

    /** Sets the HUD's lines and draws one frame; false once the window is closed. */
    static native boolean frame(long editor, String[] hudLines);

    static native void resize(long editor, int width, int height);

    /** Draws a frame and writes it to a PNG, its name the file system's bytes. */
    static native boolean writeFrame(long editor, byte[] path);

    /** The window pixel (x, y from the top) of a world point. */
    static native double[] windowPoint(long editor, double x, double y, double z);

    /** Puts the camera at a home position that fits that sphere, and goes there. */
    static native void homeOn(long editor, double x, double y, double z, double radius);

    static native void close(long editor);
}
