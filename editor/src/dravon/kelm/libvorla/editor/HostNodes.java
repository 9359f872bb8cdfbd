package dravon.kelm.libvorla.editor;

/**
 * Nodes, natively: what the rest of a Java binding would offer around the manipulator classes.
 * Handles are native addresses; each method that hands out a node hands one reference with it.
 */
final class HostNodes {
    static {
        System.loadLibrary("vorlaeditorhost");
    }

    private HostNodes() {}

    static final int BOX = 0, SPHERE = 1, CONE = 2, GROUND = 3;

    static native long createShape(int kind, double x, double y, double z, double size, float r, float g, float b);

    static native long createGroup();

    static native void addChild(long group, long node);

    /** The group's children, one reference each. */
    static native long[] children(long group);

    /** The node as a selection has moved it (under a transform of its matrix); one reference. */
    static native long placed(long node, long selection);

    /** A selection's matrix, 16 numbers. */
    static native double[] matrix(long transform);

    static native void setMatrix(long transform, double[] values);

    /** One selection's matrix given to another. */
    static native void copyMatrix(long from, long to);

    /** The node's name, its bytes. */
    static native byte[] nodeName(long node);

    /** The model's top-level parts: the children of a plain group at its root, else the model. */
    static native long[] parts(long model);

    /** Gives back one reference on a node. */
    static native void unref(long node);

    /** The node's bound in world space: centre x, y, z and radius. */
    static native double[] worldBound(long node);

    /** The selection of each manipulator that the manager edits now, one reference each. */
    static native long[] editedSelections(long manager);
}
