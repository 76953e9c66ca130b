// The shell's special folders, by their folder ids (CSIDL), on the desktop's
// folders: the XDG user folders (documents, desktop, pictures ...; from the
// environment, then "user-dirs.dirs", then the usual names in the home folder)
// and the XDG base folders (application data in $XDG_DATA_HOME, default
// ~/.local/share).
#pragma once

#include <string>

#include "Win/Types.h"

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PROGRAMS = 0x0002;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYDOCUMENTS = CSIDL_PERSONAL;
constexpr int CSIDL_STARTUP = 0x0007;
constexpr int CSIDL_STARTMENU = 0x000B;
constexpr int CSIDL_MYMUSIC = 0x000D;
constexpr int CSIDL_MYVIDEO = 0x000E;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_FONTS = 0x0014;
constexpr int CSIDL_TEMPLATES = 0x0015;
constexpr int CSIDL_COMMON_STARTMENU = 0x0016;
constexpr int CSIDL_COMMON_PROGRAMS = 0x0017;
constexpr int CSIDL_COMMON_STARTUP = 0x0018;
constexpr int CSIDL_COMMON_DESKTOPDIRECTORY = 0x0019;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_ALTSTARTUP = 0x001D;
constexpr int CSIDL_COMMON_ALTSTARTUP = 0x001E;
constexpr int CSIDL_INTERNET_CACHE = 0x0020;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 0x002B;
constexpr int CSIDL_COMMON_TEMPLATES = 0x002D;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002E;
constexpr int CSIDL_FLAG_CREATE = 0x8000;

// The folder of a folder id into path (MAX_PATH characters, no final
// separator). CSIDL_FLAG_CREATE in folder creates it with its parents. S_OK when
// the folder exists, S_FALSE (path still given) when it does not, E_INVALIDARG
// for an id without a folder here (virtual folders such as the recycle bin),
// an HRESULT of the system error when it cannot be created. owner, token and
// flags are ignored.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);

namespace Win {

// The same as a UTF-8 path; false for an id without a folder or a failed creation.
bool GetSpecialFolderPath(int folder, bool create, std::string& path);

} // namespace Win
