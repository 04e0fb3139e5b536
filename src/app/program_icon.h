#pragma once
// The program's icon: built into the executable for its windows, and the theme name "vxprint"
// that desktop entries use (installed by the package, or by --register into the user's icon theme).
#include <QIcon>

#include <string>

namespace vx::app {

constexpr const char* kIconName = "vxprint";

QIcon ProgramIcon();

// Makes the theme icon "vxprint" available to the user's desktop entries: when no icon theme
// folder of XDG_DATA_DIRS has it (a build or a copied program, not the package), writes the built-in
// sizes into XDG_DATA_HOME/icons/hicolor. Returns the Icon= value to use: the theme name, or
// empty when neither is there.
std::string EnsureUserIcon();

} // namespace vx::app
