/*
 * Holds the one Services object behind services() and App::Path(), building the desktop one on
 * first use unless installServices() has put another in place.
 */
#include "platform/Services.h"

namespace platform {

namespace {
std::unique_ptr<Services> &current()
{
    static std::unique_ptr<Services> s;
    return s;
}
} // namespace

Services &services()
{
    auto &s = current();
    if (!s)
        s = makeDesktopServices();
    return *s;
}

std::unique_ptr<Services> installServices(std::unique_ptr<Services> s)
{
    // Null when nothing was created or installed yet; installing null makes the next services()
    // call build the desktop one.
    auto previous = std::move(current());
    current() = std::move(s);
    return previous;
}

} // namespace platform

#include "platform/App.h"

namespace platform::App {

QString Path()
{
    return services().appPath();
}

} // namespace platform::App
