import dravon.kelm.libvorla.manipulator.EditionManager;
import dravon.kelm.libvorla.manipulator.Manipulator;

/** A program built against the installed jar alone, run with no library path. */
public class Edit {
    public static void main(String[] args) {
        Manipulator box = new Manipulator("TrackballDragger");
        EditionManager manager = new EditionManager(0);
        manager.addNode(box);
        manager.changeDragger("TabBoxDragger");
        System.out.println(box.getDraggerType() + ", " + box.getNumChildren() + " children");
    }
}
