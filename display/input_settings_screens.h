#pragma once
// The input settings screens of the input settings mode: one screen class
// per kind of measured input, chosen by the channel's input type. The
// object index is the channel's flat number (0-187); the rows edit its
// configuration record and, on the two digital-interface screens, its
// entry of the network read requests.
#include <cstdint>

#include "core/channel_ref.h"
#include "display/settings_screen.h"

// A channel without an input type: its label and type name, no rows; the
// base of every input screen.
class CInpEmptyScreen : public CProgScrRoll {
public:
    using CProgScrRoll::CProgScrRoll;

    void Draw(bool full) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void OnMenuResult(int choice) override;
    const DialogItemDesc* GetItem(int) override { return nullptr; }
    // The table's rows, less the subtype menu on a channel whose kind the
    // module fixes (its own type code up to 10).
    int GetItemCount() override;
    bool IsItemEditable(int) override { return true; }
    void* GetItemData(int row) override;
    unsigned GetItemDataSize(int row) override;
    // Slot 15: the rows of the screen's table.
    virtual int GetBaseItemCount() { return 0; }

    CChannelRef GetChannel() const { return CChannelRef::FromFlatIndex(objectIndex_); }
    // The module's own input type code (before the subtype resolves it).
    uint8_t GetBaseTypeCode() const;
    // The index (0-11) of the type name the header shows.
    static int GetTypeNameIndex(uint8_t resolvedType, uint8_t subtype);

protected:
    // The first row of the network read request (rows from it edit the
    // channel's extra-settings entry); -1 none.
    virtual int GetExtraFirstRow() const { return -1; }
    // The module-20 current and discrete screens replace their last row.
    bool IsAlternativeSubtypeRow(int row);
    // Under restricted access only the listed rows, under calibration access
    // only the corrections; else the base rule.
    bool CanSelectByAccess(const char* restrictedRows);
};

class CInpDScreen final : public CInpEmptyScreen {
public:
    using CInpEmptyScreen::CInpEmptyScreen;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override;
    int GetBaseItemCount() override { return 42; }
};

class CInpDDgScreen final : public CInpEmptyScreen {
public:
    using CInpEmptyScreen::CInpEmptyScreen;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return 49; }

protected:
    int GetExtraFirstRow() const override { return 40; }
};

class CInpTCScreen final : public CInpEmptyScreen {
public:
    using CInpEmptyScreen::CInpEmptyScreen;
    bool CanSelectCurrent() override;
    const DialogItemDesc* GetItem(int row) override;
    int GetBaseItemCount() override { return 69; }
};

class CInpPScreen final : public CInpEmptyScreen {
public:
    using CInpEmptyScreen::CInpEmptyScreen;
    bool CanSelectCurrent() override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return 68; }
};

class CInpTRScreen final : public CInpEmptyScreen {
public:
    using CInpEmptyScreen::CInpEmptyScreen;
    bool CanSelectCurrent() override;
    const DialogItemDesc* GetItem(int row) override;
    int GetBaseItemCount() override { return 69; }
};

class CInpDgScreen final : public CInpEmptyScreen {
public:
    using CInpEmptyScreen::CInpEmptyScreen;
    bool CanSelectCurrent() override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return 91; }

protected:
    int GetExtraFirstRow() const override { return 75; }
};

class CInpIScreen final : public CInpEmptyScreen {
public:
    using CInpEmptyScreen::CInpEmptyScreen;
    bool CanSelectCurrent() override;
    const DialogItemDesc* GetItem(int row) override;
    int GetItemCount() override { return 65; }
};

class CInpVScreen final : public CInpEmptyScreen {
public:
    using CInpEmptyScreen::CInpEmptyScreen;
    bool CanSelectCurrent() override;
    const DialogItemDesc* GetItem(int row) override;
    int GetBaseItemCount() override { return 71; }
};

class CInpCScreen final : public CInpEmptyScreen {
public:
    using CInpEmptyScreen::CInpEmptyScreen;
    bool CanSelectCurrent() override;
    const DialogItemDesc* GetItem(int row) override;
    int GetBaseItemCount() override { return 79; }
};

// The rows of each screen's table (tests check them against the records).
struct InputScreenTable {
    const char* name;
    int rows;
    const DialogItemDesc* (*row)(int);
    int extraFirstRow;  // rows from here edit the 4-byte extra-settings entry; -1 none
};
const InputScreenTable* GetInputScreenTables(int& count);
// The row that replaces the subtype menu on module-20 channels.
const DialogItemDesc* GetAlternativeSubtypeRow();
// The correction display: rows it shows are the calibration rows.
bool IsCorrectionRow(const DialogItemDesc* row);
