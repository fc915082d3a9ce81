#pragma once
// The outputs list: the controller's discrete outputs that the configured
// hardware has, each with its label and name and an icon that follows its
// relay every 100 ms. An output whose relay works inverted is shaded.
//
// GUI thread only. fill() after every settings load (start-up, File/Open).
#include <QtCore/QTimer>
#include <QtWidgets/QListWidget>

#include <vector>

class outputs_view : public QListWidget {
    Q_OBJECT

public:
    // Item data: the output's index 0-134.
    static constexpr int output_role = Qt::UserRole;
    // Item data: the relay icon shown, 0 released, 1 energised.
    static constexpr int relay_role = Qt::UserRole + 1;
    static constexpr int refresh_interval_ms = 100;

    explicit outputs_view(QWidget* parent = nullptr);

    // Rebuilds the list from the outputs and the hardware configuration and
    // starts the relay refresh.
    void fill();
    // Relay icons and shading; skipped while the controller is busy (the
    // next tick tries again).
    void on_timer();

    // Whether output i (0-134) is fitted on the configured hardware.
    static bool is_output_fitted(unsigned i);
    // "W1.01", or "W1.01: name" when the output has a name.
    static QString output_text(unsigned i);

    const QTimer& refresh_timer() const { return timer_; }

private:
    void set_relay(QListWidgetItem* item, bool energised);
    void set_shaded(QListWidgetItem* item, bool inverted);

    // What each row shows, so that a tick touches only rows that change.
    struct row_state {
        unsigned output;
        bool energised;
        bool inverted;
    };
    std::vector<row_state> rows_;
    QIcon icons_[2];
    QTimer timer_;
};
