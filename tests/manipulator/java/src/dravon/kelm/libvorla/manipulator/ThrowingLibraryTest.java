package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.Test;

/** Run against the throwing test double of the manipulator library. */
class ThrowingLibraryTest {
    private static final String UNKNOWN = "an unknown native exception occurred";

    @Test
    void badAllocBecomesOutOfMemoryError() {
        assertThrows(OutOfMemoryError.class, () -> new Manipulator("throw:bad_alloc"));
        Manipulator manipulator = new Manipulator("fine");
        assertThrows(OutOfMemoryError.class, () -> manipulator.setDraggerType("throw:bad_alloc"));
        ManipulatorHandler handler = new ManipulatorHandler();
        assertThrows(OutOfMemoryError.class, () -> handler.setActive(true));
        handler.setActive(false);
    }

    @Test
    void standardExceptionsBecomeRuntimeExceptionsWithTheirText() {
        RuntimeException e = assertThrows(RuntimeException.class, () -> new Manipulator("throw:runtime_error"));
        assertEquals(RuntimeException.class, e.getClass());
        assertEquals("thrown by the test double", e.getMessage());

        Manipulator manipulator = new Manipulator("fine");
        e = assertThrows(RuntimeException.class, () -> manipulator.removeNodeAtPosition(-1));
        assertEquals("negative position", e.getMessage());

        EditionManager manager = new EditionManager(0);
        e = assertThrows(RuntimeException.class, manager::group);
        assertEquals("group failed", e.getMessage());
        e = assertThrows(RuntimeException.class, () -> manager.changeDragger("throw:runtime_error"));
        assertEquals("thrown by the test double", e.getMessage());
    }

    @Test
    void messageBytesThatAreNotModifiedUtf8AreReplaced() {
        RuntimeException e = assertThrows(RuntimeException.class, () -> new Manipulator("throw:invalid_utf8"));
        assertEquals("bad ? byte and ???? four", e.getMessage());
    }

    @Test
    void anythingElseBecomesARuntimeExceptionSayingSo() {
        RuntimeException e = assertThrows(RuntimeException.class, () -> new Manipulator("throw:int"));
        assertEquals(UNKNOWN, e.getMessage());
        EditionManager manager = new EditionManager(0);
        e = assertThrows(RuntimeException.class, manager::ungroup);
        assertEquals(UNKNOWN, e.getMessage());
    }

    @Test
    void aThrowingGetterGivesTheExceptionAndTheVirtualMachineGoesOn() {
        Manipulator manipulator = new Manipulator("get:throw");
        RuntimeException e = assertThrows(RuntimeException.class, manipulator::getDraggerType);
        assertEquals("getter failed", e.getMessage());
        for (int i = 0; i < 1000; ++i) {
            assertThrows(RuntimeException.class, () -> new Manipulator("throw:int"));
        }
        assertEquals("fine", new Manipulator("fine").getDraggerType());
    }
}
