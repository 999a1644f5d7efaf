#include "platform/Fonts.h"
#include "platform/QuitSignals.h"
#include "ui/main/frmMain.h"
#include "ui/main/ModStart.h"

#include <QApplication>
#include <QSessionManager>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    platform::installJapaneseFontSubstitutes();
    std::unique_ptr<frmMain> window = ModStart::Main();
    platform::QuitSignals quitSignals(window.get());
    // The session ending closes the window, which saves both files.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                     [w = window.get()](QSessionManager &) { w->close(); });
    return app.exec();
}
