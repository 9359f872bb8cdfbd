package vorla.consumer;

import dravon.kelm.libvorla.manipulator.EditionManager;
import dravon.kelm.libvorla.manipulator.Manipulator;

/** Groups two manipulators and says what it sees, and in which module the binding is. */
public class Main {
    public static void main(String[] args) {
        EditionManager manager = new EditionManager(0);
        Manipulator first = new Manipulator("TranslateAxisDragger");
        Manipulator second = new Manipulator("TrackballDragger");
        first.addNode(new Manipulator("").getHandle());
        second.addNode(new Manipulator("").getHandle());
        manager.addNode(first);
        manager.addNode(second);
        manager.group();
        System.out.println(Manipulator.class.getModule().getName() + ": grouped " + manager.getNumChildren());
    }
}
