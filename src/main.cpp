#include "Unit1.h"
#include "application.h"

#include <QApplication>

#include <cstdio>
#include <memory>

using velmora::Application;

namespace {

// Qt aborts with a platform-plugin message when there is no display; say it plainly instead.
bool displayMissing()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char *argv[])
{
    if (displayMissing()) {
        std::fputs("velmora: no display found; Velmora is a desktop program: start it from a desktop "
                   "session, or try it with: xvfb-run velmora\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    Application::initialize();
    // Each top-level window has its own taskbar entry here, so the main form
    // owns it without being told.
    Application::setTitle(QStringLiteral("Velmora"));
    // Lets the desktop match the window to its desktop entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tarsilo.Velmora"));
    Application::createForm(Form1);
    const std::unique_ptr<TForm1> form(Form1);
    const int result = Application::run(Form1);
    Form1 = nullptr;
    return result;
}
