#pragma once
// The host of the fuzz targets. Its generator and plant steps do nothing
// unless a target that links the host model binds them (as the program
// binds g_emulatorSettings).
struct FuzzHost {
    void (*stepGenerators)() = nullptr;
    void (*stepPlant)() = nullptr;
};

extern FuzzHost g_fuzzHost;
