// The start and end of a component library that another program loads (the
// file manager's context menu, an office program's add-in): the product's
// names and data folder, the component log, the resource modules beside the
// library and the interface language.
#pragma once

namespace SharedToolset {

// Sets the product's names and data folder, opens the component log when
// "WriteLog" is on, adds the resource modules that lie beside this library
// (not beside the program that loaded it) and selects the interface
// language: the user's, else the machine's, else English, else the first
// one the resource modules hold. Raises ERR_CV_NO_LANGUAGES when they hold none.
void StartComponentModule();

// Removes the shared resource module the start added (the base library
// frees the modules it loaded by name when its last user goes) and closes
// the component log.
void EndComponentModule();

} // namespace SharedToolset
