#pragma once
// The firmware's host for the tests: it records what the firmware asks of it.
#include <functional>
#include <string>
#include <vector>

struct RecordedMessage {
    std::string text;
    std::string caption;
};

struct TestHost {
    std::vector<RecordedMessage> messages;
    int generatorSteps = 0;
    int plantSteps = 0;
    int buzzerLevel = 0;
    // Called on every generator and plant step (for order checks).
    std::function<void(const char*)> onCall;

    void Reset();
};

extern TestHost g_testHost;
