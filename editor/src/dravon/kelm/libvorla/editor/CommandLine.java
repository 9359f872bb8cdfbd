package dravon.kelm.libvorla.editor;

import java.io.File;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/** The editor's command line: what it opens, and how the session runs. */
final class CommandLine {
    static final String USAGE =
        "usage: run-editor [--script DIR | --play FILE] [--save FILE] [--overwrite] [--copies N] [--frames N] [--] [MODEL...]";

    /**
     * The session asked for: a scripted one into {@code script}, or one played from {@code play},
     * or one in the window, stopping after {@code frameLimit} frames; {@code saveTo} at its end.
     */
    record Options(File script, Path play, FileName saveTo, boolean overwrite, int copies, long frameLimit,
                   List<FileName> files) {}

    /** A command line that is no session: what is wrong with it. */
    static final class Unusable extends Exception {
        private static final long serialVersionUID = 1L;

        Unusable(String why) {
            super(why);
        }
    }

    private CommandLine() {}

    /** The options of the arguments, whose file names are {@code raw}: the file system's bytes. */
    static Options parse(String[] args, FileName[] raw) throws Unusable {
        File script = null;
        Path play = null;
        FileName saveTo = null;
        boolean overwrite = false;
        int copies = 1;
        long frameLimit = Long.MAX_VALUE;
        List<FileName> files = new ArrayList<>();
        boolean options = true;
        for (int i = 0; i < args.length; ++i) {
            boolean hasValue = i + 1 < args.length;
            if (!options || !args[i].startsWith("--")) files.add(raw[i]);
            else if (args[i].equals("--")) options = false;
            else if (args[i].equals("--script") && hasValue) script = new File(args[++i]);
            else if (args[i].equals("--play") && hasValue) play = Path.of(args[++i]);
            else if (args[i].equals("--save") && hasValue) saveTo = raw[++i];
            else if (args[i].equals("--overwrite")) overwrite = true;
            else if (args[i].equals("--copies") && hasValue) copies = (int) Math.max(1, number(args[i], args[++i], 1000));
            else if (args[i].equals("--frames") && hasValue) frameLimit = number(args[i], args[++i], Long.MAX_VALUE);
            else throw new Unusable(hasValue || !args[i].matches("--(script|play|save|copies|frames)")
                                    ? "unknown option " + args[i] : args[i] + " needs a value");
        }
        return new Options(script, play, saveTo, overwrite, copies, frameLimit, files);
    }

    /** A whole number of at least 1 and at most {@code most}. */
    private static long number(String option, String value, long most) throws Unusable {
        try {
            long n = Long.parseLong(value);
            if (n >= 1 && n <= most) return n;
        } catch (NumberFormatException e) {
            // said below
        }
        throw new Unusable(option + " takes a whole number from 1 to " + most + ", not \"" + value + "\"");
    }
}
