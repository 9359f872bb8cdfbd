package dravon.kelm.libvorla.editor;

import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.function.Function;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Why a model's loader handed no model over: its own verdict, or, when it gave none, how its
 * process ended; and, once a session, which confinement the loader ran without.
 */
final class LoaderVerdict {
    private LoaderVerdict() {}

    /**
     * The reason the loader handed no model over, with the last words it said, made printable;
     * null when it handed the model over.
     */
    static String of(int status, Path verdict, String lastWords) throws IOException {
        byte[] said = firstBytes(verdict);
        // "confined" once the box is closed, a line for each confinement missing, then "ok",
        // "refused" or "stopped" and the reason.
        List<String> lines = new ArrayList<>();
        for (int start = 0, i = 0; i <= said.length; ++i) {
            if (i == said.length || said[i] == '\n') {
                lines.add(FileName.printable(Arrays.copyOfRange(said, start, i)));
                start = i + 1;
            }
        }
        boolean filtered = lines.contains("confined");
        for (String line : lines) {
            if (!line.startsWith("unconfined ")) continue;
            String missing = unconfinedNote(line.substring("unconfined ".length()));
            if (missing != null) unconfined(missing);
            if (line.startsWith("unconfined the seccomp filter") || line.startsWith("unconfined no new privileges")) filtered = false;
        }
        lines.removeIf(line -> line.equals("confined") || line.startsWith("unconfined "));
        String first = lines.isEmpty() ? "" : lines.get(0), reason = lines.size() > 1 ? lines.get(1) : "";
        if (status == 0 && first.equals("ok")) return null;
        if ((status == 3 && first.equals("refused")) || (status == 5 && first.equals("stopped"))) return reason;
        String words = lastWords.isEmpty() ? "" : " (its last words: " + lastWords + ")";
        // The filter's stop ends the reader with SIGSYS, uncaught, when the C library had blocked
        // every signal for the call: it does so only to start a process (fork, posix_spawn).
        if (status == 128 + 31 && filtered) return "the model's reader tried to start a process and was stopped";
        if (status > 128) {  // ended by a signal: 128 + its number
            int signal = status - 128;
            if (CRASHES.contains(signal)) {
                return "OpenSceneGraph's reader crashed on it (" + signalName(signal) + "): corrupt or truncated?" + words;
            }
            return "the reader was ended by " + signalName(signal) + " before it had read the file" + words;
        }
        return "the reader ended with status " + status + " before it had read the file" + words;
    }

    /** How much of a verdict is read: the loader's own lines are a few hundred bytes. */
    static final int VERDICT_BYTES = 64 << 10;

    /** The verdict's first bytes: what a reader in the box wrote past them is never read. */
    static byte[] firstBytes(Path verdict) throws IOException {
        if (!Files.exists(verdict)) return new byte[0];
        try (InputStream in = Files.newInputStream(verdict)) {
            return in.readNBytes(VERDICT_BYTES);
        }
    }

    /** The words of a system error, as strerror gives them. */
    private static final String ERROR = "([A-Za-z0-9 ,'-]{1,80})";

    /**
     * The confinements the loader says it lacks, each in the editor's own words with only a
     * system error's or Landlock's version from the loader: the verdict file is open to the
     * reader in the box, so anything else in it is not the loader's and is not said.
     */
    private static final List<Function<String, String>> KNOWN = List.of(
        known("no new privileges \\(" + ERROR + "\\), so neither Landlock nor seccomp",
              m -> "no new privileges (" + m.group(1) + "), so neither Landlock nor seccomp"),
        known("Landlock \\(the kernel has none: " + ERROR + "\\)", m -> "Landlock (the kernel has none: " + m.group(1) + ")"),
        known("Landlock \\(" + ERROR + "\\)", m -> "Landlock (" + m.group(1) + ")"),
        known("Landlock's control of ([A-Za-z ,]{1,120}) \\(this kernel's Landlock is version ([0-9]{1,3}); "
              + "the seccomp filter refuses those calls all the same\\)",
              m -> "Landlock's control of " + m.group(1) + " (this kernel's Landlock is version " + m.group(2)
                   + "; the seccomp filter refuses those calls all the same)"),
        known("the seccomp filter \\(" + ERROR + "\\)", m -> "the seccomp filter (" + m.group(1) + ")"));

    private static Function<String, String> known(
            String pattern, Function<Matcher, String> words) {
        Pattern p = Pattern.compile(pattern);
        return line -> {
            Matcher m = p.matcher(line);
            return m.matches() ? words.apply(m) : null;
        };
    }

    /** The editor's note for a confinement the loader says it lacks; null for a line that is not the loader's. */
    static String unconfinedNote(String line) {
        for (Function<String, String> k : KNOWN) {
            String note = k.apply(line);
            if (note != null) return note;
        }
        return null;
    }

    private static final Set<String> SAID_UNCONFINED = new HashSet<>();

    /** Says once in a session which confinement the model reader runs without. */
    static synchronized void unconfined(String what) {
        if (SAID_UNCONFINED.add(what)) System.err.println("note: the model reader runs without " + what);
    }

    /** The signals of a process's own fault: SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGSYS. */
    static final Set<Integer> CRASHES = Set.of(4, 5, 6, 7, 8, 11, 31);

    static String signalName(int number) {
        String[] names = {"", "SIGHUP", "SIGINT", "SIGQUIT", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS", "SIGFPE", "SIGKILL",
                          "SIGUSR1", "SIGSEGV", "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM", "SIGSTKFLT", "SIGCHLD",
                          "SIGCONT", "SIGSTOP", "SIGTSTP", "SIGTTIN", "SIGTTOU", "SIGURG", "SIGXCPU", "SIGXFSZ",
                          "SIGVTALRM", "SIGPROF", "SIGWINCH", "SIGIO", "SIGPWR", "SIGSYS"};
        return number < names.length ? names[number] : "signal " + number;
    }
}
