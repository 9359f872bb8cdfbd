package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.manipulator.Manipulator;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Map;

/**
 * A session replayed from a text file, one event a line, as a person would have made it with the
 * mouse and the keys (window pixels, origin top-left):
 * <pre>
 * select PART              a click where the part is seen on the screen
 * click X Y                a left click
 * shift-click X Y          the same with Shift held
 * drag X1 Y1 X2 Y2         a left-button drag
 * drag-part PART DX DY     a drag from the part's dragger, by DX, DY pixels
 * key K                    g, u, h, 1 to 5, ctrl+z (undo), ctrl+y or ctrl+shift+z (redo)
 * save FILE                the scene saved, as the s key does, to that file
 * shot FILE.png            the window as it is
 * frames N                 N frames drawn, and their rate printed
 * # ...                    a comment; empty lines are skipped too
 * </pre>
 * PART is the name the HUD shows for it.
 */
final class Playback {
    /** One event: its file and line number, its verb and its words after the verb. */
    record Event(Path file, int line, String verb, List<String> words) {}

    static final Map<String, Integer> KEYS = Map.of("g", (int) 'g', "u", (int) 'u', "h", (int) 'h', "1", (int) '1',
                                                    "2", (int) '2', "3", (int) '3', "4", (int) '4', "5", (int) '5');

    static final List<String> CHORDS = List.of("ctrl+z", "ctrl+y", "ctrl+shift+z");

    /** A line that is not an event: its number and what is wrong with it. */
    static final class BadLine extends Exception {
        private static final long serialVersionUID = 1L;

        BadLine(Path file, int line, String why) {
            super(file + ":" + line + ": " + why);
        }
    }

    private Playback() {}

    /** Reads the whole file first: a bad line stops the session before it starts. */
    static List<Event> read(Path file) throws IOException, BadLine {
        byte[] bytes = Files.readAllBytes(file);
        List<String> lines = new ArrayList<>();
        for (int start = 0, n = 1; start <= bytes.length; ++n) {
            int end = start;
            while (end < bytes.length && bytes[end] != '\n') ++end;
            java.nio.charset.CharsetDecoder utf8 = StandardCharsets.UTF_8.newDecoder()
                .onMalformedInput(java.nio.charset.CodingErrorAction.REPORT)
                .onUnmappableCharacter(java.nio.charset.CodingErrorAction.REPORT);
            java.nio.ByteBuffer line = java.nio.ByteBuffer.wrap(bytes, start, end - start);
            try {
                lines.add(utf8.decode(line).toString());
            } catch (java.nio.charset.CharacterCodingException bad) {
                int at = start;
                java.nio.CharBuffer out = java.nio.CharBuffer.allocate(end - start + 1);
                java.nio.ByteBuffer again = java.nio.ByteBuffer.wrap(bytes, start, end - start);
                utf8.reset().decode(again, out, true);
                at = again.position();
                throw new BadLine(file, n, String.format("the byte 0x%02x at offset %d of the file is no UTF-8", bytes[at] & 0xff, at));
            }
            start = end + 1;
        }
        return parse(file, lines);
    }

    /** The events of those lines of that file. */
    static List<Event> parse(Path file, List<String> lines) throws BadLine {
        List<Event> events = new ArrayList<>();
        for (int n = 1; n <= lines.size(); ++n) {
            String line = lines.get(n - 1).strip();
            if (line.isEmpty() || line.startsWith("#")) continue;
            List<String> words = new ArrayList<>(List.of(line.split("\\s+")));
            String verb = words.remove(0);
            String why = check(verb, words);
            if (why != null) throw new BadLine(file, n, why + ": " + line);
            events.add(new Event(file, n, verb, words));
        }
        return events;
    }

