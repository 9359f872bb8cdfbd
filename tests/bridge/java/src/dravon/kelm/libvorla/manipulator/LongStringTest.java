package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/**
 * A string of more than 2^31 - 1 bytes of modified UTF-8 (1.1 billion
 * two-byte characters). HotSpot before JDK 24 copies only its first
 * 2^31 - 2 bytes and says nothing; the bridge must raise an exception rather
 * than hand the library a cut string. Later JDKs copy it whole, and it must
 * then arrive whole.
 */
class LongStringTest {
    @Test
    void aStringLongerThanTheVirtualMachineCanCopyIsNeverCut() {
        Manipulator manipulator = new Manipulator("TrackballDragger");
        String huge = "\u00e9".repeat(1_100_000_000);
        if (Runtime.version().feature() < 24) {
            IllegalArgumentException e =
                    assertThrows(IllegalArgumentException.class, () -> manipulator.setDraggerType(huge));
            assertTrue(e.getMessage().contains("2200000000 bytes"), e.getMessage());
            assertEquals("TrackballDragger", manipulator.getDraggerType());
        } else {
            manipulator.setDraggerType(huge);
            assertTrue(huge.equals(manipulator.getDraggerType()), "the whole string comes back");
        }
    }
}
