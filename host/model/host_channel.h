#pragma once
// The host's number of a channel: group x 256 + number, 65535 for none. The
// settings document and the host's views keep channels in this form.
#include <cstdint>

#include "core/channel_ref.h"

inline constexpr uint32_t kHostChannelNone = 65535;
// Group 255, number 255: no channel.
inline constexpr CChannelRef kNoChannel{255, 255};

constexpr uint32_t host_channel_number(CChannelRef ref) {
    return ref.GetGroup() * 256u + ref.GetNumber();
}

constexpr CChannelRef channel_from_host_number(uint32_t num) {
    return CChannelRef(num / 256u, num % 256u);
}
