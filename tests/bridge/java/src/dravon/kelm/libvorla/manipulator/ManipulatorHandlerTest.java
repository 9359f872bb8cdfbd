package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import dravon.kelm.libvorla.scenesupport.EventThread;
import dravon.kelm.libvorla.scenesupport.SceneNodes;
import java.util.Arrays;
import org.junit.jupiter.api.Test;

/** The handler in a viewer's event stream: a native thread drags across a trackball. */
class ManipulatorHandlerTest {
    private static final long TIMEOUT_NANOS = 5_000_000_000L;

    private static void awaitDrags(long events, int count) throws InterruptedException {
        int target = EventThread.drags(events) + count;
        for (long end = System.nanoTime() + TIMEOUT_NANOS; EventThread.drags(events) < target; Thread.sleep(1)) {
            assertTrue(System.nanoTime() < end, "the event thread goes on dragging");
        }
    }

    /** Whether the selection moves over five drags, as the event thread sees it. */
    private static boolean movesWithin(long events) throws InterruptedException {
        double[] before = EventThread.matrix(events);
        awaitDrags(events, 5);
        return !Arrays.equals(before, EventThread.matrix(events));
    }

    @Test
    void dragsWhileActiveAndLeavesTheSceneAloneWhileInactive() throws InterruptedException {
        Manipulator manipulator = new Manipulator("TrackballDragger");
        manipulator.addNode(SceneNodes.createBox(0, 0, 0, 1));
        EditionManager scene = new EditionManager(0);
        scene.addNode(manipulator);
        long selection = manipulator.getSelection();
        ManipulatorHandler handler = new ManipulatorHandler();
        long events = EventThread.start(handler.getHandle(), scene.getHandle(), selection);
        double[] still;
        try {
            assertTrue(movesWithin(events), "a new handler is active");

            handler.setActive(false);
            awaitDrags(events, 1);  // the switch applies at the next event
            still = EventThread.matrix(events);
            assertFalse(movesWithin(events), "an inactive handler drags nothing");
            ManipulatorHandler.native_setActive(0, true);  // a zero handle does nothing
            assertFalse(movesWithin(events), "still inactive");
            assertArrayEquals(still, EventThread.matrix(events));

            handler.setActive(true);
            awaitDrags(events, 1);
            assertTrue(movesWithin(events), "active again");
        } finally {
            EventThread.stop(events);
        }
        // The event thread has stopped: the scene is this thread's to read.
        assertFalse(Arrays.equals(still, SceneNodes.getMatrix(selection)), "the last drags moved it");
        SceneNodes.unref(selection);
    }
}
