package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import dravon.kelm.libvorla.scenesupport.SceneNodes;
import org.junit.jupiter.api.Test;

class EditionManagerTest {
    private static long sceneOf(int children) {
        long scene = SceneNodes.createGroup();
        for (int i = 0; i < children; ++i) SceneNodes.addChild(scene, SceneNodes.createBox(i, 0, 0, 1));
        return scene;
    }

    private static Manipulator manipulatorWith(long... nodes) {
        Manipulator manipulator = new Manipulator("TranslateAxisDragger");
        for (long node : nodes) manipulator.addNode(node);
        return manipulator;
    }

    private static int nodesOf(long manipulator) {
        return SceneNodes.getNumChildren(Manipulator.native_getSelection(manipulator));
    }

    @Test
    void holdsItsSceneWithoutHandingOutReferences() {
        long scene = sceneOf(2);
        EditionManager manager = new EditionManager(scene);
        int count = SceneNodes.referenceCount(scene);
        assertEquals(scene, manager.getScene());
        assertEquals(scene, manager.getScene());
        assertEquals(count, SceneNodes.referenceCount(scene));
        assertEquals(1, SceneNodes.referenceCount(manager.getHandle()));

        long other = sceneOf(1);
        manager.setScene(other);
        assertEquals(other, manager.getScene());
        manager.setScene(0);
        assertEquals(0, manager.getScene());
        assertEquals(0, new EditionManager(0).getScene());
    }

    @Test
    void countsItsOwnChildrenNotThoseOfItsScene() {
        EditionManager manager = new EditionManager(sceneOf(5));
        assertEquals(1, manager.getNumChildren());
        manager.addNode(manipulatorWith(SceneNodes.createBox(0, 0, 0, 1)));
        manager.addNode(manipulatorWith(SceneNodes.createBox(0, 0, 0, 1)));
        assertEquals(3, manager.getNumChildren());
        manager.setScene(0);
        assertEquals(2, manager.getNumChildren());
    }

    @Test
    void addsAndRemovesEditedGroups() {
        long scene = sceneOf(1);
        EditionManager manager = new EditionManager(scene);
        Manipulator first = manipulatorWith(SceneNodes.createBox(0, 0, 0, 1));
        Manipulator second = manipulatorWith(SceneNodes.createBox(0, 0, 0, 1));
        long plainGroup = SceneNodes.createGroup();
        manager.addNode(first);
        manager.addNode(second);
        manager.addNode(plainGroup);
        manager.addNode(first);   // already edited
        manager.addNode(0);       // no group
        manager.addNode(scene);   // the scene itself
        assertEquals(4, manager.getNumChildren());

        manager.removeNode(first);
        manager.removeNode(first);
        manager.removeNode(scene);  // the scene is not an edited group
        assertEquals(3, manager.getNumChildren());
        assertEquals(scene, manager.getScene());

        manager.removeAllNodes();
        assertEquals(1, manager.getNumChildren());
        assertEquals(scene, manager.getScene());
    }

    @Test
    void changesTheDraggerOfEveryEditedManipulator() {
        EditionManager manager = new EditionManager(0);
        Manipulator first = manipulatorWith(SceneNodes.createBox(0, 0, 0, 1));
        Manipulator second = manipulatorWith(SceneNodes.createBox(0, 0, 0, 1));
        manager.addNode(first);
        manager.addNode(second);

        manager.changeDragger("TabBoxDragger");
        assertEquals("TabBoxDragger", first.getDraggerType());
        assertEquals("TabBoxDragger", SceneNodes.className(SceneNodes.getChild(second.getHandle(), 1)));

        manager.changeDragger(null);
        assertEquals("", first.getDraggerType());
        assertEquals("", second.getDraggerType());
        assertEquals(1, second.getNumChildren());
    }

    @Test
    void groupsManipulatorsIntoOneAndUngroupsThemAgain() {
        long scene = sceneOf(1);
        EditionManager manager = new EditionManager(scene);
        long first = SceneNodes.createBox(0, 0, 0, 1);
        manager.addNode(manipulatorWith(first));
        manager.addNode(manipulatorWith(SceneNodes.createBox(2, 0, 0, 1), SceneNodes.createBox(4, 0, 0, 1)));
        manager.addNode(manipulatorWith(SceneNodes.createBox(6, 0, 0, 1)));
        assertEquals(4, manager.getNumChildren());

        manager.group();
        assertEquals(2, manager.getNumChildren());
        assertEquals(scene, SceneNodes.getChild(manager.getHandle(), 0));
        long grouped = SceneNodes.getChild(manager.getHandle(), 1);
        assertEquals(4, nodesOf(grouped));
        // The merged manipulator, followed from Java through its handle.
        Manipulator merged = Manipulator.wrap(grouped);
        assertEquals(grouped, merged.getHandle());
        assertEquals("TranslateAxisDragger", merged.getDraggerType());
        merged.removeNode(first);
        assertEquals(3, nodesOf(grouped));
        merged.addNode(first);
        assertEquals(4, nodesOf(grouped));

        manager.group();  // a single manipulator stays as it is
        assertEquals(grouped, SceneNodes.getChild(manager.getHandle(), 1));

        manager.ungroup();
        assertEquals(5, manager.getNumChildren());
        for (int i = 1; i < 5; ++i) {
            Manipulator single = Manipulator.wrap(SceneNodes.getChild(manager.getHandle(), i));
            assertEquals("TranslateAxisDragger", single.getDraggerType());
            assertEquals(1, nodesOf(single.getHandle()));
        }
        assertThrows(IllegalArgumentException.class, () -> Manipulator.wrap(0));
    }

    @Test
    void aZeroHandleDoesNothing() {
        long node = sceneOf(0);
        EditionManager.native_setScene(0, node);
        EditionManager.native_addNode(0, node);
        EditionManager.native_removeNode(0, node);
        EditionManager.native_removeAllNodes(0);
        EditionManager.native_changeDragger(0, "TrackballDragger");
        EditionManager.native_group(0);
        EditionManager.native_ungroup(0);
        assertEquals(0, EditionManager.native_getScene(0));
        assertEquals(0, EditionManager.native_getNumChildren(0));
        assertEquals(1, SceneNodes.referenceCount(node));
    }
}
