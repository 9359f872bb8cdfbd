package dravon.kelm.libvorla.bench;

import java.io.IOException;
import java.io.PrintWriter;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/**
 * One run of the harness on the running JDK: self-checks, warm-up, the
 * measured rounds, and a table of figures written to the file given as the
 * first argument. Peers are found by class name: SWIG's always, the
 * foreign-function API's on a JDK that has it (22 and later).
 */
public final class Main {
    private Main() {}

    private static Peer peer(String className, JniBenchmarks ours) {
        try {
            return (Peer) Class.forName(className).getConstructor(JniBenchmarks.class).newInstance(ours);
        } catch (ClassNotFoundException e) {
            return null;
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException(e);
        }
    }

    public static void main(String[] args) throws IOException {
        Path out = Path.of(args[0]);
        int rounds = args.length > 1 ? Integer.parseInt(args[1]) : 30;
        int feature = Runtime.version().feature();

        JniBenchmarks ours = new JniBenchmarks();
        ours.selfCheck();
        List<Harness.Bench> benches = new ArrayList<>(ours.floors());
        benches.addAll(ours.all());
        List<String> peers = new ArrayList<>();
        for (String name : new String[] {"dravon.kelm.libvorla.bench.SwigBenchmarks",
                                         "dravon.kelm.libvorla.bench.FfmBenchmarks"}) {
            Peer peer = peer(name, ours);
            if (peer == null) continue;
            peer.selfCheck();
            benches.addAll(peer.benches());
            peers.add(name.substring(name.lastIndexOf('.') + 1));
        }
        System.out.println("JDK " + feature + ": " + benches.size() + " benchmarks, peers " + peers
                           + "; self-checks passed");

        Harness.warmUp(benches, 2_000_000_000L);
        Harness.calibrate(benches, 200_000L);
        double settled = Harness.warmUpUntilSettled(benches, 30_000_000_000L);
        // With -XX:+PrintCompilation, compilations of the loops after this line would mean the warm-up was short.
        System.out.printf("warm: the JIT settled after %.1f s more; measuring%n", settled);
        Harness.Result result = Harness.measure(benches, rounds, 5, 20261218L);

        Map<String, Harness.Bench> byName = new HashMap<>();
        for (Harness.Bench b : benches) byName.put(b.peer + "|" + b.key() + "|" + b.floor, b);
        try (PrintWriter w = new PrintWriter(Files.newBufferedWriter(out))) {
            w.println("jdk\t" + feature);
            w.println("java\t" + System.getProperty("java.vm.vendor") + " " + System.getProperty("java.runtime.name")
                      + " " + System.getProperty("java.runtime.version"));
            for (Harness.Bench b : benches) {
                double[] ns = result.perRound.get(b);
                w.printf("ns\t%s\t%s\t%s\t%.2f\t%.2f\t%.2f%n", b.peer, b.key(), b.floor, Harness.percentile(ns, 0.5),
                         Harness.percentile(ns, 0.1), Harness.percentile(ns, 0.9));
            }
            for (Harness.Bench b : benches) {
                if (!b.peer.equals("jni")) continue;
                Harness.Bench floor = byName.get("floor|floor|" + b.floor);
                Harness.Bench library = byName.get("library|" + b.key() + "|");
                ratio(w, result, "floor + library", b, floor, library);
                for (String other : new String[] {"swig", "ffm", "ffm critical"}) {
                    Harness.Bench peer = byName.get(other + "|" + b.key() + "|");
                    if (peer != null) ratio(w, result, other, b, peer);
                }
            }
        }
        System.out.println("figures written to " + out + " (sink " + (Harness.sink & 1) + ")");
    }

    private static void ratio(PrintWriter w, Harness.Result result, String against, Harness.Bench b,
                              Harness.Bench... below) {
        for (Harness.Bench x : below) if (x == null) return;
        double[] r = Harness.ratios(result, b, below);
        w.printf("ratio\t%s\t%s\t%.3f\t%.3f\t%.3f%n", against, b.key(), Harness.percentile(r, 0.5),
                 Harness.percentile(r, 0.1), Harness.percentile(r, 0.9));
    }
}
