#pragma once
// A joinable thread. There is no detach: whoever starts a thread joins it.
#include <functional>
#include <thread>

namespace platform {

class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    ~Thread() { Join(); }

    void Start(std::function<int()> body) {
        Join();
        exitCode_ = 0;
        thread_ = std::thread([this, body = std::move(body)] { exitCode_ = body(); });
    }
    // Waits without a time limit; returns the body's result.
    int Join() {
        if (thread_.joinable()) thread_.join();
        return exitCode_;
    }
    bool IsRunning() const { return thread_.joinable(); }

private:
    std::thread thread_;
    int exitCode_ = 0;
};

}  // namespace platform
