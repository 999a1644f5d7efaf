#pragma once

// The registration dialog: the user types, pastes or drops a text; AddStart shows the dialog
// modally and hands back whether 登録 was pressed and the text. The caller (frmMain's 新 button)
// makes the text a new entry; this dialog touches no entry itself.

#include "platform/Form.h"

namespace platform {
class TextBox;
class CommandButton;
class DataObject;
class Services;
} // namespace platform

class frmtor final : public platform::Form
{
    Q_OBJECT
public:
    frmtor(platform::Services &services, QWidget *owner);

    // Shows the dialog modally; returns true when 登録 was pressed, with the text in sResult.
    bool AddStart(QString &sResult);

    platform::TextBox *Text1() const { return m_text1; }

private:
    void Form_Load();
    void Form_Resize();
    void OKButton_Click();
    void CancelButton_Click();
    void Text1_OLEDragOver(const platform::DataObject &data, int *effect);
    void Text1_OLEDragDrop(const platform::DataObject &data);

    platform::Services &m_services;
    platform::TextBox *m_text1;
    platform::CommandButton *m_ok;
    platform::CommandButton *m_cancel;
    bool bResult = false;
    QString sResultText;
};
