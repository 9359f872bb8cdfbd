package dravon.kelm.libvorla.editor;

import java.util.concurrent.Callable;
import java.util.concurrent.locks.ReentrantLock;

/**
 * The editor's native work and the virtual machine's exit, never at once. On SIGTERM, SIGINT or
 * SIGHUP the virtual machine runs its shutdown hooks and then exits the process, which destroys
 * OpenSceneGraph's global objects under any thread still in native code: a save under way crashed
 * there. The editor's thread holds this gate while it works and lets it go only where nothing
 * native is under way; the exit hook asks a save under way to stop before it puts anything in
 * place, then takes the gate for good, so that the editor's thread stays parked in Java until the
 * process ends, with the signal's status.
 */
final class ExitGate {
    private static final ReentrantLock GATE = new ReentrantLock(true);

    private ExitGate() {}

    private static volatile boolean entered;

    /** Called by the editor's thread before its first native call. */
    static void enter() {
        GATE.lock();
        entered = true;
        Runtime.getRuntime().addShutdownHook(new Thread(() -> {
            HostSave.abandonSave();
            GATE.lock();
            // The editor's thread is parked where it makes nothing: the handover folder goes whole.
            HandoverFolder.remove();
        }, "editor exit"));
    }

    /** Whether the editor's thread holds this gate (the editor, not a test driving one). */
    static boolean entered() {
        return entered;
    }

    /**
     * A point where nothing native is under way: an exit that has begun happens here. Like
     * {@link #outside}, nothing on a thread that has not entered (a test driving an editor).
     */
    static void pass() {
        if (!GATE.isHeldByCurrentThread()) return;
        GATE.unlock();
        GATE.lock();
    }

    /** A wait that does nothing native (for the model loader): an exit may happen meanwhile. */
    static <T> T outside(Callable<T> wait) throws Exception {
        if (!GATE.isHeldByCurrentThread()) return wait.call();
        GATE.unlock();
        try {
            return wait.call();
        } finally {
            GATE.lock();
        }
    }

    /** Lets the exit in for good: before System.exit, and when the editor's thread ends. */
    static void leave() {
        while (GATE.isHeldByCurrentThread()) GATE.unlock();
    }

    /** Ends the process with that status once nothing native is under way. */
    static void exit(int status) {
        leave();
        System.exit(status);
    }
}
