// Path and folder operations, the shell's special folders, the product's
// application-data folders and the temporary files of the process.
// Paths are CUnicodeString values; "\" and "/" both separate components.
// Existence tests never throw; failed system calls throw CFileException with
// the system code and the path.
#pragma once

#include "OxObj/Array.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

namespace OxObj {
namespace FileSystem {

enum TPathType {
    PT_Relative = 0,      // no drive, no leading separator
    PT_Rooted = 1,        // one leading separator
    PT_Network = 2,       // two equal leading separators
    PT_DriveRelative = 3, // "D:" or "D:name"
    PT_DriveAbsolute = 4  // "D:" followed by a separator
};

struct CFileInfo {
    CUnicodeString Name;  // the entry's name without folder
    DWORD Attributes = 0; // system file attributes
};

enum TApplicationDataPathType { ADPT_Roaming = 0, ADPT_Local = 1, ADPT_AllUsers = 2 };

// Special folders of the shell, in the alphabetical order of their names.
enum TSpecialFolder {
    SF_AdminTools = 0,
    SF_AltStartup,
    SF_ApplicationData,
    SF_RecycleBin,
    SF_CommonAdminTools,
    SF_CommonAltStartup,
    SF_CommonApplicationData,
    SF_CommonDesktopFolder,
    SF_CommonDocuments,
    SF_CommonFavorites,
    SF_CommonPrograms,
    SF_CommonStartMenu,
    SF_CommonStartup,
    SF_CommonTemplates,
    SF_ControlPanel,
    SF_Cookies,
    SF_Desktop,
    SF_DesktopFolder,
    SF_Drives,
    SF_Favorites,
    SF_Fonts,
    SF_History,
    SF_Internet,
    SF_InternetCache,
    SF_LocalApplicationData,
    SF_Unmapped, // has no shell folder
    SF_MyPictures,
    SF_NetworkNeighborhoodFolder,
    SF_Network,
    SF_Personal,
    SF_Printers,
    SF_PrinterNeighborhood,
    SF_Profile,
    SF_ProgramFiles,
    SF_CommonProgramFiles,
    SF_Programs,
    SF_Recent,
    SF_SendTo,
    SF_StartMenu,
    SF_Startup,
    SF_System,
    SF_Templates,
    SF_Windows,
    SF_Count
};

// The mode of AccessFile that asks only whether the name exists.
constexpr DWORD AccessExists = 0xFF00FF00u;

// ---- classification and pieces (no system calls) ----

TPathType GetPathType(const CUnicodeString& path);
// Splits into drive ("D:"), directory (with its trailing separator), name and
// extension (with its dot); components are cut at 256 characters (drive 3).
void Split(const CUnicodeString& path, CUnicodeString& drive, CUnicodeString& directory, CUnicodeString& name,
           CUnicodeString& extension);
CUnicodeString GetDrive(const CUnicodeString& path);
CUnicodeString GetDir(const CUnicodeString& path);
// Drive and directory: the folder part with its trailing separator.
CUnicodeString GetDrivePath(const CUnicodeString& path);
CUnicodeString GetName(const CUnicodeString& path);
CUnicodeString GetExt(const CUnicodeString& path);
CUnicodeString GetNameExt(const CUnicodeString& path);
// Joins the pieces, adding a separator after the directory and a dot before
// the extension when missing.
CUnicodeString Merge(const CUnicodeString& drive, const CUnicodeString& directory, const CUnicodeString& name,
                     const CUnicodeString& extension);
// Replaces the extension in place.
void ReplaceExt(CUnicodeString& path, const CUnicodeString& extension);
// Appends the separator last used in the path ("\" when none); empty gives "\".
void AddTrailingSeparator(CUnicodeString& path);
// Cuts the last component in place; false when there is no parent to give
// (empty path, no separator, or the parent would be a root).
bool RemoveLastComponent(CUnicodeString& path);
// The root: "\\server\share\" of a network path, else the drive with a separator.
CUnicodeString GetRoot(const CUnicodeString& path);

// ---- combining ----

// The folder (blanks trimmed) with the file's name and extension; any folder
// part of file is dropped.
CUnicodeString MergePath(const CUnicodeString& folder, const CUnicodeString& file);
CUnicodeString Merge(const CUnicodeString& folder, const CUnicodeString& name, const CUnicodeString& extension);
// Base and path with exactly one separator between them.
CUnicodeString JoinPath(const CUnicodeString& base, const CUnicodeString& path);
// A path taken relative to base according to its type.
CUnicodeString CombinePath(const CUnicodeString& base, const CUnicodeString& path);
// The path relative to the folder, so that CombinePath(folder, result) names
// the path again: the components after the ones both share, preceded by one
// ".." per further folder component ("." when the path is the folder). A
// relative path, or one under another root than the folder, is returned
// unchanged. Text only: "." and ".." in the inputs are not resolved.
CUnicodeString RelativePath(const CUnicodeString& folder, const CUnicodeString& path);
// Replaces the path by its full path name (blanks trimmed; empty stays empty);
// throws CFileException on a system failure.
void NormalizePath(CUnicodeString& path);
// Every existing component spelled as the folder listing spells it.
CUnicodeString CanonicalizePath(const CUnicodeString& path);
// The folder with trailing separator: the path itself when it names a folder,
// else its drive and directory.
CUnicodeString GetPath(const CUnicodeString& path);

// ---- file names ----

// Whether a text is a syntactically valid file name (with or without
// folders): not empty nor only blanks, at most 4095 characters, a last component that is
// neither empty nor "." or "..", every component at most 255 characters, no
// character below 32 and none of * ? " < > |, and a colon only as the second
// character (the drive).
bool CheckName(const CUnicodeString& name);
// Compares two file names as the file system does: their full paths (see
// NormalizePath, a final separator dropped) by code units, so 0 when both
// name the same file; file names are case-sensitive here.
int CmpNames(const CUnicodeString& first, const CUnicodeString& second);

// ---- module and executable ----

// Full path of a loaded module; throws CFileException (last error, empty name).
CUnicodeString GetModuleFileNameW(HMODULE module);
CUnicodeString GetEXEFileName();
// The executable's folder with its trailing separator.
CUnicodeString GetEXEDir();

// ---- existence and attributes ----

// Whether a file, folder or wildcard match of the name exists; never throws.
bool Exists(const CUnicodeString& path);
// AccessExists: Exists; otherwise whether the existing file opens with the
// access and share bits of the CFile mode (a mode without share bits is an
// internal error).
bool AccessFile(const CUnicodeString& path, DWORD mode);
// Whether the folder exists; never throws.
bool AccessDir(const CUnicodeString& path);
// Deletes a file; throws CFileException (last error, path).
void Remove(const CUnicodeString& path);
// Deletes a file when it can; failures are ignored.
void RemoveIgnoreErrors(const CUnicodeString& path);

// ---- folders ----

// Creates one folder level; 0 or the system error code.
DWORD CreateDirectory(const CUnicodeString& path);
// Creates a folder and its missing parents; an existing folder or any other
// failure throws CFileException (code, path).
void CreateDir(const CUnicodeString& path);
// The entries of folder that match mask, "." and ".." included, in the
// system's order; throws CFileException (code, folder) on a listing failure.
void GetFilesInDir(const CUnicodeString& folder, CArray<CFileInfo>& files,
                   const CUnicodeString& mask = CUnicodeString(u"*"));
// The names of the entries that are neither hidden, system nor folders.
void GetFileNamesInDir(const CUnicodeString& folder, CArray<CUnicodeString>& names,
                       const CUnicodeString& mask = CUnicodeString(u"*"));

// ---- shell and application-data folders ----

// The special folder with its trailing separator (created when create is
// true); empty when the shell has no such folder here. A value without a
// shell folder is an internal error.
CUnicodeString GetSpecialFolder(TSpecialFolder folder, bool create = false);
// Sets the three application-data folders to the relative path under local
// application data (type 1), application data (type 0) and common
// application data (type 2); throws CFileException when the shell has no
// such folders here.
void SetRelativeApplicationDataPath(const CUnicodeString& relativePath);
// Sets one application-data folder outright.
void SetApplicationDataPath(TApplicationDataPathType type, const CUnicodeString& folder);
// The application-data folder of the type, created when missing.
CUnicodeString GetApplicationDataPath(TApplicationDataPathType type);
// The file-system clean-up of the library's Clean.
void Terminate();

} // namespace FileSystem

// The temporary files of the process: made in the temporary folder, deleted
// at the library's Clean unless made permanent (or KeepTempFiles is set).
namespace TempFile {

// Sets the folder of temporary files (an empty text: the system's).
void SetTemporaryDir(const CUnicodeString& folder);
// The folder of temporary files, with its trailing separator.
CUnicodeString GetTemporaryDir();
// A new, empty file in the temporary folder whose name begins with prefix;
// registered for deletion. Throws CFileException when none can be made.
CUnicodeString New(const CUnicodeString& prefix);
// The same in a given folder.
CUnicodeString NewInDir(const CUnicodeString& folder, const CUnicodeString& prefix);
// Registers an existing path as a temporary file.
void Register(const CUnicodeString& path);
// Whether the path is a registered temporary file.
bool IsTempFile(const CUnicodeString& path);
// Deletes a registered temporary file and forgets it (internal error for a
// path that is not registered); throws CFileException when it cannot be deleted.
void Delete(const CUnicodeString& path);
// Takes a registered file out of the registry, moved to newPath (the same
// path keeps it in place); throws CFileException when the move fails.
void MakePermanent(const CUnicodeString& path, const CUnicodeString& newPath);
// The number of registered files.
int Count();
// Shuts the temporary files down (the library's Clean): empties the folder
// name and deletes the registered files, last first, unless KeepTempFiles is
// set; a file that cannot be deleted is left on disk.
void Terminate();

} // namespace TempFile
} // namespace OxObj
