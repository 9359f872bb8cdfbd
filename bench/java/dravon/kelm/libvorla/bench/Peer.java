package dravon.kelm.libvorla.bench;

import java.util.List;

/** Another binding of the same operations, measured beside ours. */
interface Peer {
    /** Proves each of its calls right; throws if one is not. */
    void selfCheck();

    /** Its benchmarks, named by the same operations and variants as ours. */
    List<Harness.Bench> benches();
}
