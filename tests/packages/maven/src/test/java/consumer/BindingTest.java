package consumer;

import static org.junit.jupiter.api.Assertions.assertEquals;

import dravon.kelm.libvorla.manipulator.EditionManager;
import dravon.kelm.libvorla.manipulator.Manipulator;
import org.junit.jupiter.api.Test;

class BindingTest {
    @Test
    void changesTheDraggersThroughTheInstalledBridge() {
        Manipulator edited = new Manipulator("TranslateAxisDragger");
        EditionManager manager = new EditionManager(new Manipulator("").getHandle());
        manager.addNode(edited);
        manager.changeDragger("TabPlaneDragger");
        assertEquals("TabPlaneDragger", edited.getDraggerType());
        assertEquals(2, manager.getNumChildren(), "the scene and the edited manipulator");
    }
}
