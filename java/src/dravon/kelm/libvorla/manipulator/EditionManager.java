package dravon.kelm.libvorla.manipulator;

/**
 * An editing session over a scene: the scene and the groups being edited in it
 * (usually {@link Manipulator}s), under one native node to put in a viewer.
 *
 * <p>Handles are native addresses in a {@code long}, as the rest of the binding
 * hands them out; 0 stands for no node. The native object holds one reference
 * for this Java object, which is not given back: its lifetime is the process's. *
 * <p>Threads: one thread at a time may use an object, and the scene must not
 * change while a viewer traverses it; the binding takes no locks, so distinct
 * objects may be used from different threads at once.
 */
public final class EditionManager {
    static {
        NativeLibrary.load();
    }

    private final long handle;

    /** A manager for the scene of that handle (0 for none). */
    public EditionManager(long scene) {
        handle = native_createEditionManager(scene);
    }

    /** The handle of the native manager, which is also an {@code osg::Group}. */
    public long getHandle() { return handle; }

    /** The handle of the scene, or 0; no reference comes with it. */
    public long getScene() { return native_getScene(handle); }

    public void setScene(long scene) { native_setScene(handle, scene); }

    /** Adds an edited group, given by the handle of an {@code osg::Group}. */
    public void addNode(long group) { native_addNode(handle, group); }

    public void addNode(Manipulator manipulator) { native_addNode(handle, manipulator.getHandle()); }

    public void removeNode(long node) { native_removeNode(handle, node); }

    public void removeNode(Manipulator manipulator) { native_removeNode(handle, manipulator.getHandle()); }

    public void removeAllNodes() { native_removeAllNodes(handle); }

    /** Gives every edited manipulator a dragger of that type. */
    public void changeDragger(String type) { native_changeDragger(handle, type); }

    public void group() { native_group(handle); }

    public void ungroup() { native_ungroup(handle); }

    /** The number of the manager's own children: the scene, if any, and the edited groups. */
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
