#pragma once
// The settings screen of a control loop. Its rows depend on the loop's role
// in its pair: an auxiliary loop has the common rows only; a main loop adds
// either the rows of its cascade partner (the outer loop) or its own
// non-linear rows and the rows of its auxiliary loop that mirrors a remote
// setpoint.
#include <cstdint>

#include "core/config_records.h"
#include "display/settings_screen.h"

class CProgControl final : public CProgScrRoll {
public:
    // The record is put right for the hardware as the screen is built
    // (see NormaliseRecord).
    CProgControl(uint8_t objectIndex, CProgMode* owner);

    // Rows 0-106 are common to all loops.
    static constexpr int kCommonRows = 107;
    enum Kind : int { kAuxiliary = 0, kCascadeMain = 1, kMain = 2 };

    void Draw(bool full) override;
    bool CanSelectCurrent() override;
    bool IsItemVisible(int row) override;
    const DialogItemDesc* GetItem(int row) override;
    // 107, 148 or 139 rows by the loop's kind.
    int GetItemCount() override;
    int CommitItem(int row) override;
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;

    int GetLoopKind() const;
    // The output-kind bit follows the hardware (set with no current output
    // fitted, clear with no pulse-width output configured) and a loop without
    // discrete outputs cannot be a step controller. The configuration is not
    // marked changed. True when the record changed.
    bool NormaliseRecord();

private:
    // The rows from 107 edit the partner's record (but for the main loop's
    // own rows 107-127).
    bool IsPartnerRow(int row) const;
};

// The tables by loop kind, for the tests that check them against the records.
const DialogItemDesc* GetLoopRow(int kind, int row);
