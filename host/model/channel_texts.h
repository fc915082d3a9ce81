#pragma once
// Controller texts as the host shows them: the display's own character codes
// turned into UTF-8 through the display's character table.
#include <string>

#include "core/channel_ref.h"

// The channel's tag: the first nine characters of its configuration record,
// trailing blanks removed; empty for a channel without a record.
std::string channel_tag_text(CChannelRef ref);
