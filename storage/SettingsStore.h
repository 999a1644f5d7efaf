#pragma once

// mofunekao.ini on disk: its lines read at start-up, the values written at close through the
// same safe save as the data file.

#include "core/SettingsFile.h"
#include "storage/SaveUi.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace storage {

// The lines of the settings file; nullopt when there is no such file or it cannot be read.
std::optional<QStringList> readSettingsLines(const QString &path);

// Writes the values until it works or the user gives up; true when the file was written.
bool writeSettings(SaveUi &ui, const QString &path, const core::settings::Values &values);

} // namespace storage
