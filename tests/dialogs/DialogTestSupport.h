#pragma once

// Driving a modal form from inside its own loop.

#include "platform/Form.h"

#include <QTest>
#include <QTimer>

namespace dialogtest {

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
