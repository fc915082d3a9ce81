#include "host/ui/outputs_view.h"

#include <QtCore/QFile>
#include <QtGui/QPixmap>

#include <algorithm>
#include <mutex>

#include "core/config_records.h"
#include "core/outputs.h"
#include "host/model/device.h"
#include "host/ui/display_text.h"

static void load_pane_resources() {
    if (!QFile::exists(QStringLiteral(":/icons/relay_on.xpm"))) Q_INIT_RESOURCE(pane_resources);
}

namespace {

constexpr uint8_t kTagLength = 9;
// Outputs 5-34 sit on the three I/O slots, ten places each.
constexpr unsigned kFirstSlotOutput = 5;
constexpr unsigned kSlotPlaces = 10;
constexpr unsigned kFirstModuleOutput = 35;

// How many outputs the module in an I/O slot has, by its type.
unsigned slot_output_count(uint8_t type) {
    switch (type) {
    case 1: return 5;
    case 2:
    case 3: return 10;
    default: return 0;  // none, a current-output or a current-input board
    }
}

// A row whose picture and relay_role follow its relay. A relay that
// switches repaints its row alone: a change of the item's data would have
// the list lay all its rows out again, several times a second.
class output_item final : public QListWidgetItem {
public:
    output_item(const QIcon* icons, const QString& text, QListWidget* list)
        : QListWidgetItem(text, list), icons_(icons) {}

    QVariant data(int role) const override {
        if (role == Qt::DecorationRole) return icons_[energised ? 1 : 0];
        if (role == outputs_view::relay_role) return energised ? 1 : 0;
        return QListWidgetItem::data(role);
    }

    bool energised = false;

private:
    const QIcon* icons_;
};

}  // namespace

outputs_view::outputs_view(QWidget* parent) : QListWidget(parent) {
    load_pane_resources();
    icons_[0] = QIcon(QPixmap(QStringLiteral(":/icons/relay_off.xpm")));
    icons_[1] = QIcon(QPixmap(QStringLiteral(":/icons/relay_on.xpm")));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(16, 16));
    setSelectionMode(QAbstractItemView::SingleSelection);
    timer_.setInterval(refresh_interval_ms);
    connect(&timer_, &QTimer::timeout, this, &outputs_view::on_timer);
}

bool outputs_view::is_output_fitted(unsigned i) {
    if (i >= kOutputCount) return false;
    if (i < kFirstSlotOutput || i >= kFirstModuleOutput) return true;
    const unsigned slot = (i - kFirstSlotOutput) / kSlotPlaces;
    const unsigned place = (i - kFirstSlotOutput) % kSlotPlaces;
    // The stored record: slot types are bytes 4-6 (slots 1-3).
    return place < slot_output_count(g_hardwareConfig.slotTypes[1 + slot]);
}

QString outputs_view::output_text(unsigned i) {
    if (i >= kOutputCount) return {};
    unsigned module = 1;
    unsigned number = i + 1;
    if (i >= kFirstModuleOutput) {
        module = (i - kFirstModuleOutput) / 20 + 5;
        number = (i - kFirstModuleOutput) % 20 + 1;
    } else if (i >= kFirstSlotOutput) {
        module = (i - kFirstSlotOutput) / kSlotPlaces + 2;
        number = (i - kFirstSlotOutput) % kSlotPlaces + 1;
    }
    const QString label =
        QStringLiteral("W%1.%2").arg(module).arg(number, 2, 10, QLatin1Char('0'));
    const QString name = display_text_to_qstring(g_outputConfigs[i].tag, kTagLength);
    if (name == QString(kTagLength, QLatin1Char(' '))) return label;
    return label + QStringLiteral(": ") + name;
}

void outputs_view::fill() {
    timer_.stop();
    clear();
    rows_.clear();
    {
        std::lock_guard<std::recursive_mutex> lock(controller_lock);
        for (unsigned i = 0; i < kOutputCount; ++i) {
            if (!is_output_fitted(i)) continue;
            auto* item = new output_item(icons_, output_text(i), this);
            item->setData(output_role, i);
            rows_.push_back({i, false, false});
        }
    }
    on_timer();
    timer_.start();
}

void outputs_view::on_timer() {
    // The outputs are rebuilt in place by a configuration apply: read them
    // only between passes and applies.
    std::unique_lock<std::recursive_mutex> lock(controller_lock, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const int n = std::min(count(), static_cast<int>(rows_.size()));
    for (int k = 0; k < n; ++k) {
        row_state& r = rows_[static_cast<size_t>(k)];
        const COutput* output = GetOutput(r.output);
        if (!output) continue;
        const bool energised = output->IsRelayEnergised();
        const bool inverted = output->IsInverted();
        if (energised != r.energised) set_relay(item(k), energised);
        if (inverted != r.inverted) set_shaded(item(k), inverted);
        r.energised = energised;
        r.inverted = inverted;
    }
}

void outputs_view::set_relay(QListWidgetItem* it, bool energised) {
    static_cast<output_item*>(it)->energised = energised;
    viewport()->update(visualItemRect(it));
}

void outputs_view::set_shaded(QListWidgetItem* it, bool inverted) {
    it->setBackground(inverted ? palette().brush(QPalette::Button) : QBrush());
}
