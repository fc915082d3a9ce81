#pragma once
// The mimic diagram screen (mode 0) and its pictures. LoadMnemoPictures
// decodes the schemes' PNG pictures from the EEPROM's picture store into
// eight picture buffers at every configuration apply (declared with what
// else the core asks of the display). CMnemoMode shows one scheme: its
// picture over the whole work area with the live elements on it; the
// operator pages through the schemes, selects the operable elements and
// works them: switches discrete outputs, steps or types settable calculated
// channels, changes a loop's mode, steps its value or opens its regulator
// trend.
#include <cstdint>

#include "core/display_interface.h"
#include "display/dialog_items.h"
#include "display/png_decoder.h"
#include "display/show_mode.h"

struct MnemoElementConfig;

inline constexpr int kMnemoPictureCount = 8;
inline constexpr int kMnemoPicturePixels = kPictureWidth * kPictureHeight;
// A picture stream must be smaller than the read buffer.
inline constexpr uint32_t kPictureReadBufferSize = 32768;
// The size table at the start of the picture store, then the streams.
inline constexpr uint32_t kPictureSizeTableAddress = 0x20000;
inline constexpr uint32_t kPictureStreamsAddress = 0x20020;

extern uint16_t g_mnemoPictures[kMnemoPictureCount][kMnemoPicturePixels];
// The sizes as read (0 = no picture).
extern int32_t g_pictureSizes[kMnemoPictureCount];
extern uint8_t g_pictureReadBuffer[kPictureReadBufferSize];

// Schemes in use: the stored count, at most the eight records.
int GetMnemoSchemeCount();
// Elements per scheme: 100 with the 100-element option, else 50.
int GetMnemoElementCount();
// Element k of scheme s: from 50 on, element k - 50 of scheme s + 4; null
// for any k or s without a record.
const MnemoElementConfig* GetMnemoElementRecord(int scheme, int k);

class CMnemoMode final : public CShowMode {
public:
    static constexpr int kBrowsing = 0;
    static constexpr int kWorking = 1;
    static constexpr int kTyping = 2;
    static constexpr int kNoSelection = 255;
    static constexpr int kMaxOperable = 100;

    CMnemoMode() = default;

    void Draw(bool full, bool clear) override;
    void Refresh(bool full) override;
    // The refresh is the partial draw: one draw a step.
    void DrawStep(bool full) override { Draw(full, full); }
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void Reset(bool full) override;
    int GetModeId() const override { return kModeMnemo; }
    int GetNumber() const override { return index_ + 1; }
    void Validate() override;
    const char* GetTitle() const override;
    void SetSelection(int n) override;

    const MnemoElementConfig* GetElementRecord(int k) const { return GetMnemoElementRecord(index_, k); }
    void DrawElement(int k, bool full);
    void CollectOperableElements();
    void OpenValueEditor();

    // State, for the display and the tests.
    int GetState() const { return state_; }
    int GetSelection() const { return selection_; }
    int GetOperableCount() const { return operableCount_; }
    // Element index of operable entry k, -1 outside the list.
    int GetOperableElement(int k) const { return k >= 0 && k < operableCount_ ? operable_[k] : -1; }
    // The selected element's index, -1 without a selection.
    int GetSelectedElement() const;
    const DialogItemDesc& GetItemDesc() const { return itemDesc_; }

private:
    bool HasSelection() const { return selection_ >= 0 && selection_ < operableCount_; }
    // Keys of state 0 and state 1.
    int OnBrowsingKey(int key);
    int OnWorkingKey(int key);
    int FinishValueEditor(int result);
    void MoveSelection(int direction);
    void PageSchemes(int step);

    int32_t selection_ = kNoSelection;
    int32_t state_ = kBrowsing;
    uint8_t operableCount_ = 0;
    uint8_t operable_[kMaxOperable] = {};
    DialogItemDesc itemDesc_{};
    float editValue_ = 0.0f;
};

static_assert(sizeof(CMnemoMode) <= 240, "a mode fits the 240-byte mode storage");
