#pragma once

// The version dialog: icon, product name and version, one OK button. Changes nothing.

#include "Form.h"

class frmAbout final : public platform::Form
{
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner);

    // Shows the dialog modally; returns once it has been closed.
    void fncStartForm();
};
