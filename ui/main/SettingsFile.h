#pragma once

// The settings file mofunekao.ini: seven lines by position (window top, left, height, width in
// twips, sub-window height, sub-window shown, stay-on-top), each ending with CR LF.

#include <QString>
#include <QStringList>
#include <optional>

struct SettingsValues
{
    float top = 0, left = 0, height = 0, width = 0;
    float subWindowHeight = 0;
    bool subWindowShown = false;
    bool stayOnTop = false;
};

// The lines of the file (at most the first eight are kept); nullopt when it cannot be read.
std::optional<QStringList> readSettingsLines(const QString &path);

// The file's bytes for the values.
QByteArray settingsFileBytes(const SettingsValues &v);
