import dravon.kelm.libvorla.manipulator.EditionManager;
import dravon.kelm.libvorla.manipulator.Manipulator;
import dravon.kelm.libvorla.manipulator.ManipulatorHandler;
import dravon.kelm.libvorla.scenesupport.SceneNodes;

/** A short editing session through the JNI bridge, told line by line. */
public final class EditingSession {
    private EditingSession() {}

    private static void show(String label, Manipulator manipulator) {
        long selection = manipulator.getSelection();
        System.out.printf("  %-10s %-22s %d node(s) in its selection, %d child(ren) of its own%n",
                label, "\"" + manipulator.getDraggerType() + "\"",
                SceneNodes.getNumChildren(selection), manipulator.getNumChildren());
        SceneNodes.unref(selection);  // getSelection hands us a reference
    }

    private static void showManager(EditionManager manager) {
        System.out.printf("  edition manager: %d child(ren): the scene and %d edited group(s)%n",
                manager.getNumChildren(), manager.getNumChildren() - (manager.getScene() != 0 ? 1 : 0));
    }

    public static void main(String[] args) {
        long scene = SceneNodes.createGroup();
        for (int i = 0; i < 3; ++i) SceneNodes.addChild(scene, SceneNodes.createBox(3 * i, 0, 0, 1));
        System.out.println("A scene of " + SceneNodes.getNumChildren(scene) + " boxes.");

        EditionManager manager = new EditionManager(scene);
        System.out.println("An edition manager over it (scene handle " + (manager.getScene() == scene ? "kept" : "LOST") + "):");
        showManager(manager);

        System.out.println("Three manipulators, each with its dragger:");
        Manipulator translate = new Manipulator("TranslateAxisDragger");
        translate.addNode(SceneNodes.createBox(0, 3, 0, 1));
        Manipulator trackball = new Manipulator("TrackballDragger");
        trackball.addNode(SceneNodes.createBox(3, 3, 0, 1));
        trackball.addNode(SceneNodes.createBox(6, 3, 0, 1));
        Manipulator box = new Manipulator("TabBoxDragger");
        box.addNode(SceneNodes.createBox(9, 3, 0, 1));
        show("translate", translate);
        show("trackball", trackball);
        show("tab box", box);

        System.out.println("Edited by the manager:");
        manager.addNode(translate);
        manager.addNode(trackball);
        manager.addNode(box);
        showManager(manager);

        System.out.println("The trackball's node at position 0 replaced, then the one at position 1 removed:");
        trackball.setChild(0, SceneNodes.createBox(3, 6, 0, 2));
        trackball.removeNodeAtPosition(1);
        trackball.removeNodeAtPosition(7);  // no such position: nothing happens
        show("trackball", trackball);

        System.out.println("An unknown dragger type is kept, and gives no dragger:");
        box.setDraggerType("NoSuchDragger");
        show("tab box", box);

        System.out.println("Every edited manipulator switched to rotation:");
        manager.changeDragger("RotateSphereDragger");
        show("translate", translate);
        show("trackball", trackball);
        show("tab box", box);

        System.out.println("Grouped into one manipulator:");
        manager.group();
        showManager(manager);
        System.out.println("And ungrouped, one manipulator per node:");
        manager.ungroup();
        showManager(manager);

        ManipulatorHandler handler = new ManipulatorHandler();
        System.out.println("A manipulator handler for the viewer, switched off and on again.");
        handler.setActive(false);
        handler.setActive(true);

        manager.removeAllNodes();
        System.out.println("All edited groups removed:");
        showManager(manager);
        System.out.println("Done.");
    }
}
