#include "platform/CommandButton.h"

#include <QColor>

namespace platform {

CommandButton::CommandButton(const QString &objectName, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setObjectName(objectName);
    // Like a classic button: focus by click and Tab, and Enter in a dialog does not press it.
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &CommandButton::Click);
}

bool CommandButton::isBold() const
{
    return font().bold();
}

void CommandButton::setBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
    // A checkable button is checked while bold: the state a screen reader tells.
    if (isCheckable())
        setChecked(bold);
}

void CommandButton::setBackColor(QRgb rgb)
{
    const QColor face = QColor::fromRgb(rgb);
    // A style sheet, since the Fusion style paints its own gradient over a palette colour; the
    // caption is black on the light face whatever the theme.
    setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: #000000;"
                                 " border: 1px solid %2;"
                                 " padding: 0px; }"
                                 " QPushButton:focus { border: 1px solid %3; }"
                                 " QPushButton:pressed { background-color: %4; }")
                          .arg(face.name(), face.darker(140).name(), face.darker(220).name(),
                               face.darker(115).name()));
}

} // namespace platform
