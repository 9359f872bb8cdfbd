package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.Test;

/**
 * Run with a malloc that fails above 64 MiB: the virtual machine then cannot
 * copy the characters of an 80 MiB string, returns null and raises nothing.
 * The bridge must say so with an OutOfMemoryError and change nothing.
 */
class StringCopyFailureTest {
    private static final String HUGE = "TrackballDragger".repeat(5 << 20);

    @Test
    void setDraggerTypeThrowsAndLeavesTheTypeAndTheDragger() {
        Manipulator manipulator = new Manipulator("TrackballDragger");
        assertThrows(OutOfMemoryError.class, () -> manipulator.setDraggerType(HUGE));
        DraggerChecks.assertCarries(manipulator, "TrackballDragger");
    }

    @Test
    void changeDraggerThrowsAndLeavesEveryEditedManipulator() {
        EditionManager manager = new EditionManager(0);
        Manipulator first = new Manipulator("TabBoxDragger");
        Manipulator second = new Manipulator("TranslateAxisDragger");
        manager.addNode(first);
        manager.addNode(second);
        assertThrows(OutOfMemoryError.class, () -> manager.changeDragger(HUGE));
        DraggerChecks.assertCarries(first, "TabBoxDragger");
        DraggerChecks.assertCarries(second, "TranslateAxisDragger");
    }

    @Test
    void creatingAManipulatorThrowsAndTheProcessGoesOn() {
        for (int i = 0; i < 20; ++i) assertThrows(OutOfMemoryError.class, () -> new Manipulator(HUGE));
        DraggerChecks.assertCarries(new Manipulator("TrackballDragger"), "TrackballDragger");
    }
}
