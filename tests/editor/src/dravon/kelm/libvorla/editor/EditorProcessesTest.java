package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.testprocess.Child;
import static dravon.kelm.libvorla.editor.EditorFilesTest.FORMATS;
import static dravon.kelm.libvorla.editor.EditorFilesTest.box;
import static dravon.kelm.libvorla.editor.EditorFilesTest.inOwnMounts;
import static dravon.kelm.libvorla.editor.EditorModelsTest.editorCommand;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import dravon.kelm.libvorla.editor.EditorFilesTest.Format;
import java.io.File;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.api.io.TempDir;

/**
 * The editor as processes that the system ends or confines: a full disk, process ids that
 * repeat, signals at any point of a session. Many editor processes each, so labelled apart (the
 * sanitizer pass leaves them out: they test what the virtual machine and the kernel do to the
 * editor, not its memory).
 */
class EditorProcessesTest {
    @BeforeAll
    static void headless() {
        System.setProperty("java.awt.headless", "true");
    }

    /**
     * For the full-disk test: opens a model in an editor and saves the scene to folder/scene.EXT
     * for each extension given, printing {@code <EXT>} and "saved" or the reason on a line each.
     */
    public static void main(String[] args) throws Exception {
        List<String> problems = new ArrayList<>();
        Model model = Loading.load(new File(args[0]), problems);
        if (model == null) throw new IllegalStateException(String.join("; ", problems));
        Editor e = new Editor(800, 600, 1, List.of(model));
        for (int i = 2; i < args.length; ++i) {
            String why = e.save(new File(args[1], "scene." + args[i]));
            System.out.println("<" + args[i] + ">" + (why == null ? "saved" : why));
        }
        e.close();
        System.exit(0);
    }

    /** This class's main, as a process of its own with the editor's class path and libraries. */
    static List<String> saveEachCommand(Path tmp, String... args) throws Exception {
        List<String> command = new ArrayList<>(editorCommand(tmp, tmp.resolve("unused.osgt")));
        int main = command.indexOf("dravon.kelm.libvorla.editor.Main");
        command.subList(main, command.size()).clear();
        int classPath = command.indexOf("-cp") + 1;
        String tests = Path.of(EditorProcessesTest.class.getProtectionDomain().getCodeSource().getLocation().toURI()).toString();
        command.set(classPath, tests + ":" + command.get(classPath));
        command.add(EditorProcessesTest.class.getName());
        command.addAll(List.of(args));
        return command;
    }

    /**
     * On a full disk (a small tmpfs filled up), every format the editor writes is refused as
     * such, and the old file is whole, byte for byte, with nothing beside it.
     */
    @Test
    void onAFullDiskEveryFormatIsRefusedAndTheOldFileIsWhole(@TempDir Path dir) throws Exception {
        Path disk = Files.createDirectory(dir.resolve("disk"));
        // Every format that gets as far as writing (.obj.gz is refused before).
        List<Format> formats = FORMATS.stream().filter(f -> !f.extension().equals("obj.gz")).toList();
        StringBuilder extensions = new StringBuilder();
        for (Format f : formats) extensions.append(' ').append(f.extension());
        List<String> saves = new ArrayList<>(List.of(box(), disk.toString()));
        formats.forEach(f -> saves.add(f.extension()));
        String said = inOwnMounts(dir, disk,
            "mount -t tmpfs -o size=256k full \"$0\" || exit 9\n"
            + "for e in" + extensions + "; do printf 'the old save' > \"$0/scene.$e\"; done\n"
            + "dd if=/dev/zero of=\"$0/filler\" bs=4k 2>/dev/null\n"
            + "\"$@\" 2>&1 | grep '^<'\n"
            + "for e in" + extensions + "; do printf '<%s old=%s>\\n' \"$e\" \"$(cat \"$0/scene.$e\")\"; done\n"
            + "ls -A \"$0\" | tr '\\n' ' '\n", saveEachCommand(dir.resolve("steps"), saves.toArray(String[]::new)));
        List<Executable> checks = new ArrayList<>();
        StringBuilder files = new StringBuilder("filler ");
        formats.stream().map(f -> "scene." + f.extension()).sorted().forEach(n -> files.append(n).append(' '));
        for (Format f : formats) {
            String refused = "<" + f.extension() + ">" + disk + "/scene." + f.extension()
                             + ": no space left on the disk that holds " + disk + "\n";
            String old = "<" + f.extension() + " old=the old save>\n";
            checks.add(() -> assertTrue(said.contains(refused) && said.contains(old), f.extension() + ": " + said));
        }
        checks.add(() -> assertTrue(said.endsWith(files.toString()), "nothing left beside the old files: " + said));
        assertAll(checks);
    }

