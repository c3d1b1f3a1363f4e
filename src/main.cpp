#include "Unit1.h"
#include "application.h"

#include <QApplication>

#include <memory>

using velmora::Application;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Application::initialize();
    // Each top-level window has its own taskbar entry here, so the main form
    // owns it without being told.
    Application::setTitle(QStringLiteral("Velmora"));
    Application::createForm(Form1);
    const std::unique_ptr<TForm1> form(Form1);
    const int result = Application::run(Form1);
    Form1 = nullptr;
    return result;
}
