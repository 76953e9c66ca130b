// A private folder of the user (for sockets, locks and work files) at a
// name no other user can take first.
//
// Under $XDG_RUNTIME_DIR, which the system makes for the user alone, it is
// <runtime>/<name>. Without one (or where that path is longer than the
// caller can use) it is a folder made by mkdtemp in /tmp
// ("/tmp/<name>-XXXXXX"), whose path is kept in the user's cache folder
// (<cache>/calvex/<name>.folder) so that every process of the user finds
// the same folder again; a kept folder that is no longer the user's own
// private folder is replaced by a new one. The folder is made 0700 and
// checked: a folder of another user, or one open to others, is refused.
#pragma once

#include <cstddef>
#include <string>

namespace Win {

// The folder's path, at most maxLength bytes long (0: any length); empty,
// with the reason in failure, when no such folder can be made safely.
std::string PrivateFolder(const std::string& name, size_t maxLength, std::string& failure);

} // namespace Win
