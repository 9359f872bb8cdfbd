import dravon.kelm.libvorla.manipulator.EditionManager;
import dravon.kelm.libvorla.manipulator.Manipulator;

/** A Java program built against the installed jar alone. */
public class Consumer {
    public static void main(String[] args) {
        // Any osg::Group serves as a scene and as nodes: here, bare manipulators.
        EditionManager manager = new EditionManager(new Manipulator("").getHandle());
        Manipulator first = new Manipulator("TranslateAxisDragger");
        Manipulator second = new Manipulator("TrackballDragger");
        first.addNode(new Manipulator("").getHandle());
        second.addNode(new Manipulator("").getHandle());
        manager.addNode(first);
        manager.addNode(second);
        System.out.println("children " + manager.getNumChildren());
        manager.group();
        System.out.println("grouped " + manager.getNumChildren());
        manager.ungroup();
        System.out.println("ungrouped " + manager.getNumChildren());

        first.setDraggerType("Tab\u00e9\u65e5\uD83D\uDE00");
        StringBuilder units = new StringBuilder("type");
        for (char c : first.getDraggerType().toCharArray()) units.append(String.format(" %04X", (int) c));
        System.out.println(units);
    }
}
