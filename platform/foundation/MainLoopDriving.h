// Driving the main run loop from outside its own turns, as tests and the touch driver do: run
// what is due now until nothing is, or walk the manual clock forward through every timer that
// falls due on the way, each at its own time. Main thread only.
#pragma once

namespace Foundation {

// Runs the main loop's due work (performed blocks, due timers, signalled sources) without
// moving time, until a turn finds nothing to do.
void runMainLoopUntilIdle();
// Moves the manual clock by `seconds`, stopping at each timer's fire date on the way to run the
// main loop there, so timers fire in order and at their own times.
void advanceManualClockAndRun(double seconds);

} // namespace Foundation
