package dravon.kelm.libvorla.editor;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Set;
import java.util.TreeMap;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterAll;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.DynamicTest;
import org.junit.jupiter.api.TestFactory;
import org.junit.jupiter.api.io.TempDir;

/**
 * Every file of Debian's assimp-testmodels that OpenSceneGraph reads: the
 * editor opens it (each reader in a process of its own), a drag aimed at its
 * first part moves a part, the session saves to .osgt, and OpenSceneGraph
 * alone reads the save back with the model's geometries, drawables and every
 * vertex as it was, nothing of the editor, and the part moved in world space.
 * Files OpenSceneGraph cannot read are counted by format; models of the
 * common formats must be among those read.
 */
class EditorCorpusTest {
    static final Path MODELS = EditorModelsTest.MODELS.toPath();
    /** Textures, shaders, notes and other files beside the models. */
    static final Set<String> NOT_MODELS = Set.of("png", "jpg", "jpeg", "tga", "bmp", "dds", "gif", "txt", "md", "bin",
                                                 "mtl", "glsl", "xml", "ktx", "hdr", "exr");
    /**
     * Models of the common formats that OpenSceneGraph reads on every release
     * we build for: when one of them is not read, the reader is what failed
     * (a loader not found, plugins broken), not the model.
     */
    static final Set<String> MUST_READ = Set.of("OBJ/box.obj", "OBJ/spider.obj", "PLY/Wuson.ply", "AC/Wuson.ac",
                                                "STL/Spider_binary.stl", "3DS/fels.3ds", "LWO/LWO2/hierarchy.lwo",
                                                "Collada/duck.dae");
    static final Set<String> readModels = new java.util.TreeSet<>();
    static int read, edited;
    static final TreeMap<String, Integer> unreadable = new TreeMap<>();
    static final List<String> notMoved = new ArrayList<>();
    /** Models whose first part's dragger no press reaches, so a part in front of it moved. */
    static final List<String> inFront = new ArrayList<>();
    @TempDir static Path work;

    @BeforeAll
    static void headless() {
        System.setProperty("java.awt.headless", "true");
    }

    static String extension(Path p) {
        String name = p.getFileName().toString();
        int dot = name.lastIndexOf('.');
        return dot < 0 ? "" : name.substring(dot + 1).toLowerCase();
    }

    @TestFactory
    Stream<DynamicTest> everyModelOpenSceneGraphReads() throws IOException {
        assumeTrue(Files.isDirectory(MODELS), "assimp-testmodels is installed");
        List<Path> files;
        try (Stream<Path> all = Files.walk(MODELS)) {
            files = all.filter(Files::isRegularFile).filter(p -> !NOT_MODELS.contains(extension(p))).sorted()
                       .collect(Collectors.toList());
        }
        return files.stream().map(p -> DynamicTest.dynamicTest(MODELS.relativize(p).toString(), () -> session(p)));
    }

    static void session(Path file) throws IOException {
        List<String> problems = new ArrayList<>();
        Model model = Loading.load(file.toFile(), problems);
        if (model == null) {
            unreadable.merge(extension(file), 1, Integer::sum);
            return;
        }
        ++read;
        readModels.add(MODELS.relativize(file).toString());
        EditorModelsTest.Before before = EditorModelsTest.Before.of(model);
        File saved = work.resolve(read + ".osgt").toFile();
        EditorModelsTest.Edit edit = EditorModelsTest.editAndSave(model, 640, 480, work.resolve("steps"), saved);
        if (!Arrays.equals(EditorModelsTest.IDENTITY, edit.move())) ++edited;
        else notMoved.add(MODELS.relativize(file).toString());
        if (edit.dragged() != edit.first()) inFront.add(MODELS.relativize(file).toString());
        before.expectTheEditIn(saved, edit);
        saved.delete();
    }

    /** What the corpus showed as a whole; nothing where assimp-testmodels is not there to show it. */
    @AfterAll
    static void counts() {
        if (!Files.isDirectory(MODELS)) return;
        System.out.println("assimp-testmodels: " + read + " read, edited by the drag and round-tripped, " + edited
                           + " of them moved; the press aimed at the first part took the dragger of a part in front"
                           + " of it in " + inFront + "; the drag moved nothing in " + notMoved
                           + "; not read by OpenSceneGraph, by format: " + unreadable);
        Set<String> missed = new java.util.TreeSet<>(MUST_READ);
        missed.removeAll(readModels);
        assertEquals(Set.of(), missed, "models every release reads, not read here: the reader failed, not the models");
        assertEquals(read, edited, "the drag moved a part of every model");
    }
}
