#pragma once
// Settings screens: a page of rows in the work area, each row a label, a
// frame or one field of a configuration record, drawn and edited through
// the shared dialog items (display/dialog_items.h). A settings mode
// (display/settings_modes.h) owns one screen at a time, built in its
// storage for the object it shows.
//
// Writing a screen
// ----------------
// A screen class derives from CProgScreen (or CProgScrRoll when its mode
// steps through objects) and describes its rows as a constant table
// (display/settings_rows.h): row kinds, fields, bit fields, controlling
// rows, labels and post-commit actions are data; geometry comes from a
// RowLayout. The class then says, in code, only what the table cannot:
//
//   class CProgTimerScr final : public CProgScreen {
//   public:
//       using CProgScreen::CProgScreen;            // (object index, owning mode)
//       const DialogItemDesc* GetItem(int row) override { return kTimerRows.Row(row); }
//       int GetItemCount() override { return kTimerRows.Count(); }
//       void* GetItemData(int) override { return g_eventTimerConfigs; }
//       unsigned GetItemDataSize(int) override { return sizeof g_eventTimerConfigs; }
//   };
//
// and the mode builds it: void CProgTimerMode::CreateScreen() { BuildScreen<CProgTimerScr>(); }
// (a screen class must fit kScreenStorageSize and own nothing; it is
// replaced without a destructor call).
//
// - GetItemData(row) is the record (or the part of one) the row's value
//   offset counts from; GetItemDataSize(row) its size, so that a row whose
//   field would not fit draws the invalid mark and never opens.
// - Rows a screen builds at run time may all come from one scratch row:
//   the framework never keeps a row pointer across another GetItem call
//   (IsItemVisible asks for its row again before it returns), and an
//   editor works on the screen's own copy of its row.
// - Channel rows take a category (display/settings_categories.h); rollers
//   a display callback, menus an option table, buttons an action, memo
//   rows a value callback (signatures in display/settings_rows.h).
// - display/channel_settings_rows.h holds the display callbacks and menus
//   the channel screens share (units, delays, corrections, jump objects,
//   archive modes ...); display/input_settings_screens.cpp shows tables
//   built from groups of rows written once (JoinRows), each table checked
//   at compile time against the static and box rows it was written from.
// - A record value outside a roller's range, a menu's options or a
//   category's values shows the invalid mark ('?'); a step or a choice
//   brings it back.
// - Access: CanSelectCurrent allows no row under restricted or
//   calibration access; a screen with rows the restricted levels may edit
//   overrides it, returns true for its listed rows and falls back to
//   CProgScreen::CanSelectCurrent.
// - Post-commit actions: 1 redraws the screen at once; 2 (enter the object
//   again: a row that changes the record's kind, so the screen class may
//   change) and 3 (rebuild the screen in place, keeping the current row)
//   are carried out by the owning mode once the screen's own method has
//   returned, never under a running method of the screen they replace.
#include <cstdint>

#include "display/dialog_items.h"
#include "display/settings_rows.h"
#include "display/show_mode.h"

class CProgMode;

// The rows of the input and most other settings screens: two columns of
// labels and fields below the header line.
inline constexpr RowLayout kSettingsLayout = {{28, 334, 0}, 2, 302, 40, 14, 20, 478};

// GetItemDataSize when the size is not known (the record is trusted).
inline constexpr unsigned kRecordSizeUnknown = 0xFFFFu;

class CProgScreen {
public:
    CProgScreen(uint8_t objectIndex, CProgMode* owner) : objectIndex_(objectIndex), owner_(owner) {}

    // Slots 0-14 and the record size.
    virtual void Draw(bool full);
    virtual void DrawItem(int row, bool selected, bool underline, bool force);
    virtual int OnKey(int key);
    virtual const char* GetTitle() const;
    // Caption of context key i (0-3).
    virtual SoftKeyLabel GetSoftKeyLabel(int i);
    virtual void OnMenuResult(int choice);
    virtual int ReservedQuery() { return 0; }
    virtual bool CanSelectCurrent();
    // Whether the row is active: drawn in its normal colours and selectable.
    virtual bool IsItemVisible(int row);
    virtual const DialogItemDesc* GetItem(int row) = 0;
    virtual int GetItemCount() = 0;
    virtual bool IsItemEditable(int row);
    virtual bool ReservedItemTest(int) { return false; }
    virtual int CommitItem(int row);
    virtual void* GetItemData(int row) = 0;
    virtual unsigned GetItemDataSize(int row);

    void MoveSelection(int direction);  // 3 back, 4 forward
    void SelectFirst();
    void ReselectCurrent();
    void OpenCurrentItem();
    void RunPostCommitAction(int row);
    bool IsCurrentTextEditor();
    // The row's record when its field fits the record, else null.
    void* GetRowRecord(int row);
    // The boolean value of a row, by its type, for the rows it controls.
    bool GetRowState(int row);
    // Before the work area is cleared under an open editor: its table goes
    // (and comes back with the next draw).
    void HideEditorTable();

    int GetCurrentRow() const { return currentRow_; }
    void SetCurrentRow(int row) { currentRow_ = static_cast<uint8_t>(row < 0 || row > 255 ? 255 : row); }
    bool IsEditing() const { return editing_ != 0; }
    uint8_t GetObjectIndex() const { return objectIndex_; }
    CProgMode* GetOwner() const { return owner_; }
    CDialogItem* GetActiveItem() const { return editing_ ? activeItem_ : nullptr; }

protected:
    ~CProgScreen() = default;

    uint8_t currentRow_ = 255;
    uint8_t objectIndex_;
    uint8_t editing_ = 0;
    CDialogItem* activeItem_ = nullptr;
    CProgMode* owner_;
    // The row being edited, so that the editor's binding outlives a
    // scratch row that is asked for again.
    DialogItemDesc editRow_{};

private:
    bool IsVisibleAt(int row, int depth);
};

// A screen of a mode that steps through objects: context keys 2 and 3 show
// the previous and next object captions.
class CProgScrRoll : public CProgScreen {
public:
    using CProgScreen::CProgScreen;
    SoftKeyLabel GetSoftKeyLabel(int i) override;

protected:
    ~CProgScrRoll() = default;
};

// Booleans of rows for the rows they control.
bool GetRollerState(const DialogItemDesc* row, const void* record);
bool GetCheckState(const DialogItemDesc* row, const void* record);
bool GetChannelState(const DialogItemDesc* row, const void* record);
bool GetMemoState(const DialogItemDesc* row);

// Soft-key labels of the settings screens.
SoftKeyLabel GetPreviousObjectLabel();
SoftKeyLabel GetNextObjectLabel();
