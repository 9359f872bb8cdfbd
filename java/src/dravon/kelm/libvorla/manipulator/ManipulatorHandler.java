package dravon.kelm.libvorla.manipulator;

/**
 * The window-event handler that lets the user drag the draggers of a viewer's
 * scene: install its handle on the viewer through the binding.
 *
 * <p>Lifetime: the constructor hands out one reference on the native object,
 * which these classes never give back: the object lives as long as that
 * reference, so until the process ends unless the application's own native
 * code (the viewer it adds the handler to, say) gives it back; this binding
 * ships no viewer classes.
 *
 * <p>While active (a new handler is), a button pressed on a dragger drags it,
 * and those events are used up; while inactive, every event passes untouched.
 * A drag ends with a release for its dragger, whether the user lets go,
 * presses again, or the handler is switched off.
 *
 * <p>Threads: {@link #setActive} may be called from any thread at any time, a
 * user interface's for instance, while the viewer's thread handles events;
 * everything else follows the rule of the package overview.
 */
public final class ManipulatorHandler {
    static {
        NativeLibrary.load();
    }

    private final long handle;

    /**
     * Creates an active handler.
     *
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public ManipulatorHandler() {
        handle = native_createManipulatorHandler();
    }

    /**
     * The handle of the native {@code ManipulatorHandler}, which is also its
     * {@code osgGA::GUIEventHandler}; it carries the reference that the
     * constructor took.
     *
     * @return the handle, never 0 for a handler that was created
     */
    public long getHandle() { return handle; }

    /**
     * Switches dragging on or off, from any thread. The handler applies the
     * request at its next event (a viewer sends one every frame); switching
     * off then ends a drag in progress, releasing its dragger.
     *
     * @param active whether the handler drags
     * @throws RuntimeException when the native library fails otherwise
     */
    public void setActive(boolean active) { native_setActive(handle, active); }

    static native long native_createManipulatorHandler();
    static native void native_setActive(long handler, boolean active);
}
