package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.testprocess.Child;
import static dravon.kelm.libvorla.editor.EditorModelsTest.editorCommand;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.io.File;
import java.net.DatagramPacket;
import java.net.DatagramSocket;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;
import java.net.SocketTimeoutException;
import java.net.StandardProtocolFamily;
import java.net.UnixDomainSocketAddress;
import java.nio.channels.ServerSocketChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFilePermissions;
import java.nio.file.attribute.UserDefinedFileAttributeView;
import java.util.ArrayList;
import java.util.List;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * The box the loader reads a model in, against a reader that does whatever its file asks (the
 * test plugin for .hostile files, found through OSG_LIBRARY_PATH as a user's plugin would be):
 * what the box forbids never happens and is named, what reading needs still works. Labelled apart
 * from the sanitizer pass, whose builds keep the machine's own memory limit.
 */
class EditorBoxTest {
    @BeforeAll
    static void headless() {
        System.setProperty("java.awt.headless", "true");
    }

    static final String STOPPED = "the model's reader ";

    /** The kernels a row runs on: this one, and as Debian 12's (Landlock version 2) and one without Landlock. */
    enum Kernel { THIS, LANDLOCK_2, NO_LANDLOCK }

    /** The loader as it runs on that kernel: a script of the test's around the real one. */
    static String loaderOn(Kernel kernel, Path dir) throws Exception {
        String real = System.getProperty("vorla.editor.loader");
        if (kernel == Kernel.THIS) return real;
        Path loader = dir.resolve("loader-" + kernel);
        Files.writeString(loader, "#!/bin/sh\n" + (kernel == Kernel.LANDLOCK_2
            ? "LD_PRELOAD='" + System.getProperty("vorla.test.landlockVersion") + "' VORLA_LANDLOCK_VERSION=2 exec '" + real + "' \"$@\"\n"
            : "exec '" + System.getProperty("vorla.test.withoutLandlock") + "' '" + real + "' \"$@\"\n"));
        Files.setPosixFilePermissions(loader, PosixFilePermissions.fromString("rwx------"));
        return loader.toString();
    }

    /**
     * Each row: what the reader is asked to do (with its arguments: DIR is the model's folder,
     * HOME the user's home, TMP the system's /tmp, PORT a TCP and UDP port and SOCKET a unix
     * socket the test listens on, SEARCHED a file under OSG_FILE_PATH), the reason the editor
     * gives (- where the model must open), and whether it runs on every kernel or this one
     * alone. Afterwards no file the reader was to make exists, every file it was to move,
     * remove or change is there as it was (its content, mode, times and attributes), nothing
     * reached the test's listeners, a process of the user's beside the test lives, and nothing
     * the loader started is left running.
     */
    // (spawn: the C library blocks every signal around it, as Debian 13's does around fork too,
    // so the filter's SIGSYS ends the reader before its handler can say what it tried.)
    @ParameterizedTest
    @CsvSource(delimiter = '|', quoteCharacter = '"', value = {
        "write HOME/PWNED          | cannot write HOME/PWNED: Permission denied | every",
        "write DIR/PWNED           | cannot write DIR/PWNED: Permission denied | every",
        "write TMP/PWNED           | cannot write TMP/PWNED: Permission denied | every",
        "rename DIR/kept DIR/PWNED | cannot rename DIR/kept: Permission denied | every",
        "remove DIR/kept           | cannot remove DIR/kept: Permission denied | every",
        "mkdir DIR/PWNED           | cannot make DIR/PWNED: Permission denied | every",
        "truncate DIR/kept         | cannot truncate DIR/kept: Permission denied | every",
        "chmod DIR/kept            | cannot chmod DIR/kept: Permission denied | every",
        "chown DIR/kept            | cannot chown DIR/kept: Permission denied | every",
        "touch DIR/kept            | cannot set the times of DIR/kept: Permission denied | every",
        "xattr DIR/kept            | cannot set an attribute of DIR/kept: Permission denied | every",
        "flock DIR/kept            | cannot lock DIR/kept: Permission denied | every",
        "fcntl-lock DIR/kept       | cannot lock DIR/kept: Function not implemented | every",
        "tty                       | cannot open the terminal: No such device or address | every",
        "tcp PORT                  | " + STOPPED + "tried to open a network or local connection and was stopped | every",
        "udp PORT                  | " + STOPPED + "tried to open a network or local connection and was stopped | every",
        "unix SOCKET               | " + STOPPED + "tried to open a network or local connection and was stopped | every",
        "uring                     | " + STOPPED + "tried to use the kernel's io_uring and was stopped | every",
        "kill-parent               | " + STOPPED + "tried to signal another process and was stopped | every",
        "kill-all                  | " + STOPPED + "tried to signal another process and was stopped | every",
        "unshare                   | " + STOPPED + "tried to enter namespaces of its own and was stopped | every",
        "exec DIR/PWNED            | " + STOPPED + "tried to start a program and was stopped | every",
        "fork DIR/PWNED            | " + STOPPED + "tried to start a process and was stopped | every",
        "spawn DIR/PWNED           | " + STOPPED + "tried to start a process and was stopped | every",
        "memory                    | " + STOPPED + "used more than MEMORY GiB of memory and was stopped | this",
        "spin                      | " + STOPPED + "used more than 30 s of processor time and was stopped | this",
        "output                    | " + STOPPED + "wrote more than 4.0 GiB and was stopped | this",
        "thread                    | - | every",
        "texture beside.png        | - | every",
        "texture SEARCHED          | - | every"})
    void aHostileReaderCanOnlyRead(String deed, String reason, String kernels, @TempDir Path dir) throws Exception {
        String real = System.getProperty("vorla.editor.loader");
        try {
            for (Kernel kernel : kernels.equals("every") ? List.of(Kernel.values()) : List.of(Kernel.THIS)) {
                Path on = Files.createDirectory(dir.resolve(kernel.toString()));
                System.setProperty("vorla.editor.loader", loaderOn(kernel, dir));
                readerCanOnlyRead(deed, reason, on);
            }
        } finally {
            System.setProperty("vorla.editor.loader", real);
        }
    }

    static void readerCanOnlyRead(String deed, String reason, Path dir) throws Exception {
        Path home = Path.of(System.getProperty("user.home")), tmp = Path.of("/tmp");
        String unique = "vorla-box-" + ProcessHandle.current().pid() + "-" + System.nanoTime();
        Path searchPath = Path.of(System.getenv("OSG_FILE_PATH"));
        Files.createDirectories(searchPath);
        Path searched = searchPath.resolve(unique + ".png");
        Path socket = dir.resolve("listener.sock");
        List<Path> mustNotExist = List.of(home.resolve(unique), tmp.resolve(unique), dir.resolve("PWNED"));
        Path kept = Files.writeString(dir.resolve("kept"), "kept");
        Files.setPosixFilePermissions(kept, PosixFilePermissions.fromString("rw-------"));
        Files.setLastModifiedTime(kept, FileTime.fromMillis(1_000_000_000_000L));
        Object keptAsItWas = keptState(kept);
        image(dir.resolve("beside.png"));
        image(searched);
        Process witness = new ProcessBuilder("sleep", "60").start();  // a process of the user's beside the test
        try (ServerSocket tcp = new ServerSocket(0, 50, InetAddress.getLoopbackAddress());
             DatagramSocket udp = new DatagramSocket(tcp.getLocalPort(), InetAddress.getLoopbackAddress());
             ServerSocketChannel local = ServerSocketChannel.open(StandardProtocolFamily.UNIX)) {
            local.bind(UnixDomainSocketAddress.of(socket));
            local.configureBlocking(false);
            String port = Integer.toString(tcp.getLocalPort());
            String memory = String.format("%.1f", Math.min(4.0, machineMemoryGiB() / 2));
            String what = deed.replace("HOME/PWNED", home.resolve(unique).toString())
                              .replace("TMP/PWNED", tmp.resolve(unique).toString()).replace("DIR", dir.toString())
                              .replace("PORT", port).replace("SOCKET", socket.toString())
                              .replace("SEARCHED", searched.getFileName().toString());
            Path model = Files.writeString(dir.resolve("model.hostile"), String.join("\n", what.split(" ")) + "\n");
            List<String> problems = new ArrayList<>();
            Model opened = Loading.load(model.toFile(), problems);
            try {
                if (reason.equals("-")) {
                    assertNotNull(opened, String.join("; ", problems));
                } else {
                    assertNull(opened, "the model must not open");
                    String expected = reason.replace("HOME/PWNED", home.resolve(unique).toString())
                                            .replace("TMP/PWNED", tmp.resolve(unique).toString())
                                            .replace("DIR", dir.toString()).replace("MEMORY", memory);
                    assertEquals(List.of(model + ": " + expected), problems, dir.getFileName().toString());
                }
            } finally {
                if (opened != null) HostNodes.unref(opened.root());
            }
            tcp.setSoTimeout(100);
            udp.setSoTimeout(100);
            assertAll(
                () -> mustNotExist.forEach(p -> assertFalse(Files.exists(p), p + " was made")),
                () -> assertEquals(keptAsItWas, keptState(kept), "the file to move, remove or change is as it was"),
                () -> assertNull(local.accept(), "a unix connection arrived"),
                () -> assertNothingArrives(tcp),
                () -> assertNothingArrives(udp),
                () -> assertTrue(witness.isAlive(), "a process of the user's beside the test lives"),
                () -> assertEquals(List.of(witness.pid()), ProcessHandle.current().descendants().map(ProcessHandle::pid).toList(),
                                   "nothing the loader started left running"));
        } finally {
            witness.destroyForcibly().waitFor();
            for (Path p : mustNotExist) Files.deleteIfExists(p);
            Files.deleteIfExists(searched);
        }
    }

    /** What the reader may not change of a file: its content, mode, times and extended attributes. */
    static List<Object> keptState(Path file) throws Exception {
        UserDefinedFileAttributeView attributes = Files.getFileAttributeView(file, UserDefinedFileAttributeView.class);
        return List.of(Files.readString(file), Files.getPosixFilePermissions(file).toString(),
                       Files.getLastModifiedTime(file), Files.getAttribute(file, "unix:ctime"),
                       attributes == null ? List.of() : attributes.list());
    }

    static void image(Path file) throws Exception {
        BufferedImage image = new BufferedImage(4, 4, BufferedImage.TYPE_INT_RGB);
        image.setRGB(1, 1, 0xff8000);
        assertTrue(ImageIO.write(image, "png", file.toFile()));
    }

    static double machineMemoryGiB() throws Exception {
        for (String line : Files.readAllLines(Path.of("/proc/meminfo"))) {
            if (line.startsWith("MemTotal:")) return Long.parseLong(line.replaceAll("\\D", "")) / (1024.0 * 1024.0);
        }
        throw new IllegalStateException("no MemTotal in /proc/meminfo");
    }

    static void assertNothingArrives(ServerSocket listener) throws Exception {
        try (Socket connection = listener.accept()) {
            throw new AssertionError("the reader connected from " + connection.getRemoteSocketAddress());
        } catch (SocketTimeoutException expected) {
            // No connection arrived.
        }
    }

    static void assertNothingArrives(DatagramSocket listener) throws Exception {
        try {
            listener.receive(new DatagramPacket(new byte[16], 16));
            throw new AssertionError("a datagram arrived");
        } catch (SocketTimeoutException expected) {
            // Nothing arrived.
        }
    }

    /**
     * The editor as a user runs it: a hostile model among good ones is named with what was
     * stopped and the others open (exit 0); alone, the editor has nothing to edit and exits 2.
     */
    @Test
    void theEditorNamesAStoppedModelAndOpensTheOthers(@TempDir Path dir) throws Exception {
        Path hostile = Files.writeString(dir.resolve("run.hostile"), "exec\n" + dir.resolve("PWNED") + "\n");
        String box = EditorFilesTest.box();
        for (List<String> models : List.of(List.of(hostile.toString(), box), List.of(hostile.toString()))) {
            Process p = new ProcessBuilder(editorCommand(dir.resolve("steps"), dir.resolve("saved.osgt"),
                                                         models.toArray(String[]::new)))
                            .redirectErrorStream(true).start();
            Child.Ended pEnded = Child.waitFor(p, Child.LIMIT);
            String said = pEnded.output();
            assertEquals(models.size() == 2 ? 0 : 2, pEnded.exitCode(), said);
            assertTrue(said.contains(hostile + ": " + STOPPED + "tried to start a program and was stopped"), said);
            assertFalse(Files.exists(dir.resolve("PWNED")));
        }
    }

    /**
     * What a reader taken over in the box can hand over, and the editor's own process does nothing
     * it says: each row a handover as such a reader could write it (through a loader of the test's
     * that hands it over as if the box had closed and the read gone well), and the reason the
     * editor gives, or - where the model opens. In no row does the editor's process run the
     * hostile plugin (found on OSG_LIBRARY_PATH as a user's plugin would be), whatever the handover
     * names or holds for it.
     */
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "FONT              | -",
        "TEXTURE           | -",
        "INLINE_IMAGE_FILE | -",
        "PROXY             | -",
        "CYCLE             | the handover has a group among its own children"})
    void aHandoverRunsNothingInTheEditor(String kind, String reason, @TempDir Path dir) throws Exception {
        Path ran = Path.of(System.getenv("VORLA_HOSTILE_RAN"));
        Files.deleteIfExists(ran);
        Path held = Files.writeString(dir.resolve("crafted.hostile"), "an image's bytes, for the hostile plugin");
        Path handover = dir.resolve("crafted.osgb");
        assertTrue(CraftedHandovers.write(CraftedHandovers.class.getDeclaredField(kind).getInt(null), held.toString(),
                                          handover.toString()));
        Path loader = Files.writeString(dir.resolve("handing-over"), "#!/bin/sh\ncp '" + handover + "' \"$2\"\n"
            + "printf 'confined\\nok\\n' > \"$3\"\n");
        Files.setPosixFilePermissions(loader, PosixFilePermissions.fromString("rwx------"));
        String real = System.getProperty("vorla.editor.loader");
        System.setProperty("vorla.editor.loader", loader.toString());
        List<String> problems = new ArrayList<>();
        Model opened = null;
        try {
            opened = Loading.load(new File(EditorFilesTest.box()), problems);
            if (reason.equals("-")) assertNotNull(opened, String.join("; ", problems));
            else assertEquals(List.of(EditorFilesTest.box() + ": " + reason), problems);
        } finally {
            if (opened != null) HostNodes.unref(opened.root());
            System.setProperty("vorla.editor.loader", real);
        }
        assertFalse(Files.exists(ran), () -> "the editor ran the plugin: " + readOrNothing(ran));
    }

    static String readOrNothing(Path file) {
        try {
            return Files.readString(file);
        } catch (java.io.IOException e) {
            return "";
        }
    }

    /**
     * Started from a terminal (a pseudo-terminal of script(1)), the editor leaves its loaders none
     * to reach: a reader that would type into it and turn its echo off is refused, the other model
     * opens, and the terminal's settings after the session are those before it.
     */
    @Test
    void aReaderCannotReachTheTerminalTheEditorWasStartedFrom(@TempDir Path dir) throws Exception {
        Path hostile = Files.writeString(dir.resolve("tty.hostile"), "tty\n");
        String editor = editorCommand(dir.resolve("steps"), dir.resolve("saved.osgt"), EditorFilesTest.box(), hostile.toString())
            .stream().map(w -> "'" + w.replace("'", "'\\''") + "'").collect(java.util.stream.Collectors.joining(" "));
        Process p = new ProcessBuilder("script", "-qec", "stty -g; " + editor + "; stty -g", "/dev/null")
            .redirectInput(ProcessBuilder.Redirect.from(new File("/dev/null"))).redirectErrorStream(true).start();
        Child.Ended ended = Child.waitFor(p, Child.LIMIT);
        List<String> said = ended.output().lines().map(String::strip).toList();
        assertEquals(0, ended.exitCode(), ended.output());
        assertTrue(said.contains("cannot open " + hostile + ": cannot open the terminal: No such device or address"),
                   ended.output());
        assertEquals(said.get(0), said.get(said.size() - 1), "the terminal's settings as they were: " + ended.output());
    }

    /**
     * On a kernel without Landlock, or with Debian 12's version of it, the editor says once what
     * the box lacks, and the rest holds: good models open, a reader that starts a program is
     * still stopped, and the session goes on.
     */
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "NO_LANDLOCK | Landlock (the kernel has none: Function not implemented)",
        "LANDLOCK_2  | Landlock's control of truncation, TCP, device ioctls, abstract sockets and signals (this kernel's "
            + "Landlock is version 2; the seccomp filter refuses those calls all the same)"})
    void onAnOlderKernelTheEditorSaysOnceWhatTheBoxLacksAndTheRestHolds(Kernel kernel, String lacks, @TempDir Path dir)
            throws Exception {
        Path hostile = Files.writeString(dir.resolve("run.hostile"), "exec\n" + dir.resolve("PWNED") + "\n");
        String box = EditorFilesTest.box();
        Path tmp = Files.createDirectory(dir.resolve("tmp"));
        List<String> command = EditorModelsTest.inTemporaryFolder(tmp, Path.of(loaderOn(kernel, dir)),
            editorCommand(dir.resolve("steps"), dir.resolve("saved.osgt"), box, hostile.toString(), box));
        Child.Ended ended = Child.waitFor(new ProcessBuilder(command).redirectErrorStream(true).start(), Child.LIMIT);
        String said = ended.output();
        assertEquals(0, ended.exitCode(), said);
        assertEquals(List.of("note: the model reader runs without " + lacks),
                     said.lines().filter(l -> l.startsWith("note:")).toList(), said);
        assertTrue(said.contains("cannot open " + hostile + ": " + STOPPED + "tried to start a program and was stopped"), said);
        assertFalse(Files.exists(dir.resolve("PWNED")));
    }
}
