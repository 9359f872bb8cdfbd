package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertNotEquals;

import org.junit.jupiter.api.Test;

class ManipulatorHandlerTest {
    @Test
    void switchesOnAndOff() {
        ManipulatorHandler handler = new ManipulatorHandler();
        assertNotEquals(0, handler.getHandle());
        handler.setActive(false);
        handler.setActive(true);
        handler.setActive(true);
    }

    @Test
    void setActiveOnAZeroHandleDoesNothing() {
        ManipulatorHandler.native_setActive(0, true);
        ManipulatorHandler.native_setActive(0, false);
    }

    @Test
    void eachHandlerIsItsOwnObject() {
        assertNotEquals(new ManipulatorHandler().getHandle(), new ManipulatorHandler().getHandle());
    }
}
