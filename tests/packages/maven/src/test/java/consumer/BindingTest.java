package consumer;

import static org.junit.jupiter.api.Assertions.assertEquals;

import dravon.kelm.libvorla.manipulator.EditionManager;
import dravon.kelm.libvorla.manipulator.Manipulator;
import org.junit.jupiter.api.Test;

class BindingTest {
    @Test
    void groupsTwoManipulatorsThroughTheInstalledBridge() {
        EditionManager manager = new EditionManager(0);
        Manipulator first = new Manipulator("TranslateAxisDragger");
        Manipulator second = new Manipulator("TrackballDragger");
        first.addNode(new Manipulator("").getHandle());
        second.addNode(new Manipulator("").getHandle());
        manager.addNode(first);
        manager.addNode(second);
        manager.group();
        assertEquals(1, manager.getNumChildren());
        assertEquals("", new Manipulator("").getDraggerType());
    }
}
