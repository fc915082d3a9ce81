#pragma once
// The event archive: the journal newest first, one event a row with its
// object, name, detail, date and time, the number of records and the
// running time below. Key 12 opens the trend view at the selected event's
// time.
#include <cstdint>

#include "display/show_mode.h"

struct EventRecord;

class CArchMode final : public CScrollMode {
public:
    static constexpr int kPageRows = 27;

    void Refresh(bool) override {}
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    int GetModeId() const override { return kModeJournal; }
    const char* GetTitle() const override;
    void DrawCursor(bool on) override;
    void DrawListHeader(bool full) override;
    void DrawRow(int index, int line) override;
    int GetItemCount() override;
    int GetPageRows() override { return kPageRows; }

private:
    static void DrawRowBand(int line, unsigned background);
    static void DrawRowText(int index, int line);
    static void DrawColumnLines(int line);
    static void DrawEvent(const EventRecord& record, int y);
    static void OpenTrendAtSelection();
};
