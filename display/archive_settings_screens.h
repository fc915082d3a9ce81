#pragma once
// The measurement-archive channel screen of the archive settings mode: one
// archive channel (the object) and the archive's capacity, with the fill
// level of the archive. Changes that alter the archive's layout mark the
// channels to be formatted when the configuration is applied.
#include <cstdint>

#include "display/settings_screen.h"

struct ArchiveChannelConfig;

class CProgTrendScr final : public CProgScrRoll {
public:
    using CProgScrRoll::CProgScrRoll;

    // The channel number and the fill levels over the base drawing.
    void Draw(bool full) override;
    // The unit only for an input-side source with a value.
    bool IsItemVisible(int row) override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return kRowCount; }
    int CommitItem(int row) override;
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;
    // The field of the row being changed is noted first, so that a commit
    // that leaves it as it was formats nothing.
    int OnKey(int key) override;
    void OnMenuResult(int choice) override;

    ArchiveChannelConfig* GetConfig() const;

    static constexpr int kRowCount = 29;
    static constexpr int kCapacityRow = 28;

private:
    void NoteField();
    bool FieldChanged(int row);

    uint8_t noted_[4] = {};
    uint8_t notedRow_ = 255;
};
