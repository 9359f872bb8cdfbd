package dravon.kelm.libvorla.manipulator;

/**
 * The window-event handler that lets the user drag the draggers of a viewer's
 * scene; install its handle on the viewer through the binding. A new handler is
 * active. The native object holds one reference for this Java object, which is
 * not given back: its lifetime is the process's.
 *
 * <p>Threads: {@link #setActive} may be called from any thread at any time, a
 * user interface's for instance, while the viewer's thread handles events.
 */
public final class ManipulatorHandler {
    static {
        NativeLibrary.load();
    }

    private final long handle;

    public ManipulatorHandler() {
        handle = native_createManipulatorHandler();
    }

    /** The handle of the native {@code ManipulatorHandler}. */
    public long getHandle() { return handle; }

    /**
     * Switches dragging on or off, from any thread. The handler applies the
     * request at its next event (a viewer sends one every frame); switching
     * off then ends a drag in progress, releasing its dragger.
     */
    public void setActive(boolean active) { native_setActive(handle, active); }

    static native long native_createManipulatorHandler();
    static native void native_setActive(long handler, boolean active);
}
