package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertNull;

import dravon.kelm.libvorla.scenesupport.SceneNodes;
import java.util.Random;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

class ManipulatorTest {
    private static long box() {
        return SceneNodes.createBox(0, 0, 0, 1);
    }

    @ParameterizedTest
    @ValueSource(strings = {"TranslateAxisDragger", "TrackballDragger", "TabBoxDragger", "Translate1DDragger",
                            "Translate2DDragger", "TranslatePlaneDragger", "Scale1DDragger", "Scale2DDragger",
                            "ScaleAxisDragger", "RotateCylinderDragger", "RotateSphereDragger", "TabPlaneDragger",
                            "TabPlaneTrackballDragger", "TabBoxTrackballDragger"})
    void knownTypeGivesTheSelectionAndADraggerAsItsOwnChildren(String type) {
        DraggerChecks.assertCarries(new Manipulator(type), type);
    }

    @Test
    void unknownAndNullTypesAreKeptAndGiveNoDragger() {
        Manipulator unknown = new Manipulator("NoSuchDragger");
        assertEquals("NoSuchDragger", unknown.getDraggerType());
        assertEquals(1, unknown.getNumChildren());

        Manipulator nullType = new Manipulator(null);
        assertEquals("", nullType.getDraggerType());
        assertEquals(1, nullType.getNumChildren());

        nullType.setDraggerType("TrackballDragger");
        assertEquals(2, nullType.getNumChildren());
        nullType.setDraggerType(null);
        assertEquals("", nullType.getDraggerType());
        assertEquals(1, nullType.getNumChildren());
    }

    @ParameterizedTest
    @ValueSource(strings = {"", "TrackballDragger", "a\u0000b", "\u0000", "\uD83D\uDE00 smile", "\uD800",
                            "x\uDC00y", "\u65E5\u672C\u8A9E", "caf\u00E9", "\uFFFF"})
    void draggerTypeComesBackAsItWasSet(String type) {
        Manipulator manipulator = new Manipulator(type);
        assertEquals(type, manipulator.getDraggerType());
        manipulator.setDraggerType(type + type);
        assertEquals(type + type, manipulator.getDraggerType());
    }

    @ParameterizedTest
    @ValueSource(ints = {254, 255, 256, 257, 100_000})
    void typesOfEveryLengthComeBackWhole(int bytes) {
        // Around the native's stack copy and beyond it; the last character takes three bytes.
        String type = "t".repeat(bytes - 3) + "\u65e5";
        Manipulator manipulator = new Manipulator(type);
        assertEquals(type, manipulator.getDraggerType());
    }

    @Test
    void thousandsOfRandomStringsRoundTrip() {
        Random random = new Random(20261218);
        Manipulator manipulator = new Manipulator("");
        for (int i = 0; i < 3000; ++i) {
            char[] chars = new char[random.nextInt(40)];
            for (int c = 0; c < chars.length; ++c) {
                // Mostly all of UTF-16, surrogates and U+0000 included; some plain ASCII.
                chars[c] = (char) (random.nextBoolean() ? random.nextInt(0x10000) : random.nextInt(0x80));
            }
            String type = new String(chars);
            manipulator.setDraggerType(type);
            assertEquals(type, manipulator.getDraggerType(), "string #" + i);
        }
    }

    @Test
    void nodesGoIntoTheSelectionInOrder() {
        Manipulator manipulator = new Manipulator("TranslateAxisDragger");
        long selection = manipulator.getSelection();
        long a = box(), b = box(), c = box();
        manipulator.addNode(a);
        manipulator.addNode(b);
        manipulator.addNode(c);
        manipulator.addNode(b);  // already there
        manipulator.addNode(0);  // no node
        assertEquals(3, SceneNodes.getNumChildren(selection));
        assertEquals(2, manipulator.getNumChildren(), "its own children: the selection and the dragger");

        manipulator.removeNode(b);
        assertEquals(2, SceneNodes.getNumChildren(selection));
        assertEquals(c, SceneNodes.getChild(selection, 1));
        manipulator.removeNode(b);  // no longer there
        manipulator.removeNode(0);
        assertEquals(2, SceneNodes.getNumChildren(selection));
    }

    @Test
    void positionsOutOfRangeAreIgnored() {
        Manipulator manipulator = new Manipulator("TrackballDragger");
        long selection = manipulator.getSelection();
        long a = box(), b = box(), c = box();
        manipulator.addNode(a);
        manipulator.addNode(b);

        for (int position : new int[] {-1, 2, 100, Integer.MIN_VALUE, Integer.MAX_VALUE}) {
            manipulator.removeNodeAtPosition(position);
            manipulator.setChild(position, c);
        }
        manipulator.setChild(0, 0);
        assertEquals(2, SceneNodes.getNumChildren(selection));
        assertEquals(a, SceneNodes.getChild(selection, 0));
        assertEquals(b, SceneNodes.getChild(selection, 1));

        manipulator.setChild(1, c);
        assertEquals(c, SceneNodes.getChild(selection, 1));
        manipulator.removeNodeAtPosition(0);
        assertEquals(1, SceneNodes.getNumChildren(selection));
        assertEquals(c, SceneNodes.getChild(selection, 0));
    }

    @Test
    void eachSelectionHandleCarriesOneReference() {
        Manipulator manipulator = new Manipulator("TrackballDragger");
        long first = manipulator.getSelection();
        int count = SceneNodes.referenceCount(first);
        long second = manipulator.getSelection();
        assertEquals(first, second);
        assertEquals(count + 1, SceneNodes.referenceCount(first));
        SceneNodes.unref(second);
        assertEquals(count, SceneNodes.referenceCount(first));
        assertNotEquals(0, first);
    }

    @Test
    void aNewManipulatorHoldsOnlyTheJavaReference() {
        assertEquals(1, SceneNodes.referenceCount(new Manipulator("TrackballDragger").getHandle()));
    }

    @Test
    void aZeroHandleDoesNothing() {
        long node = box();
        Manipulator.native_addNode(0, node);
        Manipulator.native_removeNode(0, node);
        Manipulator.native_removeNodeAtPosition(0, 0);
        Manipulator.native_setChild(0, 0, node);
        Manipulator.native_setDraggerType(0, "TrackballDragger");
        assertNull(Manipulator.native_getDraggerType(0));
        assertEquals(0, Manipulator.native_getNumChildren(0));
        assertEquals(0, Manipulator.native_getSelection(0));
        assertEquals(1, SceneNodes.referenceCount(node));
    }
}
