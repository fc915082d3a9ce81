// The desktop program: one main window on the controller's built-in image
// (the command line is not used).
#include <QtCore/QByteArray>
#include <QtWidgets/QApplication>

#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "host/host_bindings.h"
#include "host/ui/buzzer.h"
#include "host/ui/main_frame.h"
#include "host/ui/screenshot.h"
#include "host/ui/toolkit_translation.h"

namespace {

QtMessageHandler g_defaultHandler = nullptr;
bool g_windowSystemUp = false;

// Without a display the platform plugin gives up with a fatal message and
// an abort; say why in plain words and leave with an error code instead.
void HandleQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && !g_windowSystemUp) {
        std::fprintf(stderr,
                     "controller_emulator: cannot open the window: %s\n"
                     "The emulator needs a display (an X server: is DISPLAY set?).\n",
                     qPrintable(message));
        std::fflush(stderr);
        std::_Exit(2);
    }
    if (g_defaultHandler) g_defaultHandler(type, context, message);
}

bool HasDisplay() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "controller_emulator: no display to open the window on (DISPLAY is not set).\n"
                     "Start it under an X server, for example: xvfb-run -a scripts/run-emulator\n");
        return 2;
    }
    g_defaultHandler = qInstallMessageHandler(HandleQtMessage);
    QApplication app(argc, argv);
    g_windowSystemUp = true;
    // The toolkit sets the C locale from the environment; numbers in the
    // controller's texts and files keep the point.
    std::setlocale(LC_NUMERIC, "C");

    // The toolkit's own dialogs (the file dialog) in Russian.
    install_toolkit_translation(app);

    // The sounder outlives the window, whose closing ends the device's
    // threads.
    buzzer sounder;
    set_host_buzzer(&sounder);
    int result = 0;
    {
        main_frame frame;
        app.setWindowIcon(frame.windowIcon());
        frame.resize(frame.sizeHint());
        frame.show();
        frame.start_up();
        start_screenshots_if_asked(frame);
        result = app.exec();
        frame.shut_down();
    }
    set_host_buzzer(nullptr);
    return result;
}