    /**
     * Where process ids repeat (the editor is PID 1 of a PID namespace each run), a save killed
     * outright leaves its staging folder, and the next save to that name is not in its way.
     */
    @Test
    void aKilledSaveIsNotInTheWayOfTheNextWhereProcessIdsRepeat(@TempDir Path dir) throws Exception {
        List<String> namespace = List.of("unshare", "--user", "--map-root-user", "--pid", "--fork", "--mount",
                                         "--mount-proc");
        Process probe = new ProcessBuilder(joinedList(namespace, List.of("true"))).redirectErrorStream(true).start();
        Child.Ended probeEnded = Child.waitFor(probe, Child.LIMIT);
        String refused = probeEnded.output();
        assumeTrue(probeEnded.exitCode() == 0, "a PID namespace of our own can be made here: " + refused);
        Path old = Files.writeString(dir.resolve("scene.osgt"), "the old save");
        String[] models = new String[4];
        Arrays.fill(models, EditorModelsTest.wuson());
        List<String> command = joinedList(namespace, editorCommand(dir.resolve("steps"), old, models));
        Process first = new ProcessBuilder(command).redirectErrorStream(true).redirectOutput(dir.resolve("first").toFile()).start();
        while (first.isAlive() && !Arrays.stream(dir.toFile().list()).anyMatch(n -> n.startsWith(".vorla-save."))) {
            Thread.sleep(5);
        }
        first.descendants().forEach(ProcessHandle::destroyForcibly);
        first.waitFor();
        assertTrue(Arrays.stream(dir.toFile().list()).anyMatch(n -> n.startsWith(".vorla-save.")),
                   "the killed save left its folder: " + Files.readString(dir.resolve("first")));
        assertEquals("the old save", Files.readString(old));

        Process second = new ProcessBuilder(command).redirectErrorStream(true).start();
        Child.Ended secondEnded = Child.waitFor(second, Child.LIMIT);
        String said = secondEnded.output();
        assertEquals(0, secondEnded.exitCode(), said);
        assertTrue(Files.readString(old).startsWith("#Ascii Scene"), "the second save is in place");
    }

    static List<String> joinedList(List<String> a, List<String> b) {
        List<String> all = new ArrayList<>(a);
        all.addAll(b);
        return all;
    }

    /**
     * TERM, INT and HUP, ten times each, at points spread over a whole session (reading, editing,
     * saving, exiting): the editor ends with the signal's status (or 0 when it had ended first, or
     * as the virtual machine ends when the signal comes before the editor has started),
     * the target is the old file or the whole save, and nothing is left: no hs_err file of a
     * crashed virtual machine, no staging folder, no handover folder.
     */
    @Test
    void signalsAtAnyPointLeaveTheOldFileOrTheWholeSave(@TempDir Path dir) throws Exception {
        String[][] signals = {{"TERM", "15"}, {"INT", "2"}, {"HUP", "1"}};
        Path target = dir.resolve("scene.osgt");
        List<String> command = editorCommand(dir.resolve("steps"), target, box());
        long start = System.nanoTime();
        Process plain = new ProcessBuilder(command).directory(dir.toFile()).redirectErrorStream(true).start();
        Child.Ended plainEnded = Child.waitFor(plain, Child.LIMIT);
        String plainSaid = plainEnded.output();
        assertEquals(0, plainEnded.exitCode(), plainSaid);
        long session = System.nanoTime() - start;
        java.util.Random random = new java.util.Random(7);
        List<String> seen = new ArrayList<>();
        for (int run = 0; run < 30; ++run) {
            String[] signal = signals[run % 3];
            Files.writeString(target, "the old save");
            Process p = new ProcessBuilder(command).directory(dir.toFile()).redirectErrorStream(true)
                            .redirectOutput(dir.resolve("said").toFile()).start();
            long delay = (long) (session * ((run / 3) + random.nextDouble()) / 10);
            TimeUnit.NANOSECONDS.sleep(delay);
            new ProcessBuilder("kill", "-s", signal[0], Long.toString(p.pid())).start().waitFor();
            assertTrue(p.waitFor(60, TimeUnit.SECONDS), "the editor ended");
            String said = Files.readString(dir.resolve("said"));
            int status = p.exitValue();
            String what = "run " + run + ", SIG" + signal[0] + " after " + delay / 1_000_000 + " ms: " + said;
            // A signal that comes while the virtual machine is still starting ends it before the
            // editor runs at all; JDK 17 then says so and exits with 1 (its own race, not the editor's).
            boolean beforeTheEditor = status == 1 && said.startsWith("Error occurred during initialization of VM");
            assertTrue(status == 0 || status == 128 + Integer.parseInt(signal[1]) || beforeTheEditor, what);
            String now = Files.readString(target);
            if (!now.equals("the old save")) {
                long back = HostModels.readModel(target.toString(), null);
                assertTrue(back != 0, "the whole save: " + what);
                HostNodes.unref(back);
            }
            List<String> left = Arrays.stream(dir.toFile().list()).sorted().toList();
            assertEquals(List.of("said", "scene.osgt", "steps"), left, what);
            assertEquals(List.of(), Arrays.asList(dir.resolve("steps/tmp").toFile().list()), "no handover folder: " + what);
            seen.add(status == 0 ? "ended" : now.equals("the old save") ? "old" : "saved");
        }
        assertTrue(seen.contains("old"), "some signals came before the save was in place: " + seen);
    }
}
