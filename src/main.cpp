#include "Unit1.h"
#include "application.h"

#include <QApplication>

#include <cstdio>
#include <memory>

using velmora::Application;

#ifdef Q_OS_LINUX
namespace {

// Qt aborts with a platform-plugin message when there is no display; say it plainly instead.
bool displayMissing()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// Without a session bus, D-Bus would start one with dbus-launch --autolaunch,
// which writes under $HOME and leaves a daemon running; the reader needs no
// bus it has not been given.
void keepToTheSessionBus()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
}

} // namespace
#endif

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    // A Windows session always has a desktop and no D-Bus; only X11 and
    // Wayland can be absent.
    if (displayMissing()) {
        std::fputs("velmora: no display found; Velmora is a desktop program: start it from a desktop "
                   "session, or try it with: xvfb-run velmora\n",
                   stderr);
        return 1;
    }
    keepToTheSessionBus();
#endif
    QApplication app(argc, argv);
    // The main form is the only top-level window, so the taskbar entry the
    // desktop gives it is the program's one entry.
    Application::startUp();
    Application::createForm(Form1);
    const std::unique_ptr<TForm1> form(Form1);
    const int result = Application::run(Form1);
    Form1 = nullptr;
    return result;
}
