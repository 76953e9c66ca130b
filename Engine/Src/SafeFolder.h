// Private folders: made with mode 0700, accepted only when they are real
// folders owned by the user, emptied without following symbolic links.
#pragma once

#include <string>

namespace Engine {

// Makes the folder (and its missing parents, each 0700) or checks the one
// there. A link, a non-folder, a folder of another owner or one that others
// can write to is the check error ERR_ENGINE_UNSAFE_FOLDER.
void EnsurePrivateFolder(const std::string& folder);

// Deletes everything inside the folder; links are removed, never followed.
// A missing folder is nothing. Returns false when something could not be removed.
bool EmptyFolder(const std::string& folder);

} // namespace Engine
