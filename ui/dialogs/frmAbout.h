#pragma once

// The version dialog: icon, product name and version, one OK button. Changes nothing.

#include "platform/Form.h"

class QLabel;

namespace platform {
class CommandButton;
class Services;
} // namespace platform

class frmAbout final : public platform::Form
{
    Q_OBJECT
public:
    frmAbout(platform::Services &services, QWidget *owner);

    // Shows the dialog modally; returns once it has been closed.
    void fncStartForm();

    // The version label's text: "ﾊﾞｰｼﾞｮﾝ 1.47" for 1, 47.
    static QString versionCaption(int major, int minor);

private:
    void Form_Load();
    void cmdOK_Click();
    void centreOnScreen();

    platform::Services &m_services;
    QLabel *m_version;
    platform::CommandButton *m_ok;
};
