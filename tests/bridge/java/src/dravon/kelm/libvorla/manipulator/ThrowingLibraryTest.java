package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.charset.StandardCharsets;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import org.junit.jupiter.params.provider.ValueSource;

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

    private static String hex(byte[] bytes) {
        StringBuilder out = new StringBuilder();
        for (byte b : bytes) out.append(String.format("%02x", b & 0xFF));
        return out.toString();
    }

    private static String hex(String utf8) {
        return hex(utf8.getBytes(StandardCharsets.UTF_8));
    }

    /** The message that reaches Java for a what() of exactly these bytes. */
    private static String messageFor(String whatHex) {
        return assertThrows(RuntimeException.class, () -> new Manipulator("throw:bytes:" + whatHex)).getMessage();
    }

    static Stream<Arguments> messages() {
        return Stream.of(
                Arguments.of("ascii", hex("plain text"), "plain text"),
                Arguments.of("empty", "", ""),
                Arguments.of("two and three bytes", hex("caf\u00e9 \u65e5\u672c"), "caf\u00e9 \u65e5\u672c"),
                Arguments.of("four bytes become a surrogate pair", "f09f9880" + hex(" four"), "\uD83D\uDE00 four"),
                Arguments.of("the highest code point", "f48fbfbf", "\uDBFF\uDFFF"),
                Arguments.of("modified UTF-8 NUL passes", "61c08062", "a\u0000b"),
                Arguments.of("three-byte surrogate passes", "eda080", "\uD800"),
                Arguments.of("invalid byte", "61ff62", "a\uFFFDb"),
                Arguments.of("cut sequence at the end", "61e282", "a\uFFFD\uFFFD"),
                Arguments.of("continuation byte alone", "80", "\uFFFD"),
                Arguments.of("overlong two bytes", "c0af", "\uFFFD\uFFFD"),
                Arguments.of("overlong three bytes", "e080af", "\uFFFD\uFFFD\uFFFD"),
                Arguments.of("overlong four bytes", "f08282ac", "\uFFFD\uFFFD\uFFFD\uFFFD"),
                Arguments.of("above U+10FFFF", "f4908080", "\uFFFD\uFFFD\uFFFD\uFFFD"),
                Arguments.of("four-byte lead with too few", "f09f98" + hex("x"), "\uFFFD\uFFFD\uFFFDx"),
                Arguments.of("4000 bytes pass whole", hex("m".repeat(4000)), "m".repeat(4000)));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("messages")
    void messagesReachJavaFaithfully(String name, String whatHex, String expected) {
        assertEquals(expected, messageFor(whatHex));
    }

    @ParameterizedTest
    @ValueSource(strings = {"x", "\u00e9", "\u20ac", "\uD83D\uDE00"})
    void aMessageTooLongIsCutAtACharacterBoundaryWithAnEllipsis(String character) {
        String what = character.repeat(20000);
        String message = messageFor(hex(what));
        assertTrue(message.endsWith("\u2026"), "ends with an ellipsis");
        String kept = message.substring(0, message.length() - 1);
        assertTrue(kept.length() > 1000, "most of what fits is kept");
        assertEquals(character.repeat(kept.length() / character.length()), kept, "whole characters only");
    }

    /** A message already in modified UTF-8, a supplementary character as two
     *  three-byte surrogates: the cut falls between pairs at every alignment. */
    @ParameterizedTest
    @ValueSource(strings = {"", "a", "ab"})
    void aMessageCutAmongSurrogatePairsKeepsWholePairs(String prefix) {
        String message = messageFor(hex(prefix) + "eda0bdedb880".repeat(1000));
        assertTrue(message.endsWith("\u2026"), "ends with an ellipsis");
        String kept = message.substring(prefix.length(), message.length() - 1);
        assertFalse(Character.isHighSurrogate(kept.charAt(kept.length() - 1)), "a lone high surrogate before the ellipsis");
        assertTrue("\uD83D\uDE00".repeat(kept.length() / 2).equals(kept), "whole pairs only");
    }

    @Test
    void aNullWhatSaysThatAnUnknownExceptionOccurred() {
        RuntimeException e = assertThrows(RuntimeException.class, () -> new Manipulator("throw:null_what"));
        assertEquals(UNKNOWN, e.getMessage());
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
