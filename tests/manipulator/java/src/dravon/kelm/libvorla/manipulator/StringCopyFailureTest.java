package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import dravon.kelm.libvorla.scenesupport.SceneNodes;
import org.junit.jupiter.api.Test;

/**
 * Run with a malloc that fails above 64 MiB: the virtual machine then cannot
 * copy the characters of an 80 MiB string, returns null and raises nothing.
 * The bridge must say so with an OutOfMemoryError and change nothing.
 */
class StringCopyFailureTest {
    private static final String HUGE = "TrackballDragger".repeat(5 << 20);

    private static void assertHasItsDragger(Manipulator manipulator, String type) {
        assertEquals(type, manipulator.getDraggerType());
        assertEquals(2, manipulator.getNumChildren());
        assertEquals(type, SceneNodes.className(SceneNodes.getChild(manipulator.getHandle(), 1)));
    }

    @Test
    void setDraggerTypeThrowsAndLeavesTheTypeAndTheDragger() {
        Manipulator manipulator = new Manipulator("TrackballDragger");
        assertThrows(OutOfMemoryError.class, () -> manipulator.setDraggerType(HUGE));
        assertHasItsDragger(manipulator, "TrackballDragger");
    }

    @Test
    void changeDraggerThrowsAndLeavesEveryEditedManipulator() {
        EditionManager manager = new EditionManager(0);
        Manipulator first = new Manipulator("TabBoxDragger");
        Manipulator second = new Manipulator("TranslateAxisDragger");
        manager.addNode(first);
        manager.addNode(second);
        assertThrows(OutOfMemoryError.class, () -> manager.changeDragger(HUGE));
        assertHasItsDragger(first, "TabBoxDragger");
        assertHasItsDragger(second, "TranslateAxisDragger");
    }

    @Test
    void creatingAManipulatorThrowsAndTheProcessGoesOn() {
        for (int i = 0; i < 20; ++i) assertThrows(OutOfMemoryError.class, () -> new Manipulator(HUGE));
        assertHasItsDragger(new Manipulator("TrackballDragger"), "TrackballDragger");
    }
}
