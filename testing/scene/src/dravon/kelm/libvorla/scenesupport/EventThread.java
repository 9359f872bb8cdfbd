package dravon.kelm.libvorla.scenesupport;

/**
 * A viewer's event thread for the tests, without a window: a native thread
 * that hands an event handler (the handle of an {@code osgGA::GUIEventHandler},
 * such as a {@code ManipulatorHandler}'s) a stream of drags across the middle
 * of a 640x480 view of the scene, looking at the origin from 10 units along -y.
 */
public final class EventThread {
    static {
        System.loadLibrary("vorlascenesupport");
    }

    private EventThread() {}

    /**
     * Starts the thread; the result is the handle to stop it with. After each
     * drag the thread records the matrix of {@code watched} (a
     * {@code osg::MatrixTransform}'s handle, or 0), for {@link #matrix}.
     */
    public static native long start(long handler, long scene, long watched);

    /**
     * The watched transform's matrix as the event thread recorded it after its
     * latest drag: the scene's own state, read on the thread that changes it.
     */
    public static native double[] matrix(long thread);

    /** The number of drags the thread has made so far. */
    public static native int drags(long thread);

    /** Stops the thread and returns the number of drags it made. */
    public static native int stop(long thread);
}
