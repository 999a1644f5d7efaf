#include "platform/App.h"
#include "platform/FileSystem.h"
#include "platform/Fonts.h"
#include "platform/QtTranslations.h"
#include "platform/QuitSignals.h"
#include "platform/WindowSystem.h"
#include "ui/main/DisplayLoss.h"
#include "ui/main/frmMain.h"
#include "ui/main/ModStart.h"
#include "ui/main/SingleInstance.h"

#include <QApplication>
#include <QSessionManager>
#include <QThread>

int main(int argc, char *argv[])
{
    // First of all: a request to end during start-up is carried out once the window is ready.
    platform::QuitSignals::install();
    platform::windowsystem::choosePlatform();
    // The data file is read while Qt starts and the window is built; a second start that hands
    // over to the first reads it for nothing, but reading touches nothing. Qt takes the first
    // thread that uses it for its main thread: this one, before the reading thread begins.
    QThread::currentThread();
    std::future<KaoFile::Read> early;
    if (const QString dir = platform::programDirectory(); !dir.isEmpty())
        early = KaoFile::readInBackground(dir + QStringLiteral("/kao.txt"));
    QApplication app(argc, argv);
    platform::QuitSignals quitSignals;
    SingleInstance instance(platform::App::Path());
    if (!instance.claim())
        return 0;
    // The window manager's answer on the frame arrives while the fonts are looked up and the
    // window is built.
    frmMain::requestFrame();
    platform::installJapaneseFontSubstitutes();
    platform::installQtTranslations();
    std::unique_ptr<frmMain> window = ModStart::Main(std::move(early));
    instance.setWindow(window.get());
    saveOnDisplayLoss(window.get(), &instance);
    quitSignals.setWindow(window.get());
    // The session ending closes the window, which saves both files.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, window.get(),
                     [w = window.get()](QSessionManager &) { w->close(); });
    // A close that arrived while start-up waited for the window manager has been carried out
    // already (both files written). Qt quits on the last window closed only inside exec(), so
    // entering it now would wait for good with no window.
    const int status = window->isVisible() ? app.exec() : 0;
    displayLossNotNeeded();
    return status;
}
