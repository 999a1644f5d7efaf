/*
 * Reads settings only from an existing regular file, so a missing path or a directory gives
 * nullopt, and writes them through the retrying safe save.
 */
#include "storage/SettingsStore.h"

#include "storage/SafeSave.h"

#include <QFileInfo>

namespace storage {

std::optional<QStringList> readSettingsLines(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return core::settings::readLines(path);
}

bool writeSettings(SaveUi &ui, const QString &path, const core::settings::Values &values)
{
    return saveWithRetry(ui, path, core::settings::fileBytes(values));
}

} // namespace storage
