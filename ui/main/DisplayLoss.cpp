/*
 * Keeps the window and the instance lock in file-level pointers, because an atexit handler takes
 * no arguments. A null window pointer turns the handler off.
 */
#include "ui/main/DisplayLoss.h"

#include "ui/main/frmMain.h"
#include "ui/main/SingleInstance.h"

#include <cstdio>
#include <cstdlib>

namespace {
frmMain *g_window = nullptr;
SingleInstance *g_instance = nullptr;
bool g_registered = false;

void atExit()
{
    frmMain *window = g_window;
    g_window = nullptr;
    if (!window)
        return;
    std::fputs("mofunekao: 画面との接続が切れました。一覧と設定を保存して終了します。\n", stderr);
    window->saveWithoutWindow();
    // The lock is given up last, after the save has run.
    if (g_instance)
        g_instance->release();
}
} // namespace

void saveOnDisplayLoss(frmMain *window, SingleInstance *instance)
{
    g_window = window;
    g_instance = instance;
    // Registered once however often this is called; a failed registration is tried again next
    // time.
    if (!g_registered)
        g_registered = std::atexit(atExit) == 0;
}

void displayLossNotNeeded()
{
    g_window = nullptr;
    g_instance = nullptr;
}
