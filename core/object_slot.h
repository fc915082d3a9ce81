#pragma once
// Raw storage for one object of any of the listed classes. The controller's
// objects live in fixed tables of these, sized from the real classes, and are
// rebuilt in place when the configuration changes.
#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>

template <class... T>
struct ObjectSlot {
    static constexpr std::size_t kSize = std::max({sizeof(T)...});
    static constexpr std::size_t kAlign = std::max({alignof(T)...});
    alignas(kAlign) unsigned char bytes[kSize];

    template <class U>
    static constexpr bool Holds = (std::is_same_v<U, T> || ...);
};

// Ends the slot's live object (when there is one) and builds a T in its
// place; live then points at the new object.
template <class T, class Slot, class Base>
T* BuildInSlot(Slot& slot, Base*& live) {
    static_assert(Slot::template Holds<T>, "slot not sized for this class");
    if (live) live->~Base();
    T* object = ::new (static_cast<void*>(slot.bytes)) T();
    live = object;
    return object;
}
