// The caches desktops read from a data folder (~/.local/share,
// /usr/local/share): the desktop database of its applications folder
// (update-desktop-database) and the icon cache of its hicolor theme
// (gtk-update-icon-cache). They are brought up to date after files were
// added to the folder or taken from it, so that menus and "Open With" lists
// show the change at once. A tool that is not installed, or a folder that
// does not exist, is skipped: desktops without those caches read the files.
#pragma once

#include <string>

namespace Shell {

// Refreshes the caches of the data folder; the tools' failures are reported
// on standard error, never as a failure of the caller.
void RefreshDesktopCaches(const std::string& dataFolder);

} // namespace Shell
