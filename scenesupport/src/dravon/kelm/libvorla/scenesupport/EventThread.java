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

    /** Starts the thread; the result is the handle to stop it with. */
    public static native long start(long handler, long scene);

    /** The number of drags the thread has made so far. */
    public static native int drags(long thread);

    /** Stops the thread and returns the number of drags it made. */
    public static native int stop(long thread);
}
