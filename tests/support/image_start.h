#pragma once
// The device started on a configuration image as the program starts it, and
// its loops closed, for benchmarks and tests that run whole scan passes.
#include <cstddef>
#include <cstdint>

// Gives every active loop a process value (a loop without one refuses
// automatic operation) and closes it: Cascade for a cascade pair's main
// loop, Automatic for the others; the outer loop of a cascade follows its
// main loop.
void CloseActiveLoops();

// As the program's start: the image loaded, a new empty flash store with the
// archives laid out on it, then the device started (the clock must already
// be set, as for StartDevice); then CloseActiveLoops. The flash store stays
// attached until the next reset or FlashStoreGuard ends.
void StartOnImageWithLoopsClosed(const uint8_t* image, std::size_t size);
