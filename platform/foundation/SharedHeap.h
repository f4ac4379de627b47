// How the process's threads share the heap. By default the C library gives a thread that
// allocates while another holds the heap an arena of its own (up to eight per core), and what is
// freed in one arena is only ever handed out again by that arena: a background import then grows
// a heap of its own while megabytes the main thread freed a moment before lie idle beside it.
// The application calls useSharedHeap() first thing in main, before any thread starts; from then
// on every thread allocates from the one heap, each keeping only its small cache of recent blocks.
#pragma once

namespace Foundation {

void useSharedHeap();

} // namespace Foundation
