#pragma once
// The house style of the suite's forms.
class QWidget;

inline constexpr unsigned StyleDefaultColor = 0xAF6E41;     // 0x00BBGGRR
inline constexpr unsigned StyleFocusColor = 0x72332E;       // editor and player
inline constexpr unsigned StyleInstallerFocusColor = 0xA04941;
// The installer sets StyleInstallerFocusColor here at start-up.
extern unsigned FormFocusColor;
// Set by the button panel unit; answers whether it styled W.
extern bool (*ApplyButtonPanelStyle)(QWidget* w, unsigned defaultColor, unsigned focusColor);
void ApplyFormStyle(QWidget* form);
