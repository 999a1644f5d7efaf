#pragma once

// The look the forms share: their background colours and how a colour is given to a control.

#include <QRgb>

class QWidget;

namespace ui {

inline constexpr QRgb kPanelColor = 0xF5F5F5; // the main window and its panel
inline constexpr QRgb kButtonColor = 0xE0E0E0; // buttons, and the About dialog's background
inline constexpr QRgb kWhite = 0xFFFFFF;
inline constexpr QRgb kTextColor = 0x000000; // captions and texts on the design's colours
inline constexpr QRgb kPictureColor = 0xC0C0C0; // behind the About dialog's icon

// Paints the control's background in `rgb`, its captions in the design's black.
void setBackColor(QWidget *w, QRgb rgb);

} // namespace ui
