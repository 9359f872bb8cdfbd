package dravon.kelm.libvorla.bench;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.Collections;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.Random;

/**
 * A small benchmark harness (JMH is not to be had here), kept honest:
 * each benchmark is its own loop method, compiled on its own; a warm-up
 * runs every loop until the JIT has compiled it; the measured rounds are cut
 * into short slices, interleaved across all benchmarks in a new random order
 * each time, so that drift and a noisy neighbour hit them all alike; every
 * result goes into a sink; and ratios are taken round by round.
 */
final class Harness {
    /** Where every loop's result goes, so that no call can be dropped. */
    static volatile long sink;

    /** One benchmark: an operation of one peer, with one argument variant. */
    abstract static class Bench {
        final String operation;  // "Manipulator.setDraggerType"
        final String variant;    // "64 ASCII", or ""
        final String peer;       // "floor", "library", "jni", "swig", "ffm", "ffm critical"
        final String floor;      // for jni: the floor benchmark of the same parameter types
        int iterations = 1000;   // per slice, calibrated after the warm-up

        Bench(String operation, String variant, String peer, String floor) {
            this.operation = operation;
            this.variant = variant;
            this.peer = peer;
            this.floor = floor;
        }

        /** Calls the operation n times; returns something of every result. */
        abstract long loop(int n);

        /** Nanoseconds for n calls: the wall time of the loop, unless the peer times itself. */
        long nanos(int n) {
            long start = System.nanoTime();
            long result = loop(n);
            long elapsed = System.nanoTime() - start;
            sink += result;
            return elapsed;
        }

        /** After each slice, untimed: give back what the calls handed out. */
        void afterSlice() {}

        String key() { return operation + (variant.isEmpty() ? "" : " [" + variant + "]"); }

        @Override
        public String toString() { return peer + " " + key(); }
    }

    /** A benchmark that creates objects and gives their references back after each slice, untimed. */
    abstract static class Creating extends Bench {
        private long[] made = new long[0];
        private int count;

        Creating(String operation, String variant, String peer, String floor) {
            super(operation, variant, peer, floor);
        }

        /** Creates one object and returns its handle. */
        abstract long create() throws Throwable;

        /** Gives back the reference a creation handed out. */
        void release(long handle) { Floor.unref(handle, 1); }

        @Override
        long loop(int n) {
            if (made.length < n) made = new long[n];
            long[] into = made;
            try {
                for (int i = 0; i < n; ++i) into[i] = create();
            } catch (Throwable e) {
                throw new IllegalStateException(e);
            }
            count = n;
            return into[n - 1];
        }

        @Override
        void afterSlice() {
            for (int i = 0; i < count; ++i) release(made[i]);
            count = 0;
        }
    }

    /** The selection benchmark of a peer: each call hands out a reference, given back after each slice. */
    abstract static class Selections extends Bench {
        private final long selection;
        private int handedOut;

        Selections(String peer, String floor, long selection) {
            super("Manipulator.getSelection", "", peer, floor);
            this.selection = selection;
        }

        /** Hands out the selection once and returns its handle. */
        abstract long take() throws Throwable;

        @Override
        long loop(int n) {
            long s = 0;
            try {
                for (int i = 0; i < n; ++i) s += take();
            } catch (Throwable e) {
                throw new IllegalStateException(e);
            }
            handedOut += n;
            return s;
        }

        @Override
        void afterSlice() {
            Floor.unref(selection, handedOut);
            handedOut = 0;
        }
    }

    /** ns per call of every benchmark, one entry per measured round. */
    static final class Result {
        final Map<Bench, double[]> perRound = new HashMap<>();
        final int rounds;

        Result(List<Bench> benches, int rounds) {
            this.rounds = rounds;
            for (Bench b : benches) perRound.put(b, new double[rounds]);
        }
    }

    private Harness() {}

