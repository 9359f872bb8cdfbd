package dravon.kelm.libvorla.scenesupport;

/**
 * Scene nodes for the tests and examples, standing in for the rest of the
 * binding, which creates and inspects nodes. Handles are native addresses of
 * {@code osg::Node} (or {@code osg::Group}) objects; each create method hands
 * one reference to the caller.
 */
public final class SceneNodes {
    static {
        System.loadLibrary("vorlascenesupport");
    }

    private SceneNodes() {}

    /** A cube of that edge length, centred at (x, y, z). */
    public static native long createBox(double x, double y, double z, double size);

    /** An empty {@code osg::Group}. */
    public static native long createGroup();

    public static native void addChild(long group, long node);

    /** The child count of an {@code osg::Group}. */
    public static native int getNumChildren(long group);

    /** The handle of a group's child, or 0. */
    public static native long getChild(long group, int position);

    /** The reference count of a node. */
    public static native int referenceCount(long node);

    /** Gives back one reference on a node. */
    public static native void unref(long node);

    /** The class name of a node, as OpenSceneGraph reports it. */
    public static native String className(long node);

    /** The 16 values (row major, as {@code osg::Matrixd} keeps them) of an
     *  {@code osg::MatrixTransform}'s matrix, or null for another node. */
    public static native double[] getMatrix(long transform);

    /** The centre of a node's bounding sphere, in its parent's coordinates. */
    public static native double[] boundCenter(long node);
}
