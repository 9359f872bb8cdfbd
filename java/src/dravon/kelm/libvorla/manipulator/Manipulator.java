package dravon.kelm.libvorla.manipulator;

/**
 * Nodes moved together by a dragger of a named type, such as
 * {@code "TranslateAxisDragger"} or {@code "TrackballDragger"}.
 *
 * <p>Lifetime: the constructor and each {@link #getSelection()} hand out one
 * reference on a native object, which these classes never give back: the
 * object lives as long as that reference, so until the process ends unless
 * the application's own native code gives it back (this binding ships no
 * node classes that own references and release them). A manipulator that
 * {@link #wrap} gives takes no reference: it lives as long as whatever holds
 * the native object (a manager, say).
 *
 * <p>Handles: native objects travel as handles, their address in a
 * {@code long}, as the rest of the binding hands them out; 0 stands for no
 * node. A handle passed in is borrowed: no reference is taken on it or given
 * back. It must be 0 or the handle of a live object of the class its
 * parameter names; anything else (a made-up number, a manager where a node of
 * another class is expected, an object already gone) cannot be detected and
 * usually brings the process down, as in every binding that hands out
 * addresses.
 * <p>The nodes are kept, in order, in the selection group; positions count
 * them from 0, and positions with no node are ignored. A node that would make
 * a cycle in the scene graph (the manipulator, its selection, or a group above
 * them) is ignored as 0 is. Strings travel as the virtual machine's modified
 * UTF-8, byte for byte, both ways.
 *
 * <p>Threads: see the package overview. In short, one thread at a time per
 * scene graph (every object linked into it), and not while a viewer
 * traverses it; separate graphs may be used from different threads at once.
 *
 * <p>Errors: a failure in the native library reaches the caller as an
 * exception: {@link OutOfMemoryError} when memory runs out (a string the
 * virtual machine cannot copy included), {@link IllegalArgumentException} for
 * a string longer than the virtual machine can copy, {@link RuntimeException}
 * otherwise. A call that throws changes nothing.
 */
public final class Manipulator {
    static {
        NativeLibrary.load();
    }

    private final long handle;

    /**
     * Creates a manipulator with no nodes and a dragger of that type.
     *
     * @param draggerType the dragger type; an unknown name is kept and gives no
     *     dragger, and null stands for {@code ""}
     * @throws IllegalArgumentException for a string longer than the virtual
     *     machine can copy whole (JDKs before 24)
     * @throws OutOfMemoryError when native memory runs out, a string the
     *     virtual machine cannot copy included
     * @throws RuntimeException when the native library fails otherwise
     */
    public Manipulator(String draggerType) {
        handle = native_createManipulator(draggerType);
    }

    private Manipulator(long handle) {
        this.handle = handle;
    }

    /**
     * A Java manipulator for a native one that already exists, for example
     * a child of an {@link EditionManager} after {@link EditionManager#group}
     * or {@link EditionManager#ungroup}, whose handle the application's node
     * code gives. It takes no reference (the handle is borrowed, as every
     * handle passed in is) and makes no native call.
     *
     * @param handle the handle of a live native {@code Manipulator}; as for
     *     every handle, anything else cannot be detected and usually brings
     *     the process down
     * @return a manipulator whose calls act on that native object
     * @throws IllegalArgumentException for 0, which stands for no node
     */
    public static Manipulator wrap(long handle) {
        if (handle == 0) throw new IllegalArgumentException("0 is no manipulator");
        return new Manipulator(handle);
    }

    /**
     * The handle of the native manipulator, which is also an {@code osg::Group};
     * it carries the reference that the constructor took (none for one that
     * {@link #wrap} gave).
     *
     * @return the handle, never 0 for a manipulator that was created
     */
    public long getHandle() { return handle; }

    /**
     * Adds a node to the selection; 0, a node already there, or one that would
     * make a cycle is ignored.
     *
     * @param node the handle of an {@code osg::Node}
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public void addNode(long node) { native_addNode(handle, node); }

    /**
     * Removes a node from the selection, if it is there.
     *
     * @param node the handle of an {@code osg::Node}, or 0 (ignored)
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public void removeNode(long node) { native_removeNode(handle, node); }

    /**
     * Removes the node at that position of the selection, if there is one.
     *
     * @param position the position, from 0
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public void removeNodeAtPosition(int position) { native_removeNodeAtPosition(handle, position); }

    /**
     * Puts a node in place of the one at that position of the selection;
     * ignored for 0, a position with no node, a node already in the selection,
     * or a node that would make a cycle.
     *
     * @param position the position, from 0
     * @param node the handle of an {@code osg::Node}
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public void setChild(int position, long node) { native_setChild(handle, position, node); }

    /**
     * Replaces the dragger by one of the new type; the nodes and where they
     * were moved to stay.
     *
     * @param type the dragger type; an unknown name is kept and gives no
     *     dragger, and null stands for {@code ""}
     * @throws IllegalArgumentException for a string longer than the virtual
     *     machine can copy whole (JDKs before 24)
     * @throws OutOfMemoryError when native memory runs out, a string the
     *     virtual machine cannot copy included
     * @throws RuntimeException when the native library fails otherwise
     */
    public void setDraggerType(String type) { native_setDraggerType(handle, type); }

    /**
     * The dragger type as it was last given.
     *
     * @return the type, equal to the string given (null comes back as {@code ""})
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public String getDraggerType() { return native_getDraggerType(handle); }

    /**
     * The number of the manipulator's own children: its selection and, for a
     * known type, its dragger.
     *
     * @return the child count
     * @throws RuntimeException when the native library fails otherwise
     */
    public int getNumChildren() { return native_getNumChildren(handle); }

    /**
     * The selection group, which holds the nodes. Each call hands the caller
     * one reference on it, which these classes never give back: the caller's
     * native code owns it (this binding ships no node classes to release it).
     *
     * @return the handle of the selection's {@code osg::Group}, never 0
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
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
