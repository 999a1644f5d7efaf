// The composition root: the one place that makes the desktop services and the program's files
// and hands them to what needs them.

#include "platform/FileSystem.h"
#include "platform/Fonts.h"
#include "platform/QtTranslations.h"
#include "platform/QuitSignals.h"
#include "platform/Services.h"
#include "platform/WindowSystem.h"
#include "storage/DisplayLoss.h"
#include "storage/ProgramFiles.h"
#include "storage/SingleInstance.h"
#include "ui/main/frmMain.h"
#include "ui/main/ModStart.h"
#include "ui/main/StartRefused.h"

#include <QApplication>
#include <QSessionManager>
#include <QThread>
#include <QThreadPool>

namespace {
constexpr int kPaintThreadsExpiryMs = 200;
}

int main(int argc, char *argv[])
{
    // First of all: a request to end during start-up is carried out once the window is ready.
    platform::QuitSignals::install();
    platform::windowsystem::choosePlatform();
    // The data file is read while Qt starts and the window is built; a second start that hands
    // over to the first reads it for nothing, but reading touches nothing. Qt takes the first
    // thread that uses it for its main thread: this one, before the reading thread begins.
    QThread::currentThread();
    const QString programDir = platform::programDirectory();
    std::future<KaoFile::Read> early;
    if (!programDir.isEmpty())
        early = KaoFile::readInBackground(ProgramFiles(programDir).kaoPath());
    QApplication app(argc, argv);
    // Qt's painter splits long fills (a scroll bar's lines) over the global thread pool: its
    // threads end soon after a paint instead of idling for half a minute.
    QThreadPool::globalInstance()->setExpiryTimeout(kPaintThreadsExpiryMs);
    // Where the system cannot name the program's file before Qt starts, Qt's answer will do.
    const ProgramFiles files(programDir.isEmpty() ? QCoreApplication::applicationDirPath()
                                                  : programDir);
    platform::QuitSignals quitSignals;
    SingleInstance instance(files.directory(), files.lockPath());
    const SingleInstance::Start start = instance.claim();
    if (start == SingleInstance::Start::HandedOver)
        return 0;
    const std::unique_ptr<platform::Services> services = platform::makeDesktopServices();
    if (start == SingleInstance::Start::Refused) {
        tellStartRefused(*services, files.directory());
        return 1;
    }
    // The window manager's answer on the frame arrives while the fonts are looked up and the
    // window is built.
    frmMain::requestFrame();
    platform::installJapaneseFontSubstitutes();
    platform::installQtTranslations();
    std::unique_ptr<frmMain> window = ModStart::Main(*services, files, std::move(early));
    instance.setBringForward([w = window.get()] { w->bringForward(); });
    instance.closesWith(window.get());
    saveOnDisplayLoss([w = window.get(), &instance] {
        instance.setClosing();
        w->saveWithoutWindow();
        instance.release();
    });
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
