package dravon.kelm.libvorla.manipulator;

/**
 * Nodes moved together by a dragger of a named type, such as
 * {@code "TranslateAxisDragger"} or {@code "TrackballDragger"}.
 *
 * <p>The nodes are kept, in order, in the selection group; positions count them
 * from 0. The native object holds one reference for this Java object, which is
 * not given back: its lifetime is the process's. *
 * <p>Threads: one thread at a time may use an object, and the scene must not
 * change while a viewer traverses it; the binding takes no locks, so distinct
 * objects may be used from different threads at once.
 */
public final class Manipulator {
    static {
        NativeLibrary.load();
    }

    private final long handle;

    /** A manipulator with a dragger of that type; null stands for "". */
    public Manipulator(String draggerType) {
        handle = native_createManipulator(draggerType);
    }

    /** The handle of the native manipulator, which is also an {@code osg::Group}. */
    public long getHandle() { return handle; }

    public void addNode(long node) { native_addNode(handle, node); }

    public void removeNode(long node) { native_removeNode(handle, node); }

    public void removeNodeAtPosition(int position) { native_removeNodeAtPosition(handle, position); }

    public void setChild(int position, long node) { native_setChild(handle, position, node); }

    public void setDraggerType(String type) { native_setDraggerType(handle, type); }

    public String getDraggerType() { return native_getDraggerType(handle); }

    /** The number of the manipulator's own children (its selection and its dragger). */
    public int getNumChildren() { return native_getNumChildren(handle); }

    /**
     * The handle of the selection group, which holds the nodes; each call hands
     * the caller one reference on it, for the binding's node wrappers to own.
     */
    public long getSelection() { return native_getSelection(handle); }

    static native long native_createManipulator(String draggerType);
    static native void native_addNode(long manipulator, long node);
    static native void native_setDraggerType(long manipulator, String type);
    static native String native_getDraggerType(long manipulator);
    static native void native_removeNode(long manipulator, long node);
    static native void native_removeNodeAtPosition(long manipulator, int position);
    static native void native_setChild(long manipulator, int position, long node);
    static native int native_getNumChildren(long manipulator);
    static native long native_getSelection(long manipulator);
}
