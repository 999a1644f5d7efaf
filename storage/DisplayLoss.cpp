/*
 * An atexit handler, registered once, takes the save out of a static slot and runs it; an empty
 * slot leaves it nothing to do.
 */
#include "storage/DisplayLoss.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
// atexit handlers take no argument: the save waits here.
std::function<void()> &pendingSave()
{
    static std::function<void()> save;
    return save;
}
bool g_registered = false;

void atExit()
{
    const std::function<void()> save = std::exchange(pendingSave(), {});
    if (!save)
        return;
    std::fputs("mofunekao: 画面との接続が切れました。一覧と設定を保存して終了します。\n", stderr);
    save();
}
} // namespace

void saveOnDisplayLoss(std::function<void()> lastSave)
{
    // The slot is constructed here at the latest, before atexit registers the handler, so exit
    // destroys it only after the handler has run.
    pendingSave() = std::move(lastSave);
    if (!g_registered)
        g_registered = std::atexit(atExit) == 0;
}

void displayLossNotNeeded()
{
    pendingSave() = {};
}
