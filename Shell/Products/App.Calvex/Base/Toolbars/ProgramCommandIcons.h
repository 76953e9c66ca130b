// The icon names of the program's commands, for the toolbars and menus.
#pragma once

// Names the icon of every command of the program's toolbars and of the task
// windows' header icons (once per process).
void NameCommandIcons();
