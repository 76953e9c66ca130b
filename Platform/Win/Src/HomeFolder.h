// The user's home folder, shared by the layer's parts that keep files below it.
#pragma once

#include <string>

namespace Win::Internal {

// $HOME when set, else the home folder of the user's account, else "/".
std::string HomeFolder();

} // namespace Win::Internal
