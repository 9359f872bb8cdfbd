package dravon.kelm.libvorla.manipulator;

/**
 * An editing session over a scene: the scene and the groups being edited in it
 * (usually {@link Manipulator}s), under one native node to put in a viewer.
 *
 * <p>Lifetime: the constructor hands out one reference on the native object,
 * which these classes never give back: the object lives as long as that
 * reference, so until the process ends unless the application's own native
 * code gives it back (this binding ships no node classes that release
 * references). Its children, after {@link #group} or {@link #ungroup} too,
 * are reached through the application's node code; {@link Manipulator#wrap}
 * turns the handle of one that is a manipulator into a {@link Manipulator}.
 *
 * <p>Handles: native objects travel as handles, their address in a
 * {@code long}, as the rest of the binding hands them out; 0 stands for no
 * node. A handle passed in is borrowed: no reference is taken on it or given
 * back. It must be 0 or the handle of a live object of the class its
 * parameter names; anything else (a made-up number, a manager where a node of
 * another class is expected, an object already gone) cannot be detected and
 * usually brings the process down, as in every binding that hands out
 * addresses.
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
public final class EditionManager {
    static {
        NativeLibrary.load();
    }

    private final long handle;

    /**
     * Creates a manager for a scene.
     *
     * @param scene the handle of the scene's {@code osg::Node}, or 0 for none
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public EditionManager(long scene) {
        handle = native_createEditionManager(scene);
    }

    /**
     * The handle of the native manager, which is also an {@code osg::Group} to
     * put in a viewer; it carries the reference that the constructor took.
     *
     * @return the handle, never 0 for a manager that was created
     */
    public long getHandle() { return handle; }

    /**
     * The scene.
     *
     * @return the handle of the scene, or 0 for none; no reference comes with it
     * @throws RuntimeException when the native library fails otherwise
     */
    public long getScene() { return native_getScene(handle); }

    /**
     * Replaces the scene; the edited groups stay. A node that would make a
     * cycle (the manager itself or a group above it) is ignored.
     *
     * @param scene the handle of the new scene's {@code osg::Node}, or 0 to remove it
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public void setScene(long scene) { native_setScene(handle, scene); }

    /**
     * Adds an edited group. 0, the scene, a group already edited, or one that
     * would make a cycle is ignored.
     *
     * @param group the handle of an {@code osg::Group}, usually a manipulator's
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public void addNode(long group) { native_addNode(handle, group); }

    /**
     * Adds a manipulator as an edited group, as {@link #addNode(long)} does.
     *
     * @param manipulator the manipulator; not null
     */
    public void addNode(Manipulator manipulator) { native_addNode(handle, manipulator.getHandle()); }

    /**
     * Removes an edited group, if it is one; the scene is never removed so.
     *
     * @param node the handle of the node to remove, or 0 (ignored)
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public void removeNode(long node) { native_removeNode(handle, node); }

    /**
     * Removes a manipulator from the edited groups, as {@link #removeNode(long)} does.
     *
     * @param manipulator the manipulator; not null
     */
    public void removeNode(Manipulator manipulator) { native_removeNode(handle, manipulator.getHandle()); }

    /**
     * Removes every edited group; the scene stays.
     *
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public void removeAllNodes() { native_removeAllNodes(handle); }

    /**
     * Gives every edited manipulator a dragger of that type; the scene is left
     * alone, whatever its class.
     *
     * @param type the dragger type, such as {@code "TrackballDragger"}; null stands
     *     for {@code ""}, which gives no dragger
     * @throws IllegalArgumentException for a string longer than the virtual
     *     machine can copy whole (JDKs before 24)
     * @throws OutOfMemoryError when native memory runs out, a string the
     *     virtual machine cannot copy included
     * @throws RuntimeException when the native library fails otherwise
     */
    public void changeDragger(String type) { native_changeDragger(handle, type); }

    /**
     * Merges the edited manipulators, when there are two or more, into one with
     * the dragger type of the first; every node keeps where it was moved to.
     * The nodes move: a merged manipulator that a caller still holds is left
     * empty, out of the manager. A node that its manipulator had moved is held
     * in the merged selection under a transform of that move; the
     * manipulators' {@link Manipulator#addNode addNode},
     * {@link Manipulator#removeNode removeNode} and
     * {@link Manipulator#setChild setChild} take the node itself for it, here
     * and after {@link #ungroup}.
     *
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public void group() { native_group(handle); }

    /**
     * Splits each edited manipulator that holds several nodes into one
     * manipulator per node, with the same dragger type and placement. The
     * nodes move: a split manipulator that a caller still holds is left empty,
     * out of the manager.
     *
     * @throws OutOfMemoryError when native memory runs out
     * @throws RuntimeException when the native library fails otherwise
     */
    public void ungroup() { native_ungroup(handle); }

    /**
     * The number of the manager's own children: the scene, if any, and the
     * edited groups.
     *
     * @return the child count
     * @throws RuntimeException when the native library fails otherwise
     */
    public int getNumChildren() { return native_getNumChildren(handle); }

    static native long native_createEditionManager(long scene);
    static native long native_getScene(long manager);
    static native void native_setScene(long manager, long scene);
    static native void native_addNode(long manager, long group);
    static native void native_removeNode(long manager, long node);
    static native void native_removeAllNodes(long manager);
    static native void native_changeDragger(long manager, String type);
    static native void native_group(long manager);
    static native void native_ungroup(long manager);
    static native int native_getNumChildren(long manager);
}
