/*
 * Reads a channel's tag out of its configuration record as UTF-8; a missing object, a missing
 * record or settings shorter than nine bytes give an empty text.
 */
#include "host/model/channel_texts.h"

#include "core/input_channels.h"
#include "core/input_objects.h"
#include "display/char_table.h"

std::string channel_tag_text(CChannelRef ref) {
    constexpr unsigned kTagLength = 9;
    const CAbstractInput* object = GetInputObject(ref);
    const uint8_t* record = object ? object->GetConfig(ref) : nullptr;
    if (!record || GetChannelSettingsSize(ref) < kTagLength) return {};
    std::string text = DisplayToUtf8(record, kTagLength);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}
