#pragma once
// Every object kept in static storage can be put back as it was when the
// program started. Each file that keeps such state registers, next to it,
// one function that resets what that file owns:
//
//     const StateReset kStateReset([] { g_thing = {}; });
//
// StateReset::ResetAll() runs every registered function, in no fixed order,
// so each resets only its own objects and reads no other. The program itself
// never calls it; tests and fuzz targets do, before every run, so that no run
// sees what an earlier one left. No controller thread may run meanwhile.
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

class StateReset {
public:
    explicit StateReset(void (*reset)()) noexcept : reset_(reset), next_(head_) { head_ = this; }
    StateReset(const StateReset&) = delete;
    StateReset& operator=(const StateReset&) = delete;

    static void ResetAll() {
        for (const StateReset* r = head_; r != nullptr; r = r->next_) r->reset_();
    }

private:
    void (*reset_)();
    const StateReset* next_;
    // Constant-initialised, so registrations in any order of static
    // initialisation find it ready.
    static inline constinit const StateReset* head_ = nullptr;
};

// Ends the object's life and starts a new one in its place, value-initialised
// (plain records become zero) or from the arguments; each element of an
// array alike. Works for objects that cannot be assigned (atomics, objects
// that must not be copied) as well.
template <class T, class... A>
void Renew(T& object, A&&... args) {
    if constexpr (sizeof...(A) == 0 && std::is_trivial_v<std::remove_all_extents_t<T>>) {
        // Value-initialised plain data is zero: one fill for a whole table.
        std::memset(static_cast<void*>(&object), 0, sizeof object);
    } else if constexpr (std::is_array_v<T>) {
        for (auto& element : object) Renew(element, args...);
    } else {
        std::destroy_at(&object);
        std::construct_at(&object, std::forward<A>(args)...);
    }
}
