#pragma once

// A push button of the forms: caption, graphical back colour, bold caption font (the stay-on-top
// flag lives there; a checkable button is checked while bold), and a Click signal. Its mouse
// events come from MouseEvents.

#include <QPushButton>

namespace platform {

class CommandButton final : public QPushButton
{
    Q_OBJECT
public:
    explicit CommandButton(const QString &objectName, const QString &caption, QWidget *parent);

    bool isBold() const;
    void setBold(bool bold);
    void setBackColor(QRgb rgb);

Q_SIGNALS:
    void Click();
};

} // namespace platform
