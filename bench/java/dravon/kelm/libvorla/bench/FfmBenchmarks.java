package dravon.kelm.libvorla.bench;

import java.lang.foreign.Arena;
import java.lang.foreign.FunctionDescriptor;
import java.lang.foreign.Linker;
import java.lang.foreign.MemorySegment;
import java.lang.foreign.SymbolLookup;
import java.lang.invoke.MethodHandle;
import java.util.ArrayList;
import java.util.List;

import static java.lang.foreign.ValueLayout.ADDRESS;
import static java.lang.foreign.ValueLayout.JAVA_BOOLEAN;
import static java.lang.foreign.ValueLayout.JAVA_INT;

/**
 * The same operations through Java's foreign-function API (JDK 22 and
 * later): downcalls to small extern "C" shims over the stand-in, each
 * operation plain and with {@code Linker.Option.critical}, on the very
 * objects our benchmarks use. Strings go in as UTF-8 in a confined arena per
 * call, the API's usual pattern, and come out through {@code getString}.
 * Compiled only where such a JDK is found.
 */
final class FfmBenchmarks implements Peer {
    static {
        System.loadLibrary("vorlaffm");
    }

    private static MethodHandle handle(String name, FunctionDescriptor descriptor, boolean critical) {
        MemorySegment symbol = SymbolLookup.loaderLookup().find(name).orElseThrow();
        return critical ? Linker.nativeLinker().downcallHandle(symbol, descriptor, Linker.Option.critical(false))
                        : Linker.nativeLinker().downcallHandle(symbol, descriptor);
    }

