package dravon.kelm.libvorla.manipulator;

/** For tests outside the package: a manipulator's natives by its handle, as the scene gives it. */
public final class ByHandle {
    private ByHandle() {}

    public static long selection(long manipulator) { return Manipulator.native_getSelection(manipulator); }

    public static String draggerType(long manipulator) { return Manipulator.native_getDraggerType(manipulator); }
}
