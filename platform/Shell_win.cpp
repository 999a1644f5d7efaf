#include "platform/Shell.h"

#include <QDir>
#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <windows.h>

#include <shellapi.h>

namespace platform::shell {

namespace {

HWND ownerWindow(QWidget *owner)
{
    QWidget *top = owner ? owner->window() : nullptr;
    QWindow *handle = top ? top->windowHandle() : nullptr;
    if (!handle || QGuiApplication::platformName() != u"windows")
        return nullptr;
    return reinterpret_cast<HWND>(handle->winId());
}

const wchar_t *wide(const QString &s)
{
    return reinterpret_cast<const wchar_t *>(s.utf16());
}

// ShellExecuteW's result above 32 means success.
bool execute(QWidget *owner, const QString &file, const QString &parameters)
{
    const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
            ownerWindow(owner), L"open", wide(file), wide(parameters), L"", SW_SHOWNORMAL));
    return result > 32;
}

} // namespace

void openDocument(QWidget *owner, const QString &path, std::function<void()> failed)
{
    if (!execute(owner, QDir::toNativeSeparators(path), QString()))
        failed();
}

// What the context-help key does for a program whose help file is a compiled HTML help file:
// the HTML Help viewer opens it at its default topic.
void openHelpFile(QWidget *owner, const QString &path, std::function<void()> failed)
{
    if (!execute(owner, QStringLiteral("hh.exe"),
                 QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"')))
        failed();
}

} // namespace platform::shell