    /**
     * The plain downcalls, constants so that the JIT can inline them. The two
     * sets are written out, not built from one list: only a static final
     * field holds a method handle the JIT treats as a constant and inlines
     * into the loop; handles read from an array or a map stay calls through
     * an unknown handle, which is what FFM costs in no real program.
     */
    static final class Plain {
        static final MethodHandle EM_CREATE = handle("vorla_em_create", FunctionDescriptor.of(ADDRESS, ADDRESS), false);
        static final MethodHandle EM_GET_SCENE = handle("vorla_em_getScene", FunctionDescriptor.of(ADDRESS, ADDRESS), false);
        static final MethodHandle EM_SET_SCENE = handle("vorla_em_setScene", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), false);
        static final MethodHandle EM_ADD_NODE = handle("vorla_em_addNode", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), false);
        static final MethodHandle EM_REMOVE_NODE = handle("vorla_em_removeNode", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), false);
        static final MethodHandle EM_REMOVE_ALL = handle("vorla_em_removeAllNodes", FunctionDescriptor.ofVoid(ADDRESS), false);
        static final MethodHandle EM_CHANGE_DRAGGER = handle("vorla_em_changeDragger", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), false);
        static final MethodHandle EM_GROUP = handle("vorla_em_group", FunctionDescriptor.ofVoid(ADDRESS), false);
        static final MethodHandle EM_UNGROUP = handle("vorla_em_ungroup", FunctionDescriptor.ofVoid(ADDRESS), false);
        static final MethodHandle EM_NUM_CHILDREN = handle("vorla_em_getNumChildren", FunctionDescriptor.of(JAVA_INT, ADDRESS), false);
        static final MethodHandle M_CREATE = handle("vorla_m_create", FunctionDescriptor.of(ADDRESS, ADDRESS), false);
        static final MethodHandle M_ADD_NODE = handle("vorla_m_addNode", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), false);
        static final MethodHandle M_SET_TYPE = handle("vorla_m_setDraggerType", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), false);
        static final MethodHandle M_GET_TYPE = handle("vorla_m_getDraggerType", FunctionDescriptor.of(ADDRESS, ADDRESS), false);
        static final MethodHandle M_REMOVE_NODE = handle("vorla_m_removeNode", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), false);
        static final MethodHandle M_REMOVE_AT = handle("vorla_m_removeNodeAtPosition", FunctionDescriptor.ofVoid(ADDRESS, JAVA_INT), false);
        static final MethodHandle M_SET_CHILD = handle("vorla_m_setChild", FunctionDescriptor.ofVoid(ADDRESS, JAVA_INT, ADDRESS), false);
        static final MethodHandle M_NUM_CHILDREN = handle("vorla_m_getNumChildren", FunctionDescriptor.of(JAVA_INT, ADDRESS), false);
        static final MethodHandle M_SELECTION = handle("vorla_m_getSelection", FunctionDescriptor.of(ADDRESS, ADDRESS), false);
        static final MethodHandle H_CREATE = handle("vorla_h_create", FunctionDescriptor.of(ADDRESS), false);
        static final MethodHandle H_SET_ACTIVE = handle("vorla_h_setActive", FunctionDescriptor.ofVoid(ADDRESS, JAVA_BOOLEAN), false);
    }

    /** The same downcalls with no thread-state transition. */
    static final class Critical {
        static final MethodHandle EM_CREATE = handle("vorla_em_create", FunctionDescriptor.of(ADDRESS, ADDRESS), true);
        static final MethodHandle EM_GET_SCENE = handle("vorla_em_getScene", FunctionDescriptor.of(ADDRESS, ADDRESS), true);
        static final MethodHandle EM_SET_SCENE = handle("vorla_em_setScene", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), true);
        static final MethodHandle EM_ADD_NODE = handle("vorla_em_addNode", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), true);
        static final MethodHandle EM_REMOVE_NODE = handle("vorla_em_removeNode", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), true);
        static final MethodHandle EM_REMOVE_ALL = handle("vorla_em_removeAllNodes", FunctionDescriptor.ofVoid(ADDRESS), true);
        static final MethodHandle EM_CHANGE_DRAGGER = handle("vorla_em_changeDragger", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), true);
        static final MethodHandle EM_GROUP = handle("vorla_em_group", FunctionDescriptor.ofVoid(ADDRESS), true);
        static final MethodHandle EM_UNGROUP = handle("vorla_em_ungroup", FunctionDescriptor.ofVoid(ADDRESS), true);
        static final MethodHandle EM_NUM_CHILDREN = handle("vorla_em_getNumChildren", FunctionDescriptor.of(JAVA_INT, ADDRESS), true);
        static final MethodHandle M_CREATE = handle("vorla_m_create", FunctionDescriptor.of(ADDRESS, ADDRESS), true);
        static final MethodHandle M_ADD_NODE = handle("vorla_m_addNode", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), true);
        static final MethodHandle M_SET_TYPE = handle("vorla_m_setDraggerType", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), true);
        static final MethodHandle M_GET_TYPE = handle("vorla_m_getDraggerType", FunctionDescriptor.of(ADDRESS, ADDRESS), true);
        static final MethodHandle M_REMOVE_NODE = handle("vorla_m_removeNode", FunctionDescriptor.ofVoid(ADDRESS, ADDRESS), true);
        static final MethodHandle M_REMOVE_AT = handle("vorla_m_removeNodeAtPosition", FunctionDescriptor.ofVoid(ADDRESS, JAVA_INT), true);
        static final MethodHandle M_SET_CHILD = handle("vorla_m_setChild", FunctionDescriptor.ofVoid(ADDRESS, JAVA_INT, ADDRESS), true);
        static final MethodHandle M_NUM_CHILDREN = handle("vorla_m_getNumChildren", FunctionDescriptor.of(JAVA_INT, ADDRESS), true);
        static final MethodHandle M_SELECTION = handle("vorla_m_getSelection", FunctionDescriptor.of(ADDRESS, ADDRESS), true);
        static final MethodHandle H_CREATE = handle("vorla_h_create", FunctionDescriptor.of(ADDRESS), true);
        static final MethodHandle H_SET_ACTIVE = handle("vorla_h_setActive", FunctionDescriptor.ofVoid(ADDRESS, JAVA_BOOLEAN), true);
    }

    interface Loop {
        long run(int n) throws Throwable;
    }

    private static Harness.Bench bench(String operation, String variant, String peer, Loop loop) {
        return JniBenchmarks.bench(operation, variant, peer, "", n -> {
            try {
                return loop.run(n);
            } catch (Throwable e) {
                throw new IllegalStateException(e);
            }
        });
    }

    private final JniBenchmarks ours;
    private final MemorySegment m, sw, one, e, p, h, node, absent, edited;
    private final MemorySegment[] scenes;
    /** A manipulator of each string's type, set through FFM: its type holds the string's
     *  UTF-8, which the getter decodes as UTF-8 (ours hold modified UTF-8, which differs for
     *  supplementary characters), so the getter returns the very string set. */
    private final MemorySegment[] typed = new MemorySegment[JniBenchmarks.STRINGS.length];

    public FfmBenchmarks(JniBenchmarks ours) {
        this.ours = ours;
        try (Arena arena = Arena.ofConfined()) {
            for (int i = 0; i < typed.length; ++i) {
                typed[i] = (MemorySegment) Plain.M_CREATE.invokeExact(arena.allocateFrom(JniBenchmarks.STRINGS[i][1]));
            }
        } catch (Throwable t) {
            throw new IllegalStateException(t);
        }
        m = MemorySegment.ofAddress(ours.manager.getHandle());
        sw = MemorySegment.ofAddress(ours.sceneSwitcher.getHandle());
        one = MemorySegment.ofAddress(ours.single.getHandle());
        e = MemorySegment.ofAddress(ours.empty.getHandle());
        p = MemorySegment.ofAddress(ours.manipulator.getHandle());
        h = MemorySegment.ofAddress(ours.handler.getHandle());
        node = MemorySegment.ofAddress(ours.node);
        absent = MemorySegment.ofAddress(ours.absent);
        edited = MemorySegment.ofAddress(ours.thirdEditedGroup);
        scenes = new MemorySegment[] {MemorySegment.ofAddress(ours.scene), MemorySegment.ofAddress(ours.otherScene)};
    }

    @Override
    public void selfCheck() {
        try (Arena arena = Arena.ofConfined()) {
            for (MethodHandle create : new MethodHandle[] {Plain.M_CREATE, Critical.M_CREATE}) {
                MemorySegment made = (MemorySegment) create.invokeExact(arena.allocateFrom("bench"));
                Harness.check(Floor.referenceCount(made.address()) == 1, "FFM: a new manipulator holds one reference");
                for (String[] s : JniBenchmarks.STRINGS) {
                    Plain.M_SET_TYPE.invokeExact(made, arena.allocateFrom(s[1]));
                    String back = ((MemorySegment) Critical.M_GET_TYPE.invokeExact(made)).reinterpret(Long.MAX_VALUE)
                                          .getString(0);
                    Harness.check(s[1].equals(back), "FFM: the " + s[0] + " string round-trips");
                    Harness.check((int) Plain.M_NUM_CHILDREN.invokeExact(made) == 1, "FFM: an unknown type gives no dragger");
                }
                Floor.unref(made.address(), 1);
            }
            for (int i = 0; i < typed.length; ++i) {
                String back = ((MemorySegment) Plain.M_GET_TYPE.invokeExact(typed[i])).reinterpret(Long.MAX_VALUE).getString(0);
                Harness.check(JniBenchmarks.STRINGS[i][1].equals(back), "FFM: the getter's " + JniBenchmarks.STRINGS[i][0] + " type comes back");
            }
        } catch (Throwable t) {
            throw new AssertionError(t);
        }
    }

    @Override
    public List<Harness.Bench> benches() {
        List<Harness.Bench> b = new ArrayList<>();

        b.add(new Harness.Creating("EditionManager.create", "", "ffm", "") {
            @Override
            long create() throws Throwable { return ((MemorySegment) Plain.EM_CREATE.invokeExact(MemorySegment.NULL)).address(); }
        });
        b.add(bench("EditionManager.getScene", "", "ffm", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += ((MemorySegment) Plain.EM_GET_SCENE.invokeExact(m)).address();
            return s;
        }));
        b.add(bench("EditionManager.setScene", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.EM_SET_SCENE.invokeExact(sw, scenes[i & 1]);
            return 0;
        }));
        b.add(bench("EditionManager.addNode", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.EM_ADD_NODE.invokeExact(m, edited);
            return 0;
        }));
        b.add(bench("EditionManager.removeNode", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.EM_REMOVE_NODE.invokeExact(m, absent);
            return 0;
        }));
        b.add(bench("EditionManager.removeAllNodes", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.EM_REMOVE_ALL.invokeExact(e);
            return 0;
        }));
        b.add(bench("EditionManager.group", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.EM_GROUP.invokeExact(one);
            return 0;
        }));
        b.add(bench("EditionManager.ungroup", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.EM_UNGROUP.invokeExact(one);
            return 0;
        }));
        b.add(bench("EditionManager.getNumChildren", "", "ffm", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += (int) Plain.EM_NUM_CHILDREN.invokeExact(m);
            return s;
        }));
        b.add(bench("Manipulator.addNode", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.M_ADD_NODE.invokeExact(p, node);
            return 0;
        }));
        b.add(bench("Manipulator.removeNode", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.M_REMOVE_NODE.invokeExact(p, absent);
            return 0;
        }));
        b.add(bench("Manipulator.removeNodeAtPosition", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.M_REMOVE_AT.invokeExact(p, -1);
            return 0;
        }));
        b.add(bench("Manipulator.setChild", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.M_SET_CHILD.invokeExact(p, 0, node);
            return 0;
        }));
        b.add(bench("Manipulator.getNumChildren", "", "ffm", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += (int) Plain.M_NUM_CHILDREN.invokeExact(p);
            return s;
        }));
        b.add(new Harness.Selections("ffm", "", ours.manipulator.getSelection()) {
            @Override
            long take() throws Throwable { return ((MemorySegment) Plain.M_SELECTION.invokeExact(p)).address(); }
        });
        for (int v = 0; v < JniBenchmarks.STRINGS.length; ++v) {
            final String variant = JniBenchmarks.STRINGS[v][0];
            final String text = JniBenchmarks.STRINGS[v][1];
            final MemorySegment t = typed[v];
            b.add(bench("EditionManager.changeDragger", variant, "ffm", n -> {
                for (int i = 0; i < n; ++i) {
                    try (Arena arena = Arena.ofConfined()) {
                        Plain.EM_CHANGE_DRAGGER.invokeExact(m, arena.allocateFrom(text));
                    }
                }
                return 0;
            }));
            b.add(new Harness.Creating("Manipulator.create", variant, "ffm", "") {
                @Override
                long create() throws Throwable {
                    try (Arena arena = Arena.ofConfined()) {
                        return ((MemorySegment) Plain.M_CREATE.invokeExact(arena.allocateFrom(text))).address();
                    }
                }
            });
            b.add(bench("Manipulator.setDraggerType", variant, "ffm", n -> {
                for (int i = 0; i < n; ++i) {
                    try (Arena arena = Arena.ofConfined()) {
                        Plain.M_SET_TYPE.invokeExact(p, arena.allocateFrom(text));
                    }
                }
                return 0;
            }));
            b.add(bench("Manipulator.getDraggerType", variant, "ffm", n -> {
                long s = 0;
                for (int i = 0; i < n; ++i) {
                    s += ((MemorySegment) Plain.M_GET_TYPE.invokeExact(t)).reinterpret(Long.MAX_VALUE).getString(0).length();
                }
                return s;
            }));
        }
        b.add(new Harness.Creating("ManipulatorHandler.create", "", "ffm", "") {
            @Override
            long create() throws Throwable { return ((MemorySegment) Plain.H_CREATE.invokeExact()).address(); }

            @Override
            void release(long handle) { Floor.unrefHandler(handle); }
        });
        b.add(bench("ManipulatorHandler.setActive", "", "ffm", n -> {
            for (int i = 0; i < n; ++i) Plain.H_SET_ACTIVE.invokeExact(h, true);
            return 0;
        }));


        b.add(new Harness.Creating("EditionManager.create", "", "ffm critical", "") {
            @Override
            long create() throws Throwable { return ((MemorySegment) Critical.EM_CREATE.invokeExact(MemorySegment.NULL)).address(); }
        });
        b.add(bench("EditionManager.getScene", "", "ffm critical", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += ((MemorySegment) Critical.EM_GET_SCENE.invokeExact(m)).address();
            return s;
        }));
        b.add(bench("EditionManager.setScene", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.EM_SET_SCENE.invokeExact(sw, scenes[i & 1]);
            return 0;
        }));
        b.add(bench("EditionManager.addNode", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.EM_ADD_NODE.invokeExact(m, edited);
            return 0;
        }));
        b.add(bench("EditionManager.removeNode", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.EM_REMOVE_NODE.invokeExact(m, absent);
            return 0;
        }));
        b.add(bench("EditionManager.removeAllNodes", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.EM_REMOVE_ALL.invokeExact(e);
            return 0;
        }));
        b.add(bench("EditionManager.group", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.EM_GROUP.invokeExact(one);
            return 0;
        }));
        b.add(bench("EditionManager.ungroup", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.EM_UNGROUP.invokeExact(one);
            return 0;
        }));
        b.add(bench("EditionManager.getNumChildren", "", "ffm critical", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += (int) Critical.EM_NUM_CHILDREN.invokeExact(m);
            return s;
        }));
        b.add(bench("Manipulator.addNode", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.M_ADD_NODE.invokeExact(p, node);
            return 0;
        }));
        b.add(bench("Manipulator.removeNode", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.M_REMOVE_NODE.invokeExact(p, absent);
            return 0;
        }));
        b.add(bench("Manipulator.removeNodeAtPosition", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.M_REMOVE_AT.invokeExact(p, -1);
            return 0;
        }));
        b.add(bench("Manipulator.setChild", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.M_SET_CHILD.invokeExact(p, 0, node);
            return 0;
        }));
        b.add(bench("Manipulator.getNumChildren", "", "ffm critical", n -> {
            long s = 0;
            for (int i = 0; i < n; ++i) s += (int) Critical.M_NUM_CHILDREN.invokeExact(p);
            return s;
        }));
        b.add(new Harness.Selections("ffm critical", "", ours.manipulator.getSelection()) {
            @Override
            long take() throws Throwable { return ((MemorySegment) Critical.M_SELECTION.invokeExact(p)).address(); }
        });
        for (int v = 0; v < JniBenchmarks.STRINGS.length; ++v) {
            final String variant = JniBenchmarks.STRINGS[v][0];
            final String text = JniBenchmarks.STRINGS[v][1];
            final MemorySegment t = typed[v];
            b.add(bench("EditionManager.changeDragger", variant, "ffm critical", n -> {
                for (int i = 0; i < n; ++i) {
                    try (Arena arena = Arena.ofConfined()) {
                        Critical.EM_CHANGE_DRAGGER.invokeExact(m, arena.allocateFrom(text));
                    }
                }
                return 0;
            }));
            b.add(new Harness.Creating("Manipulator.create", variant, "ffm critical", "") {
                @Override
                long create() throws Throwable {
                    try (Arena arena = Arena.ofConfined()) {
                        return ((MemorySegment) Critical.M_CREATE.invokeExact(arena.allocateFrom(text))).address();
                    }
                }
            });
            b.add(bench("Manipulator.setDraggerType", variant, "ffm critical", n -> {
                for (int i = 0; i < n; ++i) {
                    try (Arena arena = Arena.ofConfined()) {
                        Critical.M_SET_TYPE.invokeExact(p, arena.allocateFrom(text));
                    }
                }
                return 0;
            }));
            b.add(bench("Manipulator.getDraggerType", variant, "ffm critical", n -> {
                long s = 0;
                for (int i = 0; i < n; ++i) {
                    s += ((MemorySegment) Critical.M_GET_TYPE.invokeExact(t)).reinterpret(Long.MAX_VALUE).getString(0).length();
                }
                return s;
            }));
        }
        b.add(new Harness.Creating("ManipulatorHandler.create", "", "ffm critical", "") {
            @Override
            long create() throws Throwable { return ((MemorySegment) Critical.H_CREATE.invokeExact()).address(); }

            @Override
            void release(long handle) { Floor.unrefHandler(handle); }
        });
        b.add(bench("ManipulatorHandler.setActive", "", "ffm critical", n -> {
            for (int i = 0; i < n; ++i) Critical.H_SET_ACTIVE.invokeExact(h, true);
            return 0;
        }));

        return b;
    }
}
