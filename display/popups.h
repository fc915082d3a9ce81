#pragma once
// Popups: small framed windows drawn over the current mode. A popup is a
// mode: while open it is current and receives the keys; it remembers the
// mode under it (its parent) and the screen under itself on the save-under
// stack. The display manager owns one of each, opens them and acts on
// their results.
#include <cstdint>

#include "core/date_time.h"
#include "display/show_mode.h"

inline constexpr int kMenuRowHeight = 14;
// A popup closes itself after this many seconds without a key.
inline constexpr int kPopupIdleSeconds = 30;

class CPopupWindow : public CShowMode {
public:
    void Open(CShowMode* parent, int count, int width, int x, int y, bool withCaption);

    int GetModeId() const override;
    void Refresh(bool) override {}
    bool OnIdle(int seconds) override { return seconds > kPopupIdleSeconds; }
    void Reset(bool) override {}

    // Slot 21: the result and its extra data (null but for the access code).
    virtual const uint8_t* GetResult(int& result) const;
    virtual int GetHeight() const = 0;
    // Restores the screen under the popup.
    virtual void Hide();

    int GetResultValue() const { return result_; }
    void ClearResult() { result_ = 0; }
    CShowMode* GetParent() const { return parent_; }
    int GetCursor() const { return cursor_; }
    int GetCount() const { return count_; }
    int GetX() const { return x_; }
    int GetY() const { return y_; }
    int GetWidth() const { return width_; }

protected:
    CPopupWindow() = default;
    ~CPopupWindow() = default;

    void HideArea(bool withCaption);

    uint8_t count_ = 0;    // items + 1 (menus), 8 (entry popups)
    uint8_t cursor_ = 0;   // selected item, digit or field
    int32_t width_ = 0;
    int32_t x_ = 2;
    int32_t y_ = 0;        // top of the caption band
    int32_t result_ = 0;
    CShowMode* parent_ = nullptr;
};

// Menu kinds.
enum MenuKind : uint8_t {
    kMenuMainPage1 = 0,
    kMenuMainPage2 = 1,
    kMenuConfiguration = 2,
    kMenuRestricted = 3,  // also a mode's own menu
    kMenuSubFirst = 10,   // 10 + submenu kind
};

// Menu results besides the item choices.
inline constexpr int kMenuResultDiagnostics = 240;
inline constexpr int kMenuResultKey11 = 241;
inline constexpr int kMenuResultPage1 = 254;
inline constexpr int kMenuResultPage2 = 255;

class CMenuPopup : public CPopupWindow {
public:
    CMenuPopup() = default;

    // items: item texts (display codes), count = number of items + 1;
    // rows = visible rows + 1; disabled: per-item flags or null.
    void Open(const char* const* items, const char* caption, const uint8_t* disabled, int cursor, int rows,
              int kind, CShowMode* parent, int count, int width, int x, int y);

    void Draw(bool full, bool clear) override;
    int OnKey(int key) override;
    const char* GetTitle() const override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    int GetHeight() const override { return (rows_ + 1) * kMenuRowHeight + 6; }
    void Hide() override;

    // Slot 24: 0 = the caption, i = item i.
    virtual const char* GetItemText(int i) const;
    // Slot 25.
    virtual void DrawSelection(bool on);

    int GetKind() const { return kind_; }
    int GetCursorRow() const { return cursorRow_; }
    int GetRows() const { return rows_; }
    int GetThumb() const { return thumb_; }
    int GetThumbStep() const { return thumbStep_; }
    bool HasScrollBar() const { return thumb_ != 0; }
    // Item i (1-based) is disabled; flags cover items 1-20.
    bool IsDisabled(int i) const;
    static constexpr int kDisabledFlagCount = 20;

protected:
    // Puts the cursor on (cursor, row); true when that scrolled the window
    // (whose first entry was top) and the popup was redrawn.
    bool MoveToPage(int cursor, int row, int top);

    const char* const* items_ = nullptr;
    uint8_t cursorRow_ = 0;
    uint8_t rows_ = 0;
    uint8_t thumb_ = 0;
    uint8_t kind_ = 0;
    int32_t thumbStep_ = 0;
    const char* caption_ = nullptr;
    const uint8_t* disabled_ = nullptr;
};

// Submenu kinds (the menu kind is 10 + these).
enum SubMenuKind : int {
    kSubMenuSchemes = 0,
    kSubMenuTrends = 1,
    kSubMenuBars = 2,
    kSubMenuGrids = 3,
    kSubMenuSettings = 4,
    kSubMenuDisplayGroups = 5,
};

class CSubMenu final : public CMenuPopup {
public:
    CSubMenu() = default;

    void Open(int kind, int count, int row, CShowMode* parent, const uint8_t* disabled);
    const char* GetItemText(int i) const override;
    int GetSubKind() const { return kind_ - kMenuSubFirst; }
};

class CPasswordPopup final : public CPopupWindow {
public:
    CPasswordPopup() = default;

    void Draw(bool full, bool clear) override;
    int OnKey(int key) override;
    const char* GetTitle() const override;
    void Reset(bool full) override;
    const uint8_t* GetResult(int& result) const override;
    int GetHeight() const override { return 34; }

    // Digit 0-7 of the code.
    int GetDigit(int i) const;

private:
    void DrawCursor(bool on);
    void DrawDigit(int i, unsigned foreground, unsigned background);
    void SetDigit(int i, int value);

    // 8 BCD digits: digit 2k in the low nibble of byte k.
    uint8_t code_[4] = {};
};

class CTimeEditPopup final : public CPopupWindow {
public:
    CTimeEditPopup() = default;

    // Over the current mode, loaded with the current time.
    void OpenOver(CShowMode* parent);

    void Draw(bool full, bool clear) override;
    int OnKey(int key) override;
    const char* GetTitle() const override;
    int GetHeight() const override { return 34; }

    const CDateTime& GetEdited() const { return edited_; }

private:
    void DrawField(int field, bool selected);
    void Step(bool forward);
    void RepairRange();

    CDateTime edited_;
};
