// The choice of the X11 build's window system, made from the environment before the application
// object exists.

#include "platform/WindowSystem.h"

#include <QTest>

namespace {

// Sets or (for a null value) removes a variable; gives back the earlier state at the end.
class ScopedEnv
{
public:
    // The members are initialised before the body runs, so the old state is read before the
    // variable changes. Only the pointer to the name is kept: the name has to outlive the object,
    // as a string literal does.
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name),
          m_wasSet(qEnvironmentVariableIsSet(name)),
          m_old(qgetenv(name))
    {
        // Null and empty differ here: a null value removes the variable, an empty one sets it to
        // an empty text.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        // The flag tells a variable that was set but empty from one that was not set.
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    bool m_wasSet;
    QByteArray m_old;
};

} // namespace

// Each row sets up three variables, lets choosePlatform() run and looks at what it left in
// QT_QPA_PLATFORM.
class tst_WindowSystemX11 final : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choosePlatform_data();
    void choosePlatform();
};

void tst_WindowSystemX11::choosePlatform_data()
{
    QTest::addColumn<QByteArray>("wayland");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("asked");
    QTest::addColumn<QByteArray>("platform"); // QT_QPA_PLATFORM afterwards, null for unset
    // A default QByteArray is null, which ScopedEnv takes as "remove"; QByteArray("") in the rows
    // below is not null.
    const QByteArray unset;
    QTest::newRow("Wayland with XWayland runs on X")
            << QByteArray("wayland-0") << QByteArray(":0") << unset << QByteArray("xcb");
    QTest::newRow("pure Wayland is left to Qt")
            << QByteArray("wayland-0") << unset << unset << unset;
    QTest::newRow("an empty DISPLAY is no X server")
            << QByteArray("wayland-0") << QByteArray("") << unset << unset;
    QTest::newRow("X alone is left to Qt") << unset << QByteArray(":0") << unset << unset;
    QTest::newRow("the user's wayland stays") << QByteArray("wayland-0") << QByteArray(":0")
                                              << QByteArray("wayland") << QByteArray("wayland");
    QTest::newRow("the user's empty choice stays")
            << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("") << QByteArray("");
}

void tst_WindowSystemX11::choosePlatform()
{
    QFETCH(QByteArray, wayland);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, asked);
    QFETCH(QByteArray, platform);
    // The guards have to live until the checks are done. Their end also undoes what
    // choosePlatform() wrote, so the next row starts from the original environment.
    const ScopedEnv w("WAYLAND_DISPLAY", wayland), d("DISPLAY", display),
            p("QT_QPA_PLATFORM", asked);
    platform::windowsystem::choosePlatform();
    // Asked separately because a null and an empty QByteArray compare equal: the values alone
    // would not tell an unset variable from an empty one.
    QCOMPARE(qEnvironmentVariableIsSet("QT_QPA_PLATFORM"), !platform.isNull());
    QCOMPARE(qgetenv("QT_QPA_PLATFORM"), platform.isNull() ? QByteArray() : platform);
}

// No QGuiApplication is made, as that would itself read these variables to load a platform plugin.
QTEST_GUILESS_MAIN(tst_WindowSystemX11)
#include "tst_windowsystem_x11.moc"
