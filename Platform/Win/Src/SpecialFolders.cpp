// Special folders on the XDG folders of the desktop.
#include "Win/SpecialFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "HomeFolder.h"
#include "TextConversion.h"
#include "Win/Errors.h"

// An empty HOME counts as unset; then the user database decides, and "/" is the last resort.
std::string Win::Internal::HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return home;
    }
    struct passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/";
}

namespace {

using Win::Internal::HomeFolder;

// An XDG base folder: the variable when it holds an absolute path, else the default.
std::string BaseFolder(const char* variable, const char* defaultBelowHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') {
        return value;
    }
    return HomeFolder() + "/" + defaultBelowHome;
}

// An XDG user folder ("DOCUMENTS", "DESKTOP" ...): the environment, then the
// user's "user-dirs.dirs" (lines XDG_<NAME>_DIR="$HOME/..." or "/..."), then
// the default name in the home folder.
std::string UserFolder(const std::string& name, const char* defaultName) {
    std::string variable = "XDG_" + name + "_DIR";
    const char* value = std::getenv(variable.c_str());
    if (value && value[0] == '/') {
        return value;
    }
    std::ifstream dirs(BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line;
    while (std::getline(dirs, line)) {
        // The two extra characters are the equals sign and the opening quote. The comparison comes
        // first, so back() is not called on an empty line.
        if (line.compare(0, variable.size() + 2, variable + "=\"") != 0 || line.back() != '"') {
            continue;
        }
        std::string path = line.substr(variable.size() + 2, line.size() - variable.size() - 3);
        if (path.compare(0, 5, "$HOME") == 0) {
            path = HomeFolder() + path.substr(5);
        }
        // An empty or relative path is passed over and the search goes on. Trailing slashes go, so
        // "$HOME/" gives the home folder itself, while "/" stays.
        if (!path.empty() && path[0] == '/') {
            while (path.size() > 1 && path.back() == '/') {
                path.pop_back();
            }
            return path;
        }
    }
    return HomeFolder() + "/" + defaultName;
}

// Several identifiers share one folder, and the common ones lead to the current user's folders. An
// unknown identifier returns false and leaves path as it was.
bool FolderFor(int folder, std::string& path) {
    switch (folder) {
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
    case CSIDL_COMMON_DESKTOPDIRECTORY:
        path = UserFolder("DESKTOP", "Desktop");
        return true;
    case CSIDL_PERSONAL:
    case CSIDL_COMMON_DOCUMENTS:
        path = UserFolder("DOCUMENTS", "Documents");
        return true;
    case CSIDL_MYPICTURES:
        path = UserFolder("PICTURES", "Pictures");
        return true;
    case CSIDL_MYMUSIC:
        path = UserFolder("MUSIC", "Music");
        return true;
    case CSIDL_MYVIDEO:
        path = UserFolder("VIDEOS", "Videos");
        return true;
    case CSIDL_TEMPLATES:
    case CSIDL_COMMON_TEMPLATES:
        path = UserFolder("TEMPLATES", "Templates");
        return true;
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA:
        path = BaseFolder("XDG_DATA_HOME", ".local/share");
        return true;
    case CSIDL_FONTS:
        path = BaseFolder("XDG_DATA_HOME", ".local/share") + "/fonts";
        return true;
    case CSIDL_PROGRAMS:
    case CSIDL_COMMON_PROGRAMS:
    case CSIDL_STARTMENU:
    case CSIDL_COMMON_STARTMENU:
        path = BaseFolder("XDG_DATA_HOME", ".local/share") + "/applications";
        return true;
    case CSIDL_STARTUP:
    case CSIDL_COMMON_STARTUP:
    case CSIDL_ALTSTARTUP:
    case CSIDL_COMMON_ALTSTARTUP:
        path = BaseFolder("XDG_CONFIG_HOME", ".config") + "/autostart";
        return true;
    case CSIDL_INTERNET_CACHE:
        path = BaseFolder("XDG_CACHE_HOME", ".cache");
        return true;
    case CSIDL_PROFILE:
        path = HomeFolder();
        return true;
    case CSIDL_WINDOWS:
        path = "/usr";
        return true;
    case CSIDL_SYSTEM:
        path = "/usr/lib";
        return true;
    case CSIDL_PROGRAM_FILES:
        path = "/opt";
        return true;
    case CSIDL_PROGRAM_FILES_COMMON:
        path = "/usr/share";
        return true;
    default:
        return false;
    }
}

// Creates a folder with its missing parents and returns 0 or an errno value. The recursion climbs
// until it meets an existing folder, then creates downwards; an existing non-folder on the way
// gives ENOTDIR.
int MakeFolders(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    size_t slash = folder.rfind('/');
    // A slash at position 0 means the parent is the root, which needs no creating.
    if (slash != std::string::npos && slash > 0) {
        int error = MakeFolders(folder.substr(0, slash));
        if (error != 0) {
            return error;
        }
    }
    // Another process may create the folder between the stat and this call, so EEXIST counts as
    // success.
    return mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? 0 : errno;
}

// S_OK, S_FALSE (missing), E_INVALIDARG or the creation error.
HRESULT Resolve(int folder, std::string& path) {
    bool create = (folder & CSIDL_FLAG_CREATE) != 0;
    // The low byte picks the folder, and the create flag is the only bit accepted above it.
    if (!FolderFor(folder & 0xFF, path) || (folder & ~(0xFF | CSIDL_FLAG_CREATE)) != 0) {
        return E_INVALIDARG;
    }
    // A base folder comes as its variable spells it, so "/data/" becomes "/data" here.
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return S_OK;
    }
    if (!create) {
        // S_FALSE is a success code: FAILED does not catch it, and callers still receive the path
        // of the missing folder.
        return S_FALSE;
    }
    int error = MakeFolders(path);
    return error == 0 ? S_OK : HRESULT_FROM_WIN32(Win::Win32ErrorFromErrno(error));
}

} // namespace

// The caller's buffer must hold MAX_PATH units. It is emptied first, so after a later failure it
// holds an empty string. The owner, token and flags have no effect on the result.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path) {
    if (!path) {
        return E_INVALIDARG;
    }
    path[0] = 0;
    std::string found;
    HRESULT result = Resolve(folder, found);
    if (FAILED(result)) {
        return result;
    }
    std::u16string text = Win::Internal::ToUtf16(found);
    // A text of exactly MAX_PATH units is refused as well, because the terminating zero needs a
    // place.
    if (text.size() >= static_cast<size_t>(MAX_PATH)) {
        return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
    std::memcpy(path, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return result;
}

namespace Win {

// True means the location is known, not that it exists: without create a missing folder also
// succeeds. On failure path keeps its old value.
bool GetSpecialFolderPath(int folder, bool create, std::string& path) {
    std::string found;
    HRESULT result = Resolve(folder | (create ? CSIDL_FLAG_CREATE : 0), found);
    if (FAILED(result)) {
        return false;
    }
    path = found;
    return true;
}

} // namespace Win
