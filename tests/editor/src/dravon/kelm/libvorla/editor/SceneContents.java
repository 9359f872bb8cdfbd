package dravon.kelm.libvorla.editor;

/** For the tests: what a saved or read model holds, natively. */
final class SceneContents {
    static {
        System.loadLibrary("vorlaeditortestnatives");
    }

    private SceneContents() {}

    /** Geometries, drawables, vertices, nodes of the editor's kinds, cameras, animated drawables and nodes. */
    static native int[] census(long node);

    /** Every geometry's own vertex coordinates in traversal order, x, y, z each. */
    static native double[] vertices(long node);
}
