package dravon.kelm.libvorla.bench;

import java.io.IOException;
import java.io.PrintWriter;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;

/**
 * Merges the harness runs (one file per JDK) and the HUD's instruction counts
 * into build/bench/results.md and the data of the chart, and prints the table.
 *
 * <p>Arguments: the output directory, the HUD counts file, then the run files,
 * the build's own JDK first.
 */
public final class Report {
    private Report() {}

    /** The figures of one run: ns and ratios by key, "peer|operation [variant]" and "against|operation [variant]". */
    static final class Run {
        int jdk;
        String java = "";
        final Map<String, String[]> ns = new LinkedHashMap<>();
        final Map<String, String[]> ratios = new LinkedHashMap<>();
        final List<String> operations = new ArrayList<>();
        final Map<String, String> floorOf = new LinkedHashMap<>();
    }

    static Run read(Path file) throws IOException {
        Run run = new Run();
        for (String line : Files.readAllLines(file)) {
            String[] f = line.split("\t");
            switch (f[0]) {
                case "jdk":
                    run.jdk = Integer.parseInt(f[1]);
                    break;
                case "java":
                    run.java = f[1];
                    break;
                case "ns":
                    String key = f[1] + "|" + f[2] + (f[1].equals("floor") ? " " + f[3] : "");
                    run.ns.put(key, new String[] {f[4], f[5], f[6]});
                    if (f[1].equals("jni")) {
                        run.operations.add(f[2]);
                        run.floorOf.put(f[2], f[3]);
                    }
                    break;
                case "ratio":
                    run.ratios.put(f[1] + "|" + f[2], new String[] {f[3], f[4], f[5]});
                    break;
                default:
                    break;
            }
        }
        return run;
    }

    /** The machine the figures were taken on, as it describes itself. */
    static String machine(List<Run> runs) throws IOException {
        String processor = "an unknown processor";
        Path cpuinfo = Path.of("/proc/cpuinfo");
        if (Files.isReadable(cpuinfo)) {
            for (String line : Files.readAllLines(cpuinfo)) {
                if (line.startsWith("model name")) {
                    processor = line.substring(line.indexOf(':') + 1).trim();
                    break;
                }
            }
        }
        StringBuilder out = new StringBuilder("Taken on " + java.time.LocalDate.now() + " on " + processor + ", "
                                              + Runtime.getRuntime().availableProcessors() + " cores, with ");
        for (int i = 0; i < runs.size(); ++i) {
            if (runs.get(i) == null) continue;
            out.append(i == 0 ? "" : " and ").append(runs.get(i).java);
        }
        return out.append(".\n\n").toString();
    }

    private static String ns(Run run, String peer, String operation) {
        String[] v = run == null ? null : run.ns.get(peer + "|" + operation);
        return v == null ? "" : String.format("%.1f", Double.parseDouble(v[0]));
    }

    private static String ratio(Run run, String against, String operation) {
        String[] v = run == null ? null : run.ratios.get(against + "|" + operation);
        return v == null ? "" : String.format("%.2f [%.2f–%.2f]", Double.parseDouble(v[0]), Double.parseDouble(v[1]),
                                              Double.parseDouble(v[2]));
    }

    public static void main(String[] args) throws IOException {
        Path outDir = Path.of(args[0]);
        List<String> hud = Files.exists(Path.of(args[1])) ? Files.readAllLines(Path.of(args[1])) : List.of();
        List<Run> runs = new ArrayList<>();
        for (int i = 2; i < args.length; ++i) runs.add(read(Path.of(args[i])));
        Run base = runs.get(0);
        Run ffm = null;
        for (Run r : runs) {
            if (r.ratios.keySet().stream().anyMatch(k -> k.startsWith("ffm|"))) ffm = r;
        }

        StringBuilder md = new StringBuilder();
        md.append(machine(runs));
        md.append("## JNI calls, ns per call\n\n");
        md.append("Median of the measured rounds; ratios are per round, median [p10–p90]. ");
        md.append("\"floor + library\": an empty native of the same parameter types plus the library call alone, ");
        md.append("timed in C++.\n\n");
        String ffmJdk = ffm == null ? "" : " (JDK " + ffm.jdk + ")";
        md.append("| operation | floor + library | ours (JDK " + base.jdk + ") | ours ÷ (floor + library) | SWIG | ours ÷ SWIG");
        md.append(" | ours" + ffmJdk + " | FFM | ours ÷ FFM | FFM critical | ours ÷ FFM critical |\n");
        md.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        try (PrintWriter chart = new PrintWriter(Files.newBufferedWriter(outDir.resolve("chart.dat")))) {
            chart.println("# operation\tours/SWIG median p10 p90\tours/(floor+library) median p10 p90");
            for (String op : base.operations) {
                String[] lib = base.ns.get("library|" + op);
                String[] floor = base.ns.get("floor|floor " + base.floorOf.get(op));
                String[] r = base.ratios.get("floor + library|" + op);
                String floorPlusLibrary = lib == null || floor == null ? ""
                        : String.format("%.1f", Double.parseDouble(floor[0]) + Double.parseDouble(lib[0]));
                md.append("| ").append(op).append(" | ").append(floorPlusLibrary)
                  .append(" | ").append(ns(base, "jni", op))
                  .append(" | ").append(ratio(base, "floor + library", op))
                  .append(" | ").append(ns(base, "swig", op))
                  .append(" | ").append(ratio(base, "swig", op))
                  .append(" | ").append(ns(ffm, "jni", op))
                  .append(" | ").append(ns(ffm, "ffm", op))
                  .append(" | ").append(ratio(ffm, "ffm", op))
                  .append(" | ").append(ns(ffm, "ffm critical", op))
                  .append(" | ").append(ratio(ffm, "ffm critical", op)).append(" |\n");
                String[] s = base.ratios.get("swig|" + op);
                if (s != null && r != null) {
                    chart.printf("\"%s\"\t%s\t%s\t%s\t%s\t%s\t%s%n", op.replace("EditionManager.", "EM.")
                                 .replace("Manipulator.", "M.").replace("ManipulatorHandler.", "MH."),
                                 s[0], s[1], s[2], r[0], r[1], r[2]);
                }
            }
        }
        if (ffm == null) md.append("\nNo JDK of version 22 or newer was found: the FFM columns are empty.\n");
        md.append("\nFloors (ns per call, JDK ").append(base.jdk).append("): ");
        for (String sig : new String[] {"()", "(long)", "(long, String)"}) {
            md.append("`").append(sig).append("` ").append(floorNs(base, sig)).append("  ");
        }
        md.append("\n");

        if (!hud.isEmpty()) {
            md.append("\n## HUD cull, instructions per cull traversal (callgrind)\n\n");
            md.append("| drawables | viewport | plain camera | CameraHUD | difference |\n|---:|---|---:|---:|---:|\n");
            for (String line : hud) {
                String[] f = line.trim().split("\\s+");
                if (f.length < 4) continue;
                long plain = Long.parseLong(f[2]), withHud = Long.parseLong(f[3]);
                md.append("| ").append(f[0]).append(" | ").append(f[1]).append(" | ").append(plain).append(" | ")
                  .append(withHud).append(" | +").append(withHud - plain).append(" |\n");
            }
        }
        Files.writeString(outDir.resolve("results.md"), md.toString());
        System.out.print(md);
    }

    // The floor lines are keyed by their signature in the ns table's floor column.
    private static String floorNs(Run run, String signature) {
        String[] v = run.ns.get("floor|floor " + signature);
        return v == null ? "?" : String.format("%.1f", Double.parseDouble(v[0]));
    }
}
