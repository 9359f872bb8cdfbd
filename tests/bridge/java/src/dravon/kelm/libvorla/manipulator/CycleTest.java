package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import dravon.kelm.libvorla.scenesupport.SceneNodes;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;

/**
 * Every way a Java caller can ask for a cycle in the scene graph, with handles
 * of the right type. Each attempt runs in a child virtual machine: it must be
 * refused, and a traversal of everything involved (a bound computation) must
 * then finish, where a cycle would overflow the stack.
 */
class CycleTest {
    private static long box() {
        return SceneNodes.createBox(0, 0, 0, 1);
    }

    private static void check(boolean condition, String what) {
        if (!condition) throw new AssertionError(what);
    }

    private static void traverse(long... roots) {
        for (long root : roots) SceneNodes.boundCenter(root);
    }

    private static int nodesOf(Manipulator m) {
        return SceneNodes.getNumChildren(m.getSelection());
    }

    enum Attempt {
        MANIPULATOR_ADDS_ITSELF(() -> {
            Manipulator m = new Manipulator("TranslateAxisDragger");
            m.addNode(m.getHandle());
            check(nodesOf(m) == 0, "the manipulator is not in its own selection");
            traverse(m.getHandle());
        }),
        MANIPULATOR_ADDS_ITS_SELECTION(() -> {
            Manipulator m = new Manipulator("TranslateAxisDragger");
            m.addNode(m.getSelection());
            check(nodesOf(m) == 0, "the selection is not in itself");
            traverse(m.getHandle());
        }),
        MANIPULATOR_SETS_ITSELF_AS_A_CHILD(() -> {
            Manipulator m = new Manipulator("TrackballDragger");
            long node = box();
            m.addNode(node);
            m.setChild(0, m.getHandle());
            m.setChild(0, m.getSelection());
            check(SceneNodes.getChild(m.getSelection(), 0) == node, "the node stays in place");
            traverse(m.getHandle());
        }),
        TWO_MANIPULATORS_ADDED_TO_EACH_OTHER(() -> {
            Manipulator a = new Manipulator("TranslateAxisDragger");
            Manipulator b = new Manipulator("TranslateAxisDragger");
            a.addNode(b.getHandle());
            b.addNode(a.getHandle());
            check(nodesOf(a) == 1 && nodesOf(b) == 0, "only the first addition is kept");
            traverse(a.getHandle(), b.getHandle());
        }),
        MANIPULATOR_GIVEN_ITS_EDITION_MANAGER(() -> {
            EditionManager manager = new EditionManager(0);
            Manipulator m = new Manipulator("TranslateAxisDragger");
            manager.addNode(m);
            m.addNode(manager.getHandle());
            check(nodesOf(m) == 0, "the manager is not under its own edited group");
            traverse(manager.getHandle());
        }),
        MANIPULATOR_ADDED_TO_THE_MANAGER_IT_HOLDS(() -> {
            EditionManager manager = new EditionManager(0);
            Manipulator m = new Manipulator("TranslateAxisDragger");
            m.addNode(manager.getHandle());
            manager.addNode(m);
            check(manager.getNumChildren() == 0, "the manipulator above the manager is not edited by it");
            traverse(m.getHandle());
        }),
        MANAGER_AS_ITS_OWN_SCENE(() -> {
            long scene = box();
            EditionManager manager = new EditionManager(scene);
            manager.setScene(manager.getHandle());
            check(manager.getScene() == scene, "the scene stays");
            traverse(manager.getHandle());
        }),
        MANAGER_AS_ITS_OWN_EDITED_GROUP(() -> {
            EditionManager manager = new EditionManager(box());
            manager.addNode(manager.getHandle());
            check(manager.getNumChildren() == 1, "only the scene");
            traverse(manager.getHandle());
        }),
        GROUP_ABOVE_THE_MANAGER_AS_ITS_SCENE_OR_EDITED_GROUP(() -> {
            long root = SceneNodes.createGroup();
            long middle = SceneNodes.createGroup();
            EditionManager manager = new EditionManager(0);
            SceneNodes.addChild(root, middle);
            SceneNodes.addChild(middle, manager.getHandle());
            manager.setScene(root);
            manager.addNode(middle);
            check(manager.getScene() == 0 && manager.getNumChildren() == 0, "no ancestor goes under the manager");
            traverse(root);
        }),
        GROUP_ABOVE_THE_MANIPULATOR_ALONG_A_SECOND_PATH(() -> {
            // The manipulator has two parents; the ancestor lies on the second path.
            long first = SceneNodes.createGroup();
            long second = SceneNodes.createGroup();
            long top = SceneNodes.createGroup();
            Manipulator m = new Manipulator("TabBoxDragger");
            SceneNodes.addChild(first, m.getHandle());
            SceneNodes.addChild(second, m.getHandle());
            SceneNodes.addChild(top, second);
            m.addNode(top);
            m.addNode(first);
            check(nodesOf(m) == 0, "no ancestor goes into the selection");
            traverse(top, first);
        });

        final Runnable attempt;

        Attempt(Runnable attempt) { this.attempt = attempt; }
    }

    @ParameterizedTest
    @EnumSource(Attempt.class)
    void isRefusedAndTheGraphCanStillBeTraversed(Attempt attempt) throws Exception {
        ChildJvm.Result result = ChildJvm.run(CycleTest.class, attempt.name());
        assertEquals(0, result.exitCode(), result.output());
        assertTrue(result.output().contains("traversed"), result.output());
        assertFalse(result.jniWarned(), result.output());
    }

    public static void main(String[] args) {
        Attempt.valueOf(args[0]).attempt.run();
        System.out.println("traversed");
    }
}
