package dravon.kelm.libvorla.editor;

/**
 * For the tests: handovers as a reader taken over in the box could write them, each a triangle
 * beside what it would have the editor's own process do.
 */
final class CraftedHandovers {
    static {
        System.loadLibrary("vorlaeditortestnatives");
    }

    private CraftedHandovers() {}

    /** A text whose font is a file of that name. */
    static final int FONT = 0;
    /** A texture whose image is a file of that name. */
    static final int TEXTURE = 1;
    /** A texture whose image is that file's bytes, held in the handover, for its extension's plugin to decode. */
    static final int INLINE_IMAGE_FILE = 2;
    /** A ProxyNode that names that file. */
    static final int PROXY = 3;
    /** A group that is its own child. */
    static final int CYCLE = 4;

    /** Writes the handover of that kind, naming (or holding) {@code file}, as .osgb to {@code path}. */
    static native boolean write(int kind, String file, String path);
}
