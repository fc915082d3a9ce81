// The desktop program's answers to what the firmware asks of its host.
#include "host/host_bindings.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>

#include <atomic>
#include <cstdio>

#include "core/host_interface.h"
#include "host/model/device.h"
#include "host/model/emulator_settings.h"
#include "host/ui/buzzer.h"

namespace {
// The sounder; set and cleared on the GUI thread while no device thread runs.
std::atomic<buzzer*> g_buzzer{nullptr};

void ShowErrorBox(const QString& text, const QString& caption) {
    QMessageBox::critical(QApplication::activeWindow(), caption, text);
}
}  // namespace

void set_host_buzzer(buzzer* sounder) { g_buzzer.store(sounder, std::memory_order_release); }

// Both run inside a scan pass, which holds the controller lock.
void HostStepGenerators() { g_emulatorSettings.step_generators(); }
void HostStepPlant() { g_emulatorSettings.plant().tick(); }

// The buzzer plays on the GUI thread; the caller does not wait for it.
void HostSetBuzzerLevel(int level) {
    if (buzzer* sounder = g_buzzer.load(std::memory_order_acquire)) sounder->set_level(level);
}

void HostShowError(const char* text, const char* caption) {
    const QString message = QString::fromUtf8(text ? text : "");
    const QString title = QString::fromUtf8(caption ? caption : "");
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        ShowErrorBox(message, title);
        return;
    }
    // Another thread must not wait for the box: the GUI thread may itself
    // be waiting for that thread to end.
    QMetaObject::invokeMethod(app, [message, title] { ShowErrorBox(message, title); }, Qt::QueuedConnection);
}

void HostLockController() { controller_lock.lock(); }
void HostUnlockController() { controller_lock.unlock(); }