    /** Runs every benchmark for about the given time. */
    static void warmUp(List<Bench> benches, long nanos) {
        long end = System.nanoTime() + nanos;
        while (System.nanoTime() < end) {
            for (Bench b : benches) {
                b.nanos(Math.min(b.iterations, 2000));
                b.afterSlice();
            }
        }
    }

    /**
     * Warms up until the JIT has settled: until the JVM's total compilation
     * time stays the same over two half-second chunks in a row (at most the
     * given time). Returns the seconds it took.
     */
    static double warmUpUntilSettled(List<Bench> benches, long maxNanos) {
        java.lang.management.CompilationMXBean jit = java.lang.management.ManagementFactory.getCompilationMXBean();
        long start = System.nanoTime();
        long last = -1;
        int quiet = 0;
        while (quiet < 2 && System.nanoTime() - start < maxNanos) {
            warmUp(benches, 500_000_000L);
            long now = jit.getTotalCompilationTime();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
        return (System.nanoTime() - start) / 1e9;
    }

    /** Calls per slice of every creation, whichever peer creates: one batch size for all, so
     *  that their figures compare like with like (a batch's size changes what a creation costs,
     *  the allocator's state with it). */
    static final int CREATION_BATCH = 512;

    /**
     * Sets each benchmark's iterations so that one slice takes about the given time; creations
     * get {@link #CREATION_BATCH}. Each size is timed best of three, so that a pause during
     * calibration cannot leave a tiny batch.
     */
    static void calibrate(List<Bench> benches, long sliceNanos) {
        for (Bench b : benches) {
            if (b.operation.endsWith(".create")) {
                b.iterations = CREATION_BATCH;
                continue;
            }
            int n = 256;
            long t;
            while ((t = bestOfThree(b, n)) < sliceNanos / 4 && n < (1 << 24)) n *= 2;
            b.iterations = (int) Math.max(16, Math.min(1 << 24, (long) n * sliceNanos / Math.max(1, t)));
        }
    }

    private static long bestOfThree(Bench b, int n) {
        long best = Long.MAX_VALUE;
        for (int i = 0; i < 3; ++i) {
            best = Math.min(best, b.nanos(n));
            b.afterSlice();
        }
        return best;
    }

    /** The measured rounds: each round is several slices, each slice every benchmark once, shuffled. */
    static Result measure(List<Bench> benches, int rounds, int slicesPerRound, long seed) {
        Result result = new Result(benches, rounds);
        Random random = new Random(seed);
        List<Bench> order = new ArrayList<>(benches);
        Map<Bench, long[]> totals = new HashMap<>();
        for (int round = 0; round < rounds; ++round) {
            for (Bench b : benches) totals.put(b, new long[2]);
            for (int slice = 0; slice < slicesPerRound; ++slice) {
                Collections.shuffle(order, random);
                for (Bench b : order) {
                    long[] total = totals.get(b);
                    total[0] += b.nanos(b.iterations);
                    total[1] += b.iterations;
                    b.afterSlice();
                }
            }
            for (Bench b : benches) {
                long[] total = totals.get(b);
                result.perRound.get(b)[round] = (double) total[0] / total[1];
            }
        }
        return result;
    }

    static double percentile(double[] values, double p) {
        double[] sorted = values.clone();
        Arrays.sort(sorted);
        double at = p * (sorted.length - 1);
        int low = (int) Math.floor(at);
        int high = (int) Math.ceil(at);
        return sorted[low] + (sorted[high] - sorted[low]) * (at - low);
    }

    /** Per-round ratios of a to the sum of bs. */
    static double[] ratios(Result result, Bench a, Bench... bs) {
        double[] out = new double[result.rounds];
        for (int r = 0; r < result.rounds; ++r) {
            double below = 0;
            for (Bench b : bs) below += result.perRound.get(b)[r];
            out[r] = result.perRound.get(a)[r] / below;
        }
        return out;
    }

    static void check(boolean condition, String what) {
        if (!condition) throw new AssertionError("self-check failed: " + what);
    }
}
