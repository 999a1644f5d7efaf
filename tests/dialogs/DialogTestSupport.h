#pragma once

// Driving a modal form from inside its own loop, with the recording desktop installed.

#include "platform/Form.h"
#include "tests/support/RecordingServices.h"

#include <QTest>
#include <QTimer>
#include <memory>

namespace dialogtest {

// Installs a fresh recording desktop for the calling test and returns it.
inline platform::RecordingServices &installRecording()
{
    auto rec = std::make_unique<platform::RecordingServices>();
    platform::RecordingServices &ref = *rec;
    platform::installServices(std::move(rec));
    return ref;
}

// Runs `actions` once the form's modal loop is up and its window active. Should the actions
// leave the form open (a failing test), it is closed after a while so that the run goes on.
template<typename Actions>
void whenShown(platform::Form &form, Actions actions)
{
    QTimer::singleShot(0, &form, [&form, actions]() mutable {
        if (!QTest::qWaitForWindowActive(&form))
            qWarning("modal form did not become active");
        actions();
    });
    QTimer::singleShot(10000, &form, [&form] {
        if (form.isVisible()) {
            qWarning("modal form left open; closing it");
            form.close();
        }
    });
}

} // namespace dialogtest
