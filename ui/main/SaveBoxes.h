#pragma once

// The window's side of the files on disk: what a save or a read has to tell or ask the user
// becomes a message box over the window. Once the user asks the program to end, no box waits
// any more: the answers are those of a user who is leaving, and the texts go to stderr.

#include "storage/SaveUi.h"

#include <memory>

class QWidget;

namespace platform {
class Services;
}

std::unique_ptr<SaveUi> makeSaveBoxes(platform::Services &services, QWidget *parent);

// The message of a failed save.
QString saveFailedMessage(const QString &path, const QString &reason, bool offerElsewhere);
