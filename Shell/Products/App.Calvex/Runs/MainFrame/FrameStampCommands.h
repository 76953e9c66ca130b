// The stamp drop-down's menu of the main window, built from the stamp
// templates of the settings.
#pragma once

#include "Options/Stamps/StampTemplates.h"
#include "Tesk/Menu.h"

// Fills the stamp menu's pop-up (its two items "Create New Stamp Template" and
// "Manage Stamp Templates"): the names of the first MaxStampTemplates
// templates before them, with the commands of the first stamp template
// command on, the current one bold and a separator after the names; without
// templates the menu keeps only its first item. False when the menu does not
// have its two items.
bool BuildStampMenu(Tesk::CMenu& menu, const CStampTemplates& templates, int current);
