package dravon.kelm.libvorla.editor;

/** Picking, natively: what the clicks picked, and where a person aims to pick a part or take its dragger. */
final class HostPicking {
    static {
        System.loadLibrary("vorlaeditorhost");
    }

    private HostPicking() {}

    /**
     * The clicks since the last call: for each, the index among the manipulators of the one whose
     * part it picked (-1 for none), then 1 if Shift was held, else 0.
     */
    static native int[] takeClicks(long editor, long[] manipulators);

    /** Where a click picks that part (a window pixel, y from the top): its centre if no pixel shows it; null if it draws nothing. */
    static native double[] pickPoint(long editor, int part, long[] manipulators);

    /**
     * Where a press aimed at a part takes a dragger, its own if it can: a window pixel (x, y from
     * the top) over the part, and the index among the selections of the manipulator whose
     * dragger it takes; null if no pixel of the part reaches a dragger.
     */
    static native double[] grabPoint(long editor, long part, long[] selections);
}