    /** What is wrong with an event's words, or null. */
    static String check(String verb, List<String> words) {
        return switch (verb) {
            case "select" -> words.isEmpty() ? "select names a part" : null;
            case "click", "shift-click" -> numbers(words, 0, 2, verb + " takes X Y");
            case "drag" -> numbers(words, 0, 4, "drag takes X1 Y1 X2 Y2");
            case "drag-part" -> words.size() < 3 ? "drag-part takes PART DX DY"
                                                 : numbers(words, words.size() - 2, 2, "drag-part takes PART DX DY");
            case "key" -> words.size() == 1 && (KEYS.containsKey(words.get(0)) || CHORDS.contains(words.get(0))) ? null
                : "key takes one of g, u, h, 1 to 5, ctrl+z, ctrl+y, ctrl+shift+z";
            case "save" -> words.size() == 1 ? null : "save takes one file";
            case "shot" -> words.size() == 1 && words.get(0).endsWith(".png") ? null : "shot takes one FILE.png";
            case "frames" -> words.size() == 1 && words.get(0).matches("[0-9]{1,6}") ? null : "frames takes a count";
            default -> "no such event";
        };
    }

    /** How far from the window's corner a pixel of an event may lie: farther is no place a person points at. */
    static final double FARTHEST = 100_000;

    static String numbers(List<String> words, int from, int count, String usage) {
        if (words.size() != from + count) return usage;
        for (int i = from; i < from + count; ++i) {
            try {
                double v = Double.parseDouble(words.get(i));
                if (!Double.isFinite(v) || Math.abs(v) > FARTHEST) return usage + ", window pixels within 100000";
            } catch (NumberFormatException e) {
                return usage;
            }
        }
        return null;
    }

    /** The part a line names, by the name the HUD shows, else why not. */
    static int part(Editor e, Event event, List<String> nameWords) throws BadLine {
        String name = String.join(" ", nameWords);
        int part = e.parts.named(name);
        if (part < 0) {
            List<String> names = new ArrayList<>();
            List<Manipulator> all = e.parts.manipulators;
            for (int i = 0; i < Math.min(8, all.size()); ++i) names.add(e.parts.nameOf(all.get(i)));
            String more = all.size() > names.size() ? ", ..." : "";
            throw new BadLine(event.file(), event.line(),
                              "no part is named \"" + name + "\" (the parts: " + String.join(", ", names) + more + ")");
        }
        return part;
    }

    /** Plays the events on the editor; a save that fails ends the session with its reason. */
    static String play(Editor e, List<Event> events) throws BadLine {
        SyntheticInput input = new SyntheticInput(e);
        e.frame();
        e.frame();
        for (Event event : events) {
            List<String> w = event.words();
            switch (event.verb()) {
                case "select" -> input.select(part(e, event, w));
                case "click", "shift-click" -> input.click(new double[] {num(w, 0), num(w, 1)}, event.verb().equals("shift-click"));
                case "drag" -> input.drag(new double[] {num(w, 0), num(w, 1)}, num(w, 2) - num(w, 0), num(w, 3) - num(w, 1));
                case "drag-part" -> input.dragPart(part(e, event, w.subList(0, w.size() - 2)), num(w, w.size() - 2),
                                                   num(w, w.size() - 1));
                case "key" -> {
                    String k = w.get(0);
                    if (KEYS.containsKey(k)) input.press(KEYS.get(k));
                    else input.pressWith(true, k.contains("shift"), k.charAt(k.length() - 1));
                }
                case "save" -> {
                    String why = e.save(FileName.of(w.get(0)));
                    if (why != null) return why;
                    System.out.println("saved " + w.get(0));
                }
                case "shot" -> {
                    if (!HostWindow.writeFrame(e.window, FileName.of(w.get(0)).bytes())) return "could not write " + w.get(0);
                }
                case "frames" -> {
                    int frames = Integer.parseInt(w.get(0));
                    long start = System.nanoTime();
                    for (int i = frames; i > 0; --i) e.frame();
                    double seconds = (System.nanoTime() - start) / 1e9;
                    System.out.printf("%d frames in %.2f s: %.1f frames per second%n", frames, seconds, frames / seconds);
                }
                default -> throw new IllegalStateException(event.verb());
            }
        }
        return null;
    }

    static double num(List<String> words, int i) {
        return Double.parseDouble(words.get(i));
    }
}
