#pragma once
// The start of a fuzz target on the built-in image: every static state back
// to the program's start, the target's clock installed, the built-in image
// loaded and the device started. Once, from LLVMFuzzerInitialize: a whole
// reset per input (the flash store alone is 48 MiB) would leave too few
// inputs a second.
namespace platform {
class Clock;
}

void StartOnBuiltInImage(platform::Clock& clock);
