#pragma once
// The firmware's host for the tests: it records what the firmware asks of it.
#include <functional>
#include <mutex>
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
    // Called on every generator and plant step (for order checks). Set it
    // through a HostCallHook, which takes it away again.
    std::function<void(const char*)> onCall;

    void Reset();
};

extern TestHost g_testHost;

// The test host's call hook for as long as the object lives.
class HostCallHook {
public:
    explicit HostCallHook(std::function<void(const char*)> hook) { g_testHost.onCall = std::move(hook); }
    ~HostCallHook() { g_testHost.onCall = nullptr; }
    HostCallHook(const HostCallHook&) = delete;
    HostCallHook& operator=(const HostCallHook&) = delete;
};

// The lock behind the firmware's controller-lock calls. The window tests
// give it the program's own lock once, before any test, so that their
// windows and the firmware's threads keep apart as in the program.
void UseControllerLock(std::recursive_mutex& lock);
