// How the process's threads share the heap, and how much of what is freed it keeps. By default the C library
// gives a thread that allocates while another holds the heap an arena of its own (up to eight per core), and
// what is freed in one arena is only ever handed out again by that arena: a background import then grows a
// heap of its own while megabytes the main thread freed a moment before lie idle beside it. The application
// calls useSharedHeap() first thing in main, before any thread starts; from then on every thread allocates
// from the one heap, each keeping only its small cache of recent blocks.
#pragma once

namespace Foundation {

void useSharedHeap();

// By default the C library gives what is freed at the heap's top back to the kernel as soon as
// 128 KB lie there: a page torn down and the next one built (a new ad, a screen opened again)
// then fault every page of their DOM, styles and boxes in anew, and a fault costs more than the
// allocation it serves (several times more under a hypervisor). keepFreedHeap() keeps 16 MB of
// it for what is allocated next. Programs that show pages call it first thing in main.
void keepFreedHeap();

} // namespace Foundation
