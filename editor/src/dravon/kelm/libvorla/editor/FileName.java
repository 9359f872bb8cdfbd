package dravon.kelm.libvorla.editor;

import java.io.File;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.CharBuffer;
import java.nio.charset.Charset;
import java.nio.charset.CharsetDecoder;
import java.nio.charset.CoderResult;
import java.nio.charset.CodingErrorAction;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * A file's name as the file system has it: bytes, any but NUL, in no particular encoding. Java's
 * {@code String} and {@code File} cannot carry every such name (a name that is no UTF-8, or any
 * name that is not ASCII under the C locale), so the editor keeps names as bytes from the command
 * line to the native calls, and turns them into text only to show them.
 */
record FileName(byte[] bytes) {
    /** The encoding in which this virtual machine turns names into text and back. */
    static final Charset PLATFORM = platform();

    private static Charset platform() {
        try {
            return Charset.forName(System.getProperty("sun.jnu.encoding", "UTF-8"));
        } catch (RuntimeException e) {
            return StandardCharsets.UTF_8;
        }
    }

    static FileName of(String name) {
        return new FileName(name.getBytes(PLATFORM));
    }

    static FileName of(File file) {
        return of(file.getPath());
    }

    /** The folder part, up to the last {@code /} ("/" for a name at the root, empty for none). */
    byte[] folder() {
        int slash = lastSlash();
        if (slash < 0) return new byte[0];
        return slash == 0 ? new byte[] {'/'} : Arrays.copyOf(bytes, slash);
    }

    /** The name after the last {@code /}: a {@code \} is part of a name, as everywhere on this system. */
    byte[] name() {
        return Arrays.copyOfRange(bytes, lastSlash() + 1, bytes.length);
    }

    /** The name's suffix from its last dot (".osgt", ".osgt.gz" for a compressed one), made safe for a name. */
    String suffix() {
        String name = new String(name(), StandardCharsets.ISO_8859_1);
        int dot = name.lastIndexOf('.');
        if (dot > 0 && name.substring(dot).equalsIgnoreCase(".gz")) {
            int inner = name.lastIndexOf('.', dot - 1);
            if (inner > 0) dot = inner;
        }
        return dot <= 0 ? "" : name.substring(dot).replaceAll("[^A-Za-z0-9.]", "_");
    }

    private int lastSlash() {
        for (int i = bytes.length - 1; i >= 0; --i) {
            if (bytes[i] == '/') return i;
        }
        return -1;
    }

    @Override
    public String toString() {
        return printable(bytes);
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof FileName n && Arrays.equals(bytes, n.bytes);
    }

    @Override
    public int hashCode() {
        return Arrays.hashCode(bytes);
    }

    /**
     * UTF-8 text to show on a terminal: what is no UTF-8, and control characters, as {@code \xNN}
     * escapes, and Unicode's format characters (a right-to-left override, say, which would turn
     * the text around) and line separators as {@code \\u} escapes: a reader's raw bytes never
     * reach the terminal as they are.
     */
    static String printable(byte[] text) {
        CharsetDecoder decoder = StandardCharsets.UTF_8.newDecoder()
            .onMalformedInput(CodingErrorAction.REPORT).onUnmappableCharacter(CodingErrorAction.REPORT);
        ByteBuffer in = ByteBuffer.wrap(text);
        CharBuffer out = CharBuffer.allocate(text.length + 1);
        StringBuilder shown = new StringBuilder(text.length);
        while (true) {
            CoderResult result = decoder.decode(in, out, true);
            out.flip();
            while (out.hasRemaining()) {
                char c = out.get();
                int point = c;
                if (Character.isHighSurrogate(c) && out.hasRemaining() && Character.isLowSurrogate(out.get(out.position()))) {
                    point = Character.toCodePoint(c, out.get());
                }
                if (point < 0x20 || point == 0x7f || (point >= 0x80 && point < 0xa0)) {
                    shown.append(String.format("\\x%02x", point));
                } else if (Character.getType(point) == Character.FORMAT || point == 0x2028 || point == 0x2029) {
                    shown.append(String.format(point > 0xffff ? "\\U%08x" : "\\u%04x", point));
                } else {
                    shown.appendCodePoint(point);
                }
            }
            out.clear();
            if (result.isError()) {
                for (int i = 0; i < result.length(); ++i) shown.append(String.format("\\x%02x", in.get() & 0xff));
            } else if (result.isUnderflow()) {
                break;
            }
        }
        return shown.toString();
    }

    /**
     * The program's arguments as the bytes it was given: the last ones of {@code /proc/self/cmdline},
     * which the virtual machine has not turned into text; else as Java decoded them.
     */
    static FileName[] arguments(String[] args) {
        FileName[] raw = new FileName[args.length];
        for (int i = 0; i < args.length; ++i) raw[i] = of(args[i]);
        try {
            byte[] line = Files.readAllBytes(Path.of("/proc/self/cmdline"));
            List<byte[]> all = new ArrayList<>();
            for (int start = 0, i = 0; i < line.length; ++i) {
                if (line[i] == 0) {
                    all.add(Arrays.copyOfRange(line, start, i));
                    start = i + 1;
                }
            }
            if (all.size() <= args.length) return raw;
            for (int i = 0; i < args.length; ++i) {
                byte[] given = all.get(all.size() - args.length + i);
                // The same argument, as Java decoded it: a sanity check on what /proc says.
                if (new String(given, PLATFORM).length() != args[i].length()) return raw;
                raw[i] = new FileName(given);
            }
        } catch (IOException | RuntimeException e) {
            // No /proc: Java's own text of them.
        }
        return raw;
    }
}
