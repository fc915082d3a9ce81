#pragma once
// The accounting reports: the list of archived channels, then for the
// selected one a day, month or year report, stepped back and forward period
// by period up to the last accounting update.
#include <cstdint>

#include "core/accounting_archive.h"
#include "core/channel_ref.h"
#include "core/date_time.h"
#include "display/show_mode.h"

inline constexpr int kReportChannelCapacity = 88;

enum ReportKind : uint8_t { kReportDay = 0, kReportMonth = 1, kReportYear = 2 };

// One set for the screen, kept while the program runs.
struct AccountingReportState {
    uint8_t reportView;  // 0 the channel list, 1 a report
    CChannelRef channels[kReportChannelCapacity];
    int32_t channelCount;
    uint8_t kind;
    CDateTime reportDate;
    AccountingKey reportKey;
    uint8_t buffer[kAccountingReportSize];
    uint8_t reload;
};
extern AccountingReportState g_accountingReport;

class CHozMode final : public CScrollMode {
public:
    static constexpr int kPageRows = 27;

    void Draw(bool full, bool clear) override;
    void Refresh(bool) override {}
    int OnKey(int key) override;
    SoftKeyLabel GetSoftKeyLabel(int i) override;
    void Reset(bool) override { g_accountingReport.reload = 1; }
    void Enter(int index) override;
    int GetModeId() const override { return kModeReports; }
    const char* GetTitle() const override;
    void DrawCursor(bool on) override;
    void DrawListHeader(bool full) override;
    void DrawRow(int index, int line) override;
    int GetItemCount() override { return g_accountingReport.channelCount; }
    int GetPageRows() override { return kPageRows; }

    // The archived channels of groups 0-15 in use, in channel order.
    static void RebuildChannelList();

private:
    static CChannelRef ReportChannel();
    void OpenReport(int kind);
    void StepReport(bool forward);
    void DrawReport(bool full);
    static void DrawRowText(int index, int line);
    static void DrawReportHeader(CChannelRef channel);
    static void DrawDayReport(bool averaged);
    static void DrawMonthReport(bool averaged);
    static void DrawYearReport();
};
