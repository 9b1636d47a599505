#pragma once
// The suite's fonts by their traditional names, resolved to what a Linux desktop ships.
namespace Fonts {
// Installs the substitutions ("Comic Sans MS" -> Comic Neue, "MS Sans Serif" -> DejaVu Sans,
// "Arial" -> Liberation Sans). Call once after the application object exists.
void InstallSubstitutions();
} // namespace Fonts
