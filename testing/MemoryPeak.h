// How far the process's resident memory rose during a piece of work, read from the kernel's
// high-water mark: made before the work, it resets the mark to what is resident now, and
// growthMb() then tells how far above that the peak went. For tests that bound what hostile
// input may cost, with a generous margin (the allocator keeps some memory of its own).
//
//     Testing::MemoryPeak peak;
//     decode(bomb);
//     EXPECT_LT(peak.growthMb(), 40);
#pragma once

namespace Testing {

class MemoryPeak {
public:
    MemoryPeak();

    // False when the kernel would not reset the mark: growthMb() then means nothing.
    bool available() const { return m_available; }
    double growthMb() const;

private:
    double m_startMb = 0;
    bool m_available = false;
};

} // namespace Testing
