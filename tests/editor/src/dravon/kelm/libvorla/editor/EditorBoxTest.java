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
import java.io.ByteArrayOutputStream;
import java.io.File;
import java.io.PrintStream;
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
import java.nio.file.attribute.PosixFilePermissions;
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

    /**
     * Each row: what the reader is asked to do (with its arguments: DIR is the model's folder,
     * HOME the user's home, TMP the system's /tmp, PORT a TCP and UDP port and SOCKET a unix
     * socket the test listens on, SEARCHED a file under OSG_FILE_PATH), and the reason the
     * editor gives (- where the model must open). Afterwards no file the reader was to make
     * exists, every file it was to move or remove is still there, nothing reached the test's
     * listeners, and nothing the loader started is left running.
     */
    // (spawn: the C library blocks every signal around it, as Debian 13's does around fork too,
    // so the filter's SIGSYS ends the reader before its handler can say what it tried.)
    @ParameterizedTest
    @CsvSource(delimiter = '|', quoteCharacter = '"', value = {
        "write HOME/PWNED          | cannot write HOME/PWNED: Permission denied",
        "write DIR/PWNED           | cannot write DIR/PWNED: Permission denied",
        "write TMP/PWNED           | cannot write TMP/PWNED: Permission denied",
        "rename DIR/kept DIR/PWNED | cannot rename DIR/kept: Permission denied",
        "remove DIR/kept           | cannot remove DIR/kept: Permission denied",
        "mkdir DIR/PWNED           | cannot make DIR/PWNED: Permission denied",
        "tcp PORT                  | " + STOPPED + "tried to open a network or local connection and was stopped",
        "udp PORT                  | " + STOPPED + "tried to open a network or local connection and was stopped",
        "unix SOCKET               | " + STOPPED + "tried to open a network or local connection and was stopped",
        "exec DIR/PWNED            | " + STOPPED + "tried to start a program and was stopped",
        "fork DIR/PWNED            | " + STOPPED + "tried to start a process and was stopped",
        "spawn DIR/PWNED           | " + STOPPED + "tried to start a process and was stopped",
        "memory                    | " + STOPPED + "used more than MEMORY GiB of memory and was stopped",
        "spin                      | " + STOPPED + "used more than 30 s of processor time and was stopped",
        "output                    | " + STOPPED + "wrote more than 4.0 GiB and was stopped",
        "thread                    | -",
        "texture beside.png        | -",
        "texture SEARCHED          | -"})
    void aHostileReaderCanOnlyRead(String deed, String reason, @TempDir Path dir) throws Exception {
        Path home = Path.of(System.getProperty("user.home")), tmp = Path.of("/tmp");
        String unique = "vorla-box-" + ProcessHandle.current().pid() + "-" + System.nanoTime();
        Path searchPath = Path.of(System.getenv("OSG_FILE_PATH"));
        Files.createDirectories(searchPath);
        Path searched = searchPath.resolve(unique + ".png");
        Path socket = dir.resolve("listener.sock");
        List<Path> mustNotExist = List.of(home.resolve(unique), tmp.resolve(unique), dir.resolve("PWNED"));
        Path kept = Files.writeString(dir.resolve("kept"), "kept");
        image(dir.resolve("beside.png"));
        image(searched);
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
                    assertEquals(List.of(model + ": " + expected), problems);
                }
            } finally {
                if (opened != null) HostNodes.unref(opened.root());
            }
            tcp.setSoTimeout(100);
            udp.setSoTimeout(100);
            assertAll(
                () -> mustNotExist.forEach(p -> assertFalse(Files.exists(p), p + " was made")),
                () -> assertEquals("kept", Files.readString(kept), "the file to move or remove is there"),
                () -> assertNull(local.accept(), "a unix connection arrived"),
                () -> assertNothingArrives(tcp),
                () -> assertNothingArrives(udp),
                () -> assertEquals(0, ProcessHandle.current().descendants().count(), "nothing left running"));
        } finally {
            for (Path p : mustNotExist) Files.deleteIfExists(p);
            Files.deleteIfExists(searched);
        }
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
     * On a kernel without Landlock the editor says so once, and the rest of the box holds: a good
     * model opens, a reader that starts a program is still stopped.
     */
    @Test
    void withoutLandlockTheEditorSaysSoOnceAndTheRestHolds(@TempDir Path dir) throws Exception {
        String real = System.getProperty("vorla.editor.loader");
        Path loader = dir.resolve("loader");
        Files.writeString(loader, "#!/bin/sh\nexec '" + System.getProperty("vorla.test.withoutLandlock") + "' '" + real
                                  + "' \"$@\"\n");
        Files.setPosixFilePermissions(loader, PosixFilePermissions.fromString("rwx------"));
        Path hostile = Files.writeString(dir.resolve("run.hostile"), "exec\n" + dir.resolve("PWNED") + "\n");
        PrintStream err = System.err;
        ByteArrayOutputStream said = new ByteArrayOutputStream();
        System.setProperty("vorla.editor.loader", loader.toString());
        System.setErr(new PrintStream(said, true, StandardCharsets.UTF_8));
        List<String> problems = new ArrayList<>();
        try {
            for (int i = 0; i < 2; ++i) {
                Model model = Loading.load(new File(EditorFilesTest.box()), problems);
                assertNotNull(model, String.join("; ", problems));
                HostNodes.unref(model.root());
            }
            assertNull(Loading.load(hostile.toFile(), problems));
        } finally {
            System.setErr(err);
            System.setProperty("vorla.editor.loader", real);
        }
        String notes = said.toString(StandardCharsets.UTF_8);
        assertEquals(List.of("note: the model reader runs without Landlock (the kernel has none: Function not implemented)"),
                     notes.lines().filter(l -> l.startsWith("note:")).toList(), notes);
        assertEquals(List.of(hostile + ": " + STOPPED + "tried to start a program and was stopped"), problems);
        assertFalse(Files.exists(dir.resolve("PWNED")));
    }
}
