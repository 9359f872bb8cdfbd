package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertTrue;

import dravon.kelm.libvorla.scenesupport.EventThread;
import dravon.kelm.libvorla.scenesupport.SceneNodes;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.Supplier;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;

/**
 * The threading contract from Java: a handler may be switched from any thread
 * while the viewer's thread handles events, and other objects may be used from
 * many threads at once as long as each object has one thread at a time. Each
 * case runs its threads for a bounded time, checking every result.
 */
class ThreadsTest {
    private static final long RUN_NANOS = 600_000_000L;
    private static final String[] TYPES = {"TranslateAxisDragger", "TabBoxDragger", "RotateSphereDragger",
                                           "NoSuchDragger", "", "a\u0000b", "\uD83D\uDE00 \u65E5"};
    private static final List<String> KNOWN = List.of("TranslateAxisDragger", "TabBoxDragger", "RotateSphereDragger");

    /** One thread's work: a step with its results checked, repeated until the time is up. */
    interface Worker {
        void step(Random random);
    }

    private static void check(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    private static long box() {
        return SceneNodes.createBox(0, 0, 0, 1);
    }

    /** Dragger types set and read back on a manipulator of the thread's own. */
    static Worker draggerTypes() {
        Manipulator manipulator = new Manipulator("");
        return random -> {
            String type = TYPES[random.nextInt(TYPES.length)];
            manipulator.setDraggerType(type);
            check(type.equals(manipulator.getDraggerType()), "the type comes back");
            check(manipulator.getNumChildren() == (KNOWN.contains(type) ? 2 : 1), "a dragger for a known type");
        };
    }

    /** Grouping, ungrouping and dragger changes on an edition manager of the thread's own. */
    static Worker editing() {
        EditionManager manager = new EditionManager(box());
        Manipulator[] edited = new Manipulator[3];
        long[] boxes = new long[edited.length];
        for (int i = 0; i < edited.length; ++i) {
            edited[i] = new Manipulator("NoSuchDragger");
            boxes[i] = box();
        }
        return random -> {
            manager.removeAllNodes();
            // Grouping moved each box out of its manipulator: give it back.
            for (int i = 0; i < edited.length; ++i) edited[i].addNode(boxes[i]);
            for (Manipulator m : edited) manager.addNode(m);
            check(manager.getNumChildren() == 4, "the scene and three edited groups");
            manager.group();
            check(manager.getNumChildren() == 2, "grouped into one");
            manager.ungroup();
            check(manager.getNumChildren() == 4, "split again");
            String type = TYPES[random.nextInt(TYPES.length)];
            manager.changeDragger(type);
            for (int i = 1; i < 4; ++i) {
                check(type.equals(Manipulator.native_getDraggerType(SceneNodes.getChild(manager.getHandle(), i))),
                      "each edited manipulator has the new type");
            }
        };
    }

    /** Nodes added, placed and removed in a manipulator of the thread's own. */
    static Worker selections() {
        Manipulator manipulator = new Manipulator("NoSuchDragger");
        long a = box(), b = box(), c = box();
        return random -> {
            long selection = manipulator.getSelection();
            manipulator.addNode(a);
            manipulator.addNode(b);
            check(SceneNodes.getNumChildren(selection) == 2, "two nodes");
            manipulator.setChild(0, c);
            check(SceneNodes.getChild(selection, 0) == c, "placed");
            manipulator.removeNodeAtPosition(1);
            manipulator.removeNode(c);
            check(SceneNodes.getNumChildren(selection) == 0, "all removed");
            SceneNodes.unref(selection);  // the reference getSelection() handed out
        };
    }

    enum Case {
        HANDLER_SWITCHED_WHILE_THE_VIEWER_DRAGS(1, true, null),
        HANDLER_SWITCHED_BY_SIXTEEN_THREADS_WHILE_THE_VIEWER_DRAGS(16, true, null),
        DRAGGER_TYPES_ON_SIXTEEN_MANIPULATORS(16, false, ThreadsTest::draggerTypes),
        EDITING_ON_SIXTEEN_EDITION_MANAGERS(16, false, ThreadsTest::editing),
        SELECTIONS_ON_SIXTEEN_MANIPULATORS(16, false, ThreadsTest::selections),
        ALL_OF_THEM_MIXED_ON_SIXTEEN_OBJECTS(16, true, null);

        final int threads;
        final boolean viewer;
        final Supplier<Worker> worker;

        Case(int threads, boolean viewer, Supplier<Worker> worker) {
            this.threads = threads;
            this.viewer = viewer;
            this.worker = worker;
        }
    }

    @ParameterizedTest
    @EnumSource(Case.class)
    void holdsTheThreadingContract(Case testCase) throws InterruptedException {
        // A viewer's scene: a box under a trackball, which the event thread drags.
        Manipulator dragged = new Manipulator("TrackballDragger");
        dragged.addNode(box());
        EditionManager scene = new EditionManager(0);
        scene.addNode(dragged);
        ManipulatorHandler handler = new ManipulatorHandler();
        Supplier<Worker> switching = () -> random -> {
            handler.setActive(random.nextBoolean());
            Thread.yield();
        };
        List<Supplier<Worker>> mixed = List.of(switching, ThreadsTest::draggerTypes, ThreadsTest::editing,
                                               ThreadsTest::selections);

        long selection = dragged.getSelection();
        long events = testCase.viewer ? EventThread.start(handler.getHandle(), scene.getHandle(), selection) : 0;
        AtomicReference<Throwable> failure = new AtomicReference<>();
        List<Thread> threads = new ArrayList<>();
        for (int t = 0; t < testCase.threads; ++t) {
            Supplier<Worker> kind = testCase == Case.ALL_OF_THEM_MIXED_ON_SIXTEEN_OBJECTS ? mixed.get(t % mixed.size())
                                    : testCase.worker != null ? testCase.worker : switching;
            long seed = t;
            Thread thread = new Thread(() -> {
                try {
                    Worker worker = kind.get();
                    Random random = new Random(seed);
                    long end = System.nanoTime() + RUN_NANOS;
                    while (System.nanoTime() < end && failure.get() == null) worker.step(random);
                } catch (Throwable e) {
                    failure.compareAndSet(null, e);
                }
            });
            threads.add(thread);
            thread.start();
        }
        for (Thread thread : threads) thread.join();
        if (failure.get() != null) throw new AssertionError(failure.get());

        if (testCase.viewer) {
            // Switched on once more, the handler goes on dragging.
            // Read as the event thread hands it over, never from this thread
            // while that one drags.
            handler.setActive(true);
            double[] before = EventThread.matrix(events);
            boolean moved = false;
            for (long end = System.nanoTime() + 5_000_000_000L; !moved && System.nanoTime() < end; Thread.sleep(5)) {
                moved = !Arrays.equals(before, EventThread.matrix(events));
            }
            assertTrue(EventThread.stop(events) > 0, "the viewer's thread made drags");
            assertTrue(moved, "the selection moves again once the handler is on");
        }
        SceneNodes.unref(selection);
    }
}
