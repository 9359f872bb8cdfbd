package dravon.kelm.libvorla.manipulator;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.time.Duration;
import java.util.List;
import org.junit.jupiter.api.Test;

/** The child virtual machines the tests run ends within its limit, whatever the child does. */
class ChildJvmTest {
    /** A child that never ends, having said so. */
    public static final class Hangs {
        public static void main(String[] args) throws InterruptedException {
            System.out.println("hanging");
            System.out.flush();
            Thread.sleep(Long.MAX_VALUE);
        }
    }

    /** A child that ends at once with a status of its own. */
    public static final class Ends {
        public static void main(String[] args) {
            System.out.println("ending " + args[0]);
            System.exit(3);
        }
    }

    @Test
    void aHungChildFailsAtTheLimitWithWhatItSaid() {
        long start = System.nanoTime();
        AssertionError failure = assertThrows(AssertionError.class,
                () -> ChildJvm.run(Duration.ofSeconds(5), Hangs.class, List.of()));
        assertTrue(failure.getMessage().contains("hanging"), failure.getMessage());
        assertTrue(failure.getMessage().startsWith("the child /") && failure.getMessage().contains("/bin/java "),
                   "it names the program it killed: " + failure.getMessage());
        assertTrue(System.nanoTime() - start < Duration.ofSeconds(60).toNanos(), "it ended near the limit");
    }

    @Test
    void aChildThatEndsGivesItsStatusAndOutput() throws Exception {
        ChildJvm.Result result = ChildJvm.run(Ends.class, "now");
        assertEquals(3, result.exitCode(), result.output());
        assertTrue(result.output().contains("ending now"), result.output());
    }
}
