/*
 * Runs a timed chain of steps that photographs the window and presses keys in between.
 * start_screenshots_if_asked() reads the environment into a shot_plan and schedules step 0;
 * run_step() then does one step and schedules the next, so the event loop keeps running between
 * them. The timers share ownership of the plan, which lives as long as a step still needs it.
 */
#include "host/ui/screenshot.h"

#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>

#include <cstdio>
#include <memory>

#include "host/ui/main_frame.h"
#include "host/ui/view.h"

namespace {

// Each step runs a little after the one before, so the display thread has
// copied the screen by then.
constexpr int kStepMs = 800;

struct shot_plan {
    QString prefix;
    QList<int> keys;
    bool quit = false;
};

void save(main_frame& frame, const QString& path) {
    const bool ok = frame.grab().save(path, "PNG");
    std::fprintf(stderr, "screenshot %s: %s\n", qPrintable(path), ok ? "written" : "FAILED");
}

// Steps 0 and 1 take the two window pictures, then each key uses two steps: an even one to press,
// an odd one to save. With two keys, steps 2 to 5 serve them and step 6 ends the chain.
void run_step(main_frame* frame, std::shared_ptr<shot_plan> plan, int step) {
    const int key_count = static_cast<int>(plan->keys.size());
    int next_delay = kStepMs;
    if (step == 0) {
        save(*frame, plan->prefix + "-screen.png");
        frame->on_view_mode(view::whole_panel);
    } else if (step == 1) {
        save(*frame, plan->prefix + "-panel.png");
    } else if (step - 2 < 2 * key_count) {
        const int i = (step - 2) / 2;
        if ((step - 2) % 2 == 0) {
            frame->panel_view().press_key(plan->keys[i]);
            // Code 0 releases the key, so the next press starts from a free keypad.
            frame->panel_view().press_key(0);
        } else {
            save(*frame, QString("%1-key%2.png").arg(plan->prefix).arg(i + 1));
        }
    } else {
        if (plan->quit) frame->close();
        return;
    }
    // With frame as the context object, Qt drops the pending step if the window is destroyed
    // first.
    QTimer::singleShot(next_delay, frame, [frame, plan, step] { run_step(frame, plan, step + 1); });
}

}  // namespace

void start_screenshots_if_asked(main_frame& frame) {
    const QString prefix = qEnvironmentVariable("EMU_SCREENSHOT");
    if (prefix.isEmpty()) return;
    auto plan = std::make_shared<shot_plan>();
    plan->prefix = prefix;
    for (const QString& key : qEnvironmentVariable("EMU_SCREENSHOT_KEYS").split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int code = key.trimmed().toInt(&ok);
        // Entries that are not numbers are left out, and the picture numbers count the remaining
        // keys.
        if (ok) plan->keys.append(code);
    }
    plan->quit = qEnvironmentVariable("EMU_SCREENSHOT_QUIT") == "1";
    bool ok = false;
    int delay = qEnvironmentVariable("EMU_SCREENSHOT_DELAY_MS").toInt(&ok);
    if (!ok || delay < 0) delay = 3000;
    main_frame* target = &frame;
    QTimer::singleShot(delay, target, [target, plan] { run_step(target, plan, 0); });
}
