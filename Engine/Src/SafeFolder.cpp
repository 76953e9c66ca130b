/*
 * Makes, checks and empties folders meant for one user alone. Creation works from the topmost
 * missing parent down, and every folder it makes or finds at the requested path then passes the
 * same ownership and mode check, whose failures all become one check error carrying the path and a
 * reason. Emptying reports failure by its return value instead and keeps the folder itself.
 */
#include "SafeFolder.h"

#include <cerrno>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include "EngineErrors.h"
#include "OxObj/Exception.h"

namespace Engine {

namespace {

void Refuse(const std::string& folder, const char* reason) {
    OxObj::GenerateCheck(ERR_ENGINE_UNSAFE_FOLDER, OxObj::CUnicodeString::FromUtf8(folder),
                         OxObj::CUnicodeString::FromUtf8(reason));
}

void CheckOwnFolder(const std::string& folder) {
    struct stat info {};
    // lstat describes a link itself, not its target, so a link to a good folder is still refused.
    if (lstat(folder.c_str(), &info) != 0) {
        Refuse(folder, std::strerror(errno));
    } else if (S_ISLNK(info.st_mode)) {
        Refuse(folder, "it is a symbolic link");
    } else if (!S_ISDIR(info.st_mode)) {
        Refuse(folder, "it is not a folder");
    } else if (info.st_uid != geteuid()) {
        Refuse(folder, "it belongs to another user");
    } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        Refuse(folder, "other users can write to it");
    }
    // A folder of ours that others may read is closed to them.
    else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && chmod(folder.c_str(), 0700) != 0) {
        Refuse(folder, std::strerror(errno));
    }
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW* walk) {
    if (walk->level == 0) {
        return 0; // the folder itself stays
    }
    // A nonzero return ends the nftw walk, so entries not yet visited stay.
    if (remove(path) != 0) {
        return 1;
    }
    return 0;
}

} // namespace

void EnsurePrivateFolder(const std::string& folder) {
    if (folder.empty()) {
        OX_INTERNAL_ERROR();
    }
    const size_t slash = folder.find_last_of('/');
    // For "/a/b" with "/a" missing, the call recurses on "/a", whose slash at 0 ends the
    // recursion.
    if (slash != std::string::npos && slash > 0) {
        struct stat parent {};
        if (lstat(folder.substr(0, slash).c_str(), &parent) != 0) {
            EnsurePrivateFolder(folder.substr(0, slash));
        }
    }
    // EEXIST passes on to the check, since the name may be a file or link.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        Refuse(folder, std::strerror(errno));
    }
    CheckOwnFolder(folder);
}

bool EmptyFolder(const std::string& folder) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISDIR(info.st_mode)) {
        return false;
    }
    // FTW_PHYS: links are entries, never followed; FTW_DEPTH: contents first.
    return nftw(folder.c_str(), &RemoveEntry, 16, FTW_PHYS | FTW_DEPTH | FTW_MOUNT) == 0;
}

} // namespace Engine
