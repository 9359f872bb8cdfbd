package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;

import dravon.kelm.libvorla.scenesupport.SceneNodes;
import java.util.function.Consumer;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;

/**
 * The operations on "the edited groups" with a scene that is itself a
 * Manipulator: the scene keeps its type, its dragger, its nodes and its place,
 * and removing it afterwards leaves the edited groups as they are.
 */
class SceneLeftAloneTest {
    enum Operation {
        CHANGE_DRAGGER(manager -> manager.changeDragger("TabBoxDragger"), 3),
        GROUP(EditionManager::group, 2),
        UNGROUP(EditionManager::ungroup, 4);

        final Consumer<EditionManager> apply;
        final int childrenAfter;  // the scene and the edited groups

        Operation(Consumer<EditionManager> apply, int childrenAfter) {
            this.apply = apply;
            this.childrenAfter = childrenAfter;
        }
    }

    private static long box(double x) {
        return SceneNodes.createBox(x, 0, 0, 1);
    }

    private static int nodesOf(long manipulator) {
        return SceneNodes.getNumChildren(Manipulator.native_getSelection(manipulator));
    }

    @ParameterizedTest
    @EnumSource(Operation.class)
    void aManipulatorAsTheSceneIsNotEdited(Operation operation) {
        Manipulator scene = new Manipulator("TranslateAxisDragger");
        scene.addNode(box(0));
        scene.addNode(box(2));
        EditionManager manager = new EditionManager(scene.getHandle());
        Manipulator single = new Manipulator("TrackballDragger");
        single.addNode(box(4));
        Manipulator pair = new Manipulator("TrackballDragger");
        pair.addNode(box(6));
        pair.addNode(box(8));
        manager.addNode(single);
        manager.addNode(pair);

        operation.apply.accept(manager);

        assertEquals(operation.childrenAfter, manager.getNumChildren());
        assertEquals(scene.getHandle(), manager.getScene());
        assertEquals(scene.getHandle(), SceneNodes.getChild(manager.getHandle(), 0));
        assertEquals("TranslateAxisDragger", scene.getDraggerType());
        assertEquals("TranslateAxisDragger", SceneNodes.className(SceneNodes.getChild(scene.getHandle(), 1)));
        assertEquals(2, nodesOf(scene.getHandle()));

        int editedNodes = 0;
        for (int i = 1; i < manager.getNumChildren(); ++i) {
            editedNodes += nodesOf(SceneNodes.getChild(manager.getHandle(), i));
        }
        assertEquals(3, editedNodes, "the edited manipulators hold their three nodes");

        manager.setScene(0);
        assertEquals(operation.childrenAfter - 1, manager.getNumChildren(), "the edited groups stay");
        assertEquals(0, manager.getScene());
    }
}
