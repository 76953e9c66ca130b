// The extension's menus as commands of the file managers' menus: the same
// items and titles the shell gets, each run through calvex-shell.
#pragma once

#include <string>
#include <vector>

#include "Shell/FileManagerMenus.h"

// The commands of the PDF menu and of the creation menu, for one file and
// for several, each running "<shell> run <path of titles>" on the selection.
std::vector<Shell::CFileManagerCommand> CollectFileManagerCommands(const std::string& shellProgram);

// Writes (registering) or removes the file managers' menus of the extension:
// for all users when CALVEX_ALL_USERS is 1 (what "calvex -Install --system"
// sets), else for the user. Failures
// go to the component log and standard error; false when there was one.
bool RegisterFileManagerMenus(bool registering);
