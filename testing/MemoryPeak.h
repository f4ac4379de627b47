// How far the process's resident memory rose during a piece of work, read from the kernel's
// high-water mark: made before the work, it resets the mark to what is resident now, and
// growthMb() then tells how far above that the peak went. For tests that bound what hostile
// input may cost, with a generous margin (the allocator keeps some memory of its own).
//
//     Testing::MemoryPeak peak;
//     decode(bomb);
//     EXPECT_LT(peak.growthMb(), 40 + Testing::MemoryPeak::allocatorAllowanceMb());
#pragma once

namespace Testing {

class MemoryPeak {
public:
    MemoryPeak();

    // False when the kernel would not reset the mark: growthMb() then means nothing.
    bool available() const { return m_available; }
    double growthMb() const;

    // What the build's own allocator may keep resident beyond what the work holds: none in a
    // plain build; under AddressSanitizer, freed blocks wait in its quarantine (256 MB unless
    // told otherwise) and its shadow adds an eighth of what is touched. Bounds add it, so they
    // still tell megabytes from the gigabytes a fault costs.
    static double allocatorAllowanceMb();

    // What the process holds now, for tests that memory is given back: its resident size, once
    // the allocator has handed what it keeps free back to the system. Under AddressSanitizer its
    // allocator keeps freed memory mapped in its own way and the shadow of what was touched stays
    // resident, so such a bound holds only in plain builds (givesBackMemory()).
    static double heldMb();
    static bool givesBackMemory();

private:
    double m_startMb = 0;
    bool m_available = false;
};

} // namespace Testing
