/*
 * Checks the channel numbering while compiling: each function walks flat numbers 0-339, and a
 * false result stops the build.
 */
#include "core/channel_ref.h"

// The conversions are constexpr in the header; these checks keep the two
// numberings in step whenever the header changes.
namespace {

constexpr bool FlatNumberingRoundTrips() {
    for (int i = 0; i < kFlatChannelCount; ++i) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(i);
        if (!ref.IsValid() || ref.GetFlatIndex() != i) return false;
    }
    // The first number past the channels, 340, is an output and must not be valid.
    return !CChannelRef::FromFlatIndex(kFlatChannelCount).IsValid();
}

constexpr bool WalkVisitsEveryChannel() {
    CChannelRef ref = CChannelRef::FromFlatIndex(0);
    int visited = 0;
    // Next has to visit the channels in flat order without gaps; the first mismatch ends the walk.
    while (ref.IsValid()) {
        if (ref.GetFlatIndex() != visited) return false;
        ++visited;
        ref.Next();
    }
    return visited == kFlatChannelCount && ref.Equals(CChannelRef(kOutputGroup, 0));
}

constexpr bool SlotsFitTheirTables() {
    for (int i = 0; i < kFlatChannelCount; ++i) {
        const CChannelRef ref = CChannelRef::FromFlatIndex(i);
        // Slots are tested only for matching kinds, as other groups return fallback values.
        if (ref.IsAnalog() && ref.GetAnalogSlot() >= kAnalogSlotCount) return false;
        if (ref.IsDiscrete() && ref.GetDiscreteSlot() >= kDiscreteSlotCount) return false;
        if (ref.GetArchiveIndex() >= kArchiveIndexCount) return false;
    }
    return true;
}

static_assert(FlatNumberingRoundTrips());
static_assert(WalkVisitsEveryChannel());
static_assert(SlotsFitTheirTables());

}  // namespace
