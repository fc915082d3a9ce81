/*
 * Sets the flag under the mutex, so a waiter about to sleep cannot miss it.
 */
#include "platform/event.h"

namespace platform {

void AutoResetEvent::Signal() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    cond_.notify_all();
}

}  // namespace platform
