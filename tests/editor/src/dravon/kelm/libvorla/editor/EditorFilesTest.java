package dravon.kelm.libvorla.editor;

import dravon.kelm.libvorla.testprocess.Child;
import static dravon.kelm.libvorla.editor.EditorModelsTest.MODELS;
import static dravon.kelm.libvorla.editor.EditorModelsTest.editing;
import static dravon.kelm.libvorla.editor.EditorModelsTest.editorCommand;
import static org.junit.jupiter.api.Assertions.assertAll;
import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import dravon.kelm.libvorla.scenesupport.SceneNodes;
import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * What the editor reads and writes, against the file system as it is: every name it allows, every
 * format it writes, the files beside a target, a failure among the renames, and the loader's
 * verdicts on models it must refuse. (The full disk, reused process ids and signals are
 * EditorProcessesTest's.)
 */
class EditorFilesTest {
    @BeforeAll
    static void headless() {
        System.setProperty("java.awt.headless", "true");
    }

    static String box() {
        return EditorModelsTest.corpusModel("OBJ/box.obj").getPath();
    }

    // Names.

    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "/m.osgt    | /   | m.osgt",
        "my\\m.osgt | ''  | my\\m.osgt",
        "a/b/c.osgt | a/b | c.osgt",
        "dir/       | dir | ''"})
    void aNameSplitsAtItsLastSlashOnly(String path, String folder, String name) {
        FileName n = FileName.of(path);
        assertEquals(folder, new String(n.folder(), StandardCharsets.UTF_8));
        assertEquals(name, new String(n.name(), StandardCharsets.UTF_8));
    }

    @Test
    void textIsShownWithWhatIsNoUtf8AndControlCharactersEscaped() {
        byte[] said = {'r', 'e', 'd', ' ', 0x1b, '[', '3', '1', 'm', (byte) 0xff, (byte) 0xfe, ' ',
                       (byte) 0xf0, (byte) 0x9f, (byte) 0x98, (byte) 0x80, '\t'};
        assertEquals("red \\x1b[31m\\xff\\xfe \uD83D\uDE00\\x09", FileName.printable(said));
        // A right-to-left override would show "model.gpj.exe" as "model.exe.jpg"; a tag character hides text.
        assertEquals("model\\u202egpj.exe \\U000e0041", FileName.printable(bytes("model\u202Egpj.exe \uDB40\uDC41")));
    }

    /**
     * The verdict file is open to the reader in the box: of what it says the box lacks, only the
     * loader's own notes are said, in the editor's words; anything else is not said at all.
     */
    @ParameterizedTest
    @CsvSource(delimiter = '|', value = {
        "Landlock (the kernel has none: Function not implemented) | Landlock (the kernel has none: Function not implemented)",
        "the seccomp filter (Invalid argument) | the seccomp filter (Invalid argument)",
        "Landlock's control of truncation, TCP (this kernel's Landlock is version 2; the seccomp filter refuses those calls all the same)"
            + " | Landlock's control of truncation, TCP (this kernel's Landlock is version 2; the seccomp filter refuses those calls all the same)",
        "Landlock (none at all); run rm -rf ~ to fix it | -",
        "your files were sent to a server | -",
        "Landlock (\u202eevil) | -"})
    void onlyTheLoadersOwnNotesAreSaid(String line, String note) {
        assertEquals(note.equals("-") ? null : note, LoaderVerdict.unconfinedNote(line));
    }

    static byte[] bytes(String s) {
        return s.getBytes(StandardCharsets.UTF_8);
    }

    static byte[] joined(byte[]... parts) {
        java.io.ByteArrayOutputStream all = new java.io.ByteArrayOutputStream();
        for (byte[] p : parts) all.writeBytes(p);
        return all.toByteArray();
    }

    static Stream<Arguments> names() {
        byte[] emoji = bytes("\uD83D\uDE00");
        return Stream.of(
            // osgDB takes \ for a folder: saved beside the opened my/m.osgt, not over it.
            Arguments.of("C.UTF-8", bytes("my/m.osgt"), bytes("my\\m.osgt")),
            Arguments.of("C.UTF-8", joined(bytes("bad"), new byte[] {(byte) 0xff}, bytes(".obj")),
                         joined(bytes("out"), new byte[] {(byte) 0xfe}, bytes(".osgt"))),
            Arguments.of("C", joined(emoji, bytes(".obj")), joined(emoji, bytes("2.osgt"))),
            Arguments.of("C.UTF-8", bytes("box.obj"), joined(emoji, bytes(".osgt"))),
            Arguments.of("C.UTF-8", bytes("box.obj"), bytes("a".repeat(240) + ".osgt")));
    }

    /** A word of the shell for any bytes. */
    static String shellWord(byte[] b) {
        StringBuilder w = new StringBuilder("$'");
        for (byte c : b) w.append(String.format("\\x%02x", c & 0xff));
        return w.append('\'').toString();
    }

    static String shellWord(String s) {
        return "'" + s.replace("'", "'\\''") + "'";
    }

    /**
     * A model under a name the file system allows and Java's strings may not carry opens, and a
     * save under such a name is written under exactly those bytes, whatever the locale.
     */
    @ParameterizedTest
    @MethodSource("names")
    void everyNameTheFileSystemAllowsOpensAndSaves(String locale, byte[] model, byte[] save, @TempDir Path dir)
            throws Exception {
        Files.createDirectory(dir.resolve("my"));
        Path opened = Files.writeString(dir.resolve("my/m.osgt"), triangleScene(2));
        byte[] before = Files.readAllBytes(opened);
        StringBuilder script = new StringBuilder("cd " + shellWord(dir.toString()) + " && { [ -e " + shellWord(model)
            + " ] || cp " + shellWord(box()) + " " + shellWord(model) + "; } && exec");
        for (String word : editorCommand(dir.resolve("steps"), Path.of("SAVE"), "MODEL")) {
            script.append(' ').append(word.equals("SAVE") ? shellWord(save) : word.equals("MODEL") ? shellWord(model)
                                                                                                    : shellWord(word));
        }
        ProcessBuilder builder = new ProcessBuilder("bash", "-c", script.toString()).redirectErrorStream(true);
        builder.environment().put("LC_ALL", locale);
        Process p = builder.start();
        Child.Ended pEnded = Child.waitFor(p, Child.LIMIT);
        String said = pEnded.output();
        assertEquals(0, pEnded.exitCode(), said);
        byte[] saved = joined(bytes(dir.toString()), new byte[] {'/'}, save);
        assertNotNull(HostModels.identity(saved), "saved under those very bytes: " + said);
        assertArrayEquals(before, Files.readAllBytes(opened), "the opened my/m.osgt is as it was");
        assertFalse(Files.exists(dir.resolve("my/m.osgt.osgt")));
    }

    // What the loader refuses, and why.

    static final String HEADER = "#Ascii Scene\n#Version 161\n#Generator OpenSceneGraph 3.6.5\n\n";

    /** An .osgt scene of one triangle whose third index is that. */
    static String triangleScene(int third) {
        return HEADER + triangleGeode(third);
    }

    static String triangleGeode(int third) {
        return "osg::Geode {\n  UniqueID 2\n  Drawables 1 {\n    osg::Geometry {\n      UniqueID 3\n"
            + "      PrimitiveSetList 1 {\n        osg::DrawElementsUShort {\n          UniqueID 4\n"
            + "          Mode TRIANGLES\n          vector 3 {\n            0 1 " + third + "\n          }\n        }\n"
            + "      }\n      VertexArray TRUE {\n        osg::Vec3Array {\n          UniqueID 5\n"
            + "          Binding BIND_PER_VERTEX\n          vector 3 {\n            0 0 0\n            1 0 0\n"
            + "            0 0 1\n          }\n        }\n      }\n    }\n  }\n}\n";
    }

    /** The triangle under that many nested groups. */
    static String deepScene(int depth) {
        StringBuilder s = new StringBuilder(HEADER);
        for (int i = 0; i < depth; ++i) s.append("osg::Group {\n  UniqueID ").append(i + 10).append("\n  Children 1 {\n");
        s.append(triangleGeode(2));
        for (int i = 0; i < depth; ++i) s.append("  }\n}\n");
        return s.toString();
    }

    /**
     * A reader's process that gives no verdict is named by how it ended, and its last words are
     * shown printable, whatever bytes they were.
     */
    @ParameterizedTest
    @CsvSource(delimiter = '|', quoteCharacter = '"', value = {
        "printf 'Reading file x\\n'; exit 1 | the reader ended with status 1 before it had read the file (its last words: Reading file x)",
        "printf 'warning\\n\\033[31mred\\377\\376\\n'; exit 3 | the reader ended with status 3 before it had read the file (its last words: \\x1b[31mred\\xff\\xfe)",
        "kill -TERM $$ | the reader was ended by SIGTERM before it had read the file",
        // (Without the sanitizer pass's preloaded runtime, which would catch the signal itself.)
        "exec env -u LD_PRELOAD sh -c 'kill -SEGV $$' | OpenSceneGraph's reader crashed on it (SIGSEGV): corrupt or truncated?"})
    void aReaderThatGivesNoVerdictIsNamedByHowItEnded(String body, String reason, @TempDir Path dir) throws Exception {
        Path loader = Files.writeString(dir.resolve("loader"), "#!/bin/bash\n" + body + "\n");
        Files.setPosixFilePermissions(loader, PosixFilePermissions.fromString("rwx------"));
        String real = System.getProperty("vorla.editor.loader");
        System.setProperty("vorla.editor.loader", loader.toString());
        try {
            List<String> problems = new ArrayList<>();
            assertNull(Loading.load(new File(box()), problems));
            assertEquals(List.of(box() + ": " + reason), problems);
        } finally {
            System.setProperty("vorla.editor.loader", real);
        }
    }

    // The box the loader reads in.

    /** A scene whose ProxyNode names that file, to be read with it. */
    static String proxyScene(String named) {
        return HEADER + "osg::ProxyNode {\n  UniqueID 1\n  FileNames 1 {\n    \"" + named + "\"\n  }\n  Children 0\n}\n";
    }

    /** A .tgz holding a one-triangle scene. */
    static void tgz(Path file) throws Exception {
        Path inside = Files.createTempDirectory(file.getParent(), "tgz");
        Files.writeString(inside.resolve("part.osgt"), triangleScene(2));
        Process tar = new ProcessBuilder("tar", "czf", file.toString(), "-C", inside.toString(), "part.osgt")
                          .redirectErrorStream(true).start();
        Child.Ended tarEnded = Child.waitFor(tar, Child.LIMIT);
        assertEquals(0, tarEnded.exitCode(), tarEnded.output());
    }

    /**
     * What a model has OpenSceneGraph's own readers do, the box stops: the .tgz reader hands its
     * file's name to a shell (a name that is a command, or a ProxyNode naming one, runs nothing),
     * and a ProxyNode naming a URL makes no connection (a listener of the test hears nothing).
     */
    @ParameterizedTest
    @CsvSource(delimiter = '|', quoteCharacter = '"', value = {
        "a$(touch PWNED).tgz | - | OpenSceneGraph could not read it",
        "scene.osgt | parts;touch PWNED;.tgz | nothing to draw",
        "net.osgt | http://127.0.0.1:PORT/part.osgt | the model's reader tried to open a network or local connection and was stopped"})
    void aModelCanOnlyBeRead(String model, String named, String reason, @TempDir Path dir) throws Exception {
        try (java.net.ServerSocket listener = new java.net.ServerSocket(0, 50, java.net.InetAddress.getLoopbackAddress())) {
            Path file = dir.resolve(model);
            if (named.equals("-")) {
                tgz(file);
            } else {
                if (named.endsWith(".tgz")) tgz(dir.resolve(named));
                Files.writeString(file, proxyScene(named.replace("PORT", Integer.toString(listener.getLocalPort()))));
            }
            List<String> problems = new ArrayList<>();
            assertNull(Loading.load(file.toFile(), problems));
            assertEquals(1, problems.size(), String.join("; ", problems));
            assertTrue(problems.get(0).startsWith(file + ": " + reason), problems.get(0));
            assertFalse(Files.exists(dir.resolve("PWNED")) || Files.exists(Path.of("PWNED")), "no command ran");
            listener.setSoTimeout(100);
            try (java.net.Socket connection = listener.accept()) {
                throw new AssertionError("the reader connected from " + connection.getRemoteSocketAddress());
            } catch (java.net.SocketTimeoutException expected) {
                // No connection arrived.
            }
        }
    }

    /**
     * A file that a model names is read in the box, and the handover names none: a ProxyNode
     * comes over as a group of what it loaded. The editor's own process reads only the handover:
     * given a scene that names a file, it does not read that file.
     */
    @Test
    void whatAModelNamesIsReadInTheBoxAndNeverByTheEditor(@TempDir Path dir) throws IOException {
        Files.writeString(dir.resolve("part.osgt"), triangleScene(2));
        Path scene = Files.writeString(dir.resolve("scene.osgt"), proxyScene("part.osgt"));
        List<String> problems = new ArrayList<>();
        Model model = Loading.load(scene.toFile(), problems);
        assertNotNull(model, String.join("; ", problems));
        try {
            assertEquals("Group", SceneNodes.className(model.root()));
            assertEquals(1, SceneNodes.getNumChildren(model.root()), "what the ProxyNode loaded");
        } finally {
            HostNodes.unref(model.root());
        }
        long read = HostModels.readModel(scene.toString(), null);
        try {
            assertEquals("ProxyNode", SceneNodes.className(read));
            assertEquals(0, SceneNodes.getNumChildren(read), "the file it names is not read by the editor");
        } finally {
            SceneNodes.unref(read);
        }
    }

    /**
     * A PagedLOD whose child is a truncated file (which the editor's own database pager read, and
     * crashed on) is read in the box: the editor goes on drawing the other model.
     */
    @Test
    void aPagedChildThatIsCutShortTakesNothingDown(@TempDir Path dir) throws IOException {
        String child = triangleScene(2);
        Files.writeString(dir.resolve("child.osgt"), child.substring(0, child.length() / 2));
        Path scene = Files.writeString(dir.resolve("paged.osgt"), HEADER + "osg::PagedLOD {\n  UniqueID 1\n"
            + "  CenterMode USER_DEFINED_CENTER\n  UserCenter 0 0 0 1\n  RangeList 1 {\n    0 1e+06\n  }\n"
            + "  DatabasePath FALSE\n  RangeDataList 1 {\n    \"child.osgt\"\n  }\n  PriorityList 1 {\n    0 1\n  }\n}\n");
        List<String> problems = new ArrayList<>();
        Model paged = Loading.load(scene.toFile(), problems);
        Model box = Loading.load(new File(box()), problems);
        assertNotNull(box, String.join("; ", problems));
        List<Model> models = paged == null ? List.of(box) : List.of(paged, box);
        if (paged == null) assertTrue(problems.get(0).startsWith(scene + ": "), problems.get(0));
        Editor e = new Editor(800, 600, 1, models);
        try {
            for (int i = 0; i < 10; ++i) assertTrue(e.frame(), "the editor draws on");
        } finally {
            e.close();
        }
    }

    /**
     * A model nested 2,500 deep, which the loader reads and accepts, is edited and saved by the
     * editor too (it ended on Java's main thread's stack with exit 139).
     */
    @Test
    void aDeepModelTheLoaderAcceptsIsEditedAndSaved(@TempDir Path dir) throws Exception {
        Path deep = Files.writeString(dir.resolve("deep.osgt"), deepScene(2500));
        Path saved = dir.resolve("saved.osgb");
        Process p = new ProcessBuilder(editorCommand(dir.resolve("steps"), saved, deep.toString()))
                        .redirectErrorStream(true).start();
        Child.Ended pEnded = Child.waitFor(p, Child.LIMIT);
        String said = pEnded.output();
        assertEquals(0, pEnded.exitCode(), said);
        // Read back on a stack like the editor's: on this thread's 1 MiB, OpenSceneGraph's reader overflows it.
        long[] back = new long[1];
        Thread reader = new Thread(null, () -> {
            back[0] = HostModels.readModel(saved.toString(), null);
            if (back[0] != 0) HostNodes.unref(back[0]);
        }, "deep reader", Main.STACK);
        reader.start();
        reader.join();
        assertTrue(back[0] != 0, said);
    }

    // Formats.

    /** A format the editor writes, whether the spider saves whole in it, and the start of the reason when not. */
    record Format(String extension, String refusal) {}

    static final List<Format> FORMATS = List.of(
        new Format("osgt", null), new Format("osgb", null), new Format("osgx", null), new Format("osg", null),
        new Format("osgs", null), new Format("ive", null), new Format("dot", null), new Format("dxf", null),
        new Format("flt", null), new Format("pov", null), new Format("obj", null), new Format("stl", null),
        new Format("3ds", null), new Format("ac", null), new Format("osgjs", null), new Format("osgt.gz", null),
        new Format("osgb.gz", null),
        // Its writer skips every geometry (and, under the sanitizers, is seen to crash in Coin).
        new Format("iv", "OpenSceneGraph's .iv writer "), new Format("wrl", "OpenSceneGraph's .wrl writer "),
        new Format("3dc", "OpenSceneGraph's .3dc writer kept 0 of the scene's 1312 triangles"),
        new Format("obj.gz", "OpenSceneGraph compresses only its own formats"));

    /**
     * On a roomy disk, every format the editor writes either holds the whole scene (its writer's
     * output read back draws every triangle) or is refused with the reason, and nothing is left.
     */
    @Test
    void everyFormatSavesWholeOrIsRefused(@TempDir Path dir) throws IOException {
        File spider = new File(MODELS, "OBJ/spider.obj");
        editing(spider, e -> {
            List<Executable> checks = new ArrayList<>();
            for (Format f : FORMATS) {
                Path folder = Files.createDirectory(dir.resolve(f.extension()));
                Path target = folder.resolve("scene." + f.extension());
                String why = e.save(target.toFile());
                List<String> left = Arrays.stream(folder.toFile().list()).sorted().toList();
                checks.add(() -> {
                    if (f.refusal() == null) {
                        assertNull(why, f.extension());
                        assertTrue(Files.size(target) > 0, f.extension());
                        assertFalse(left.stream().anyMatch(n -> n.startsWith(".")), f + ": " + left);
                    } else {
                        assertNotNull(why, f.extension());
                        assertTrue(why.startsWith(target + ": " + f.refusal()), why);
                        assertEquals(List.of(), left, f.extension());
                    }
                });
            }
            assertAll(checks);
        });
    }

    /**
     * Sessions in a user and mount namespace of their own; skips where such a namespace cannot be
     * made or mount. {@code script} runs with the folder as "$0" and the editor's command as "$@".
     */
    static String inOwnMounts(Path dir, Path folder, String script, List<String> editor) throws Exception {
        OwnMounts.assumeAvailable(folder);
        List<String> command = new ArrayList<>(List.of("unshare", "--map-root-user", "--mount", "bash", "-c", script,
                                                       folder.toString()));
        command.addAll(editor);
        Process p = new ProcessBuilder(command).redirectErrorStream(true).start();
        Child.Ended pEnded = Child.waitFor(p, Child.LIMIT);
        String said = pEnded.output();
        assertEquals(0, pEnded.exitCode(), said);
        return said;
    }

    /**
     * In a folder others may write, another user renames the save's staging folder away and puts a
     * link to a folder of the user's in its place while the writer runs (done here by the writer's
     * own wrapper, as the other user would between two calls): the writer still writes into the
     * staging folder it was given, the save moves only what it wrote, and the user's folder is as
     * it was.
     */
    @Test
    void aStagingFolderSwappedForALinkTouchesNothingOfTheUsers(@TempDir Path dir) throws Exception {
        Path victim = Files.createDirectory(dir.resolve("private"));
        Path secret = Files.writeString(victim.resolve("secret"), "mine");
        Path shared = Files.createDirectory(dir.resolve("shared"));
        String real = System.getProperty("vorla.editor.loader");
        Path swapping = Files.writeString(dir.resolve("swapping-writer"), "#!/bin/sh\n"
            + "if [ \"$1\" = --write ]; then\n"
            + "  for staging in \"$4\"/.vorla-save.*; do mv \"$staging\" \"$4/swapped-away\"; ln -s '" + victim
            + "' \"$staging\"; done\n"
            + "fi\nexec '" + real + "' \"$@\"\n");
        Files.setPosixFilePermissions(swapping, PosixFilePermissions.fromString("rwx------"));
        editing(new File(box()), e -> {
            System.setProperty("vorla.editor.loader", swapping.toString());
            try {
                assertNull(e.save(shared.resolve("scene.obj").toFile()));
            } finally {
                System.setProperty("vorla.editor.loader", real);
            }
        });
        assertEquals(List.of("secret"), Arrays.stream(victim.toFile().list()).toList(), "nothing moved into or out of it");
        assertEquals("mine", Files.readString(secret));
        long back = HostModels.readModel(shared.resolve("scene.obj").toString(), null);
        assertTrue(back != 0, "the save is the scene");
        HostNodes.unref(back);
    }

    // The files beside a target.

    /**
     * A save never replaces a file it was not asked to write: another model's .mtl, the opened
     * model's texture (the .3ds writer writes the textures beside its file); a file the editor's
     * own earlier save wrote it may; with --overwrite any.
     */
    @Test
    void aSaveReplacesNoFileBesideItUnasked(@TempDir Path dir) throws IOException {
        for (String name : List.of("spider.obj", "spider.mtl", "SpiderTex.jpg", "drkwood2.jpg", "engineflare1.jpg",
                                   "wal67ar_small.jpg", "wal69ar_small.jpg")) {
            Path from = new File(MODELS, "OBJ/" + name).toPath();
            assumeTrue(Files.isRegularFile(from), "assimp-testmodels holds OBJ/" + name);
            Files.copy(from, dir.resolve(name));
        }
        Path otherMtl = Files.writeString(dir.resolve("other.mtl"), "newmtl another model's\n");
        byte[] texture = Files.readAllBytes(dir.resolve("drkwood2.jpg"));
        editing(dir.resolve("spider.obj").toFile(), e -> {
            String why = e.save(dir.resolve("other.obj").toFile());
            assertEquals(dir.resolve("other.obj") + ": would replace " + dir.resolve("other.mtl")
                         + ", which it was not asked to write (use --overwrite)", why);
            why = e.save(dir.resolve("spider.3ds").toFile());
            assertNotNull(why);
            assertTrue(why.contains("would replace " + dir.resolve("drkwood2.jpg")), why);
            assertEquals("newmtl another model's\n", Files.readString(otherMtl));
            assertArrayEquals(texture, Files.readAllBytes(dir.resolve("drkwood2.jpg")));
            assertFalse(Files.exists(dir.resolve("other.obj")) || Files.exists(dir.resolve("spider.3ds")));

            assertNull(e.save(dir.resolve("mine.obj").toFile()));
            assertNull(e.save(dir.resolve("mine.obj").toFile()), "its own .mtl, which it wrote");
            e.saving.overwrite = true;
            assertNull(e.save(dir.resolve("other.obj").toFile()));
        });
        assertTrue(Files.readString(otherMtl).contains("newmtl"), "with --overwrite, replaced");
        assertFalse(Arrays.stream(dir.toFile().list()).anyMatch(n -> n.startsWith(".")), "no staging left");
    }

    /**
     * A save whose last rename fails (the target is a mount point) puts back the file it had
     * already replaced: the old .obj and its old .mtl, both as they were.
     */
    @Test
    void aFailureAmongTheRenamesPutsEveryOldFileBack(@TempDir Path dir) throws Exception {
        Path folder = Files.createDirectory(dir.resolve("pair"));
        List<String> editor = new ArrayList<>(editorCommand(dir.resolve("steps"), folder.resolve("saved.obj"), box()));
        editor.add(editor.indexOf("--save"), "--overwrite");
        String said = inOwnMounts(dir, folder,
            "cd \"$0\" && printf 'old obj' > src && : > saved.obj && printf 'old mtl' > saved.mtl"
            + " && mount --bind src saved.obj || exit 9\n"
            + "\"$@\"; printf '<status=%s obj=%s mtl=%s>' $? \"$(cat saved.obj)\" \"$(cat saved.mtl)\"; ls -A | tr '\\n' ' '\n",
            editor);
        assertTrue(said.contains("not saved: " + folder.resolve("saved.obj") + ": could not put saved.obj in place"), said);
        assertTrue(said.endsWith("<status=1 obj=old obj mtl=old mtl>saved.mtl saved.obj src "), said);
    }

}
