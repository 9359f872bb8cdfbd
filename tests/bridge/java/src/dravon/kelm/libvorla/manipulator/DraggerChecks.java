package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;

import dravon.kelm.libvorla.scenesupport.SceneNodes;

/** What the tests check of a manipulator's dragger, from its type and its children. */
final class DraggerChecks {
    private DraggerChecks() {}

    /** The manipulator says that type, and carries a dragger of that class beside its selection. */
    static void assertCarries(Manipulator manipulator, String type) {
        assertEquals(type, manipulator.getDraggerType());
        assertEquals(2, manipulator.getNumChildren(), "the selection and the dragger");
        assertEquals(type, SceneNodes.className(SceneNodes.getChild(manipulator.getHandle(), 1)));
    }
}
