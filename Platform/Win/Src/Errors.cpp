// Last error per thread, errno mapping and system texts of Win32 codes.
#include "Win/Errors.h"

#include <cerrno>

namespace {

// Keeps the last error code of each thread, turns errno values into Win32 codes and supplies
// English texts for codes. A failing function either stores a code with SetLastError or calls
// SetLastErrorFromErrno, which looks errno up in errnoMappings and stores the result; GetLastError
// then reads it on the same thread. FormatSystemMessage searches the separate systemTexts table
// and neither reads nor changes the stored code. Both tables are constant, so lookups need no
// lock.
thread_local DWORD threadLastError = ERROR_SUCCESS;

// One row of the errno table: error is the Linux value searched for, code the Win32 value returned
// for it.
struct ErrnoMapping {
    int error;
    DWORD code;
};

// Searched from the top, with each errno listed once, so the order of the rows does not affect the
// result; a second row for the same errno would never be reached. Several errno values share a
// code: EPERM, EACCES and EISDIR all become ERROR_ACCESS_DENIED, so a code cannot be turned back
// into its errno. On Linux EWOULDBLOCK equals EAGAIN and ENOTSUP equals EOPNOTSUPP, so these names
// need no rows of their own.
const ErrnoMapping errnoMappings[] = {
        {0, ERROR_SUCCESS},
        {EPERM, ERROR_ACCESS_DENIED},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ESRCH, ERROR_INVALID_HANDLE},
        {EINTR, ERROR_OPERATION_ABORTED},
        {EIO, ERROR_IO_DEVICE},
        {ENXIO, ERROR_FILE_NOT_FOUND},
        {E2BIG, ERROR_INSUFFICIENT_BUFFER},
        {ENOEXEC, ERROR_BAD_EXE_FORMAT},
        {EBADF, ERROR_INVALID_HANDLE},
        {EAGAIN, ERROR_LOCK_VIOLATION},
        {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
        {EACCES, ERROR_ACCESS_DENIED},
        {EFAULT, ERROR_INVALID_PARAMETER},
        {EBUSY, ERROR_BUSY},
        {EEXIST, ERROR_ALREADY_EXISTS},
        {EXDEV, ERROR_NOT_SAME_DEVICE},
        {ENODEV, ERROR_INVALID_DRIVE},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EISDIR, ERROR_ACCESS_DENIED},
        {EINVAL, ERROR_INVALID_PARAMETER},
        {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ETXTBSY, ERROR_SHARING_VIOLATION},
        {EFBIG, ERROR_FILE_TOO_LARGE},
        {ENOSPC, ERROR_DISK_FULL},
        {ESPIPE, ERROR_SEEK},
        {EROFS, ERROR_WRITE_PROTECT},
        {EPIPE, ERROR_BROKEN_PIPE},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {ENOLCK, ERROR_LOCK_VIOLATION},
        {ENOSYS, ERROR_NOT_SUPPORTED},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
        {ETIMEDOUT, ERROR_TIMEOUT},
        {ECANCELED, ERROR_CANCELLED},
        {EDQUOT, ERROR_DISK_FULL},
        {EOPNOTSUPP, ERROR_NOT_SUPPORTED},
};

// One row of the text table; text points to a string literal, so it stays valid for the whole run
// and nobody frees it.
struct SystemText {
    DWORD code;
    const char16_t* text;
};

// Each code that Win32ErrorFromErrno can return, ERROR_GEN_FAILURE included, has a text here; a
// new target code in errnoMappings needs a row here to keep that so. The texts carry no trailing
// line break. The E_ constants are cast because HRESULT is signed, and a negative constant in a
// braced DWORD initializer would be a narrowing error.
const SystemText systemTexts[] = {
        {ERROR_SUCCESS, u"The operation completed successfully."},
        {ERROR_INVALID_FUNCTION, u"Incorrect function."},
        {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
        {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
        {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file: too many files are open."},
        {ERROR_ACCESS_DENIED, u"Access is denied."},
        {ERROR_INVALID_HANDLE, u"The handle is invalid."},
        {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
        {ERROR_INVALID_DATA, u"The data is invalid."},
        {ERROR_OUTOFMEMORY, u"Not enough storage is available to complete this operation."},
        {ERROR_INVALID_DRIVE, u"The system cannot find the drive specified."},
        {ERROR_CURRENT_DIRECTORY, u"The directory cannot be removed."},
        {ERROR_NOT_SAME_DEVICE, u"The system cannot move the file to a different disk drive."},
        {ERROR_NO_MORE_FILES, u"There are no more files."},
        {ERROR_WRITE_PROTECT, u"The media is write protected."},
        {ERROR_NOT_READY, u"The device is not ready."},
        {ERROR_SEEK, u"The drive cannot locate a specific area or track on the disk."},
        {ERROR_WRITE_FAULT, u"The system cannot write to the specified device."},
        {ERROR_READ_FAULT, u"The system cannot read from the specified device."},
        {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning."},
        {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process."},
        {ERROR_LOCK_VIOLATION,
         u"The process cannot access the file because another process has locked a portion of the file."},
        {ERROR_HANDLE_EOF, u"Reached the end of the file."},
        {ERROR_HANDLE_DISK_FULL, u"The disk is full."},
        {ERROR_NOT_SUPPORTED, u"The request is not supported."},
        {ERROR_FILE_EXISTS, u"The file exists."},
        {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
        {ERROR_BROKEN_PIPE, u"The pipe has been ended."},
        {ERROR_DISK_FULL, u"There is not enough space on the disk."},
        {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
        {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
        {ERROR_NEGATIVE_SEEK, u"An attempt was made to move the file pointer before the beginning of the file."},
        {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
        {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found."},
        {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
        {ERROR_BUSY, u"The requested resource is in use."},
        {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
        {ERROR_BAD_EXE_FORMAT, u"The module is not a valid program or library for this system."},
        {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long."},
        {ERROR_FILE_TOO_LARGE, u"The file size exceeds the limit allowed and cannot be saved."},
        {ERROR_MORE_DATA, u"More data is available."},
        {ERROR_NO_MORE_ITEMS, u"No more data is available."},
        {ERROR_DIRECTORY, u"The directory name is invalid."},
        {ERROR_OPERATION_ABORTED, u"The I/O operation has been aborted."},
        {ERROR_BADDB, u"The configuration registry database is corrupt."},
        {ERROR_KEY_DELETED, u"Illegal operation attempted on a registry key that has been marked for deletion."},
        {ERROR_IO_DEVICE, u"The request could not be performed because of an I/O device error."},
        {ERROR_NO_ASSOCIATION, u"No application is associated with the specified file for this operation."},
        {ERROR_CANCELLED, u"The operation was canceled by the user."},
        {ERROR_TIMEOUT, u"This operation returned because the timeout period expired."},
        {ERROR_RESOURCE_DATA_NOT_FOUND, u"The specified image file did not contain a resource section."},
        {ERROR_RESOURCE_TYPE_NOT_FOUND, u"The specified resource type cannot be found in the image file."},
        {ERROR_CANT_RESOLVE_FILENAME, u"The name of the file cannot be resolved by the system."},
        // The COM codes whose facility is no Win32 one, by their HRESULT.
        {static_cast<DWORD>(E_NOTIMPL), u"Not implemented"},
        {static_cast<DWORD>(E_NOINTERFACE), u"No such interface supported"},
        {static_cast<DWORD>(E_POINTER), u"Invalid pointer"},
        {static_cast<DWORD>(E_ABORT), u"Operation aborted"},
        {static_cast<DWORD>(E_FAIL), u"Unspecified error"},
        {static_cast<DWORD>(E_UNEXPECTED), u"Catastrophic failure"},
        {0x80010108u, u"The object invoked has disconnected from its clients."}, // RPC_E_DISCONNECTED
        {0x8001010Eu, u"The application called an interface that was marshalled for a different thread."},
        {0x80020003u, u"Member not found."},                 // DISP_E_MEMBERNOTFOUND
        {0x80020005u, u"Type mismatch."},                    // DISP_E_TYPEMISMATCH
        {0x80020006u, u"Unknown name."},                     // DISP_E_UNKNOWNNAME
        {0x80020009u, u"Exception occurred."},               // DISP_E_EXCEPTION
        {0x8002000Eu, u"Invalid number of parameters."},     // DISP_E_BADPARAMCOUNT
        {0x80040154u, u"Class not registered"},              // REGDB_E_CLASSNOTREG
        {0x800401F0u, u"CoInitialize has not been called."}, // CO_E_NOTINITIALIZED
        {0x800401F3u, u"Invalid class string"},              // CO_E_CLASSSTRING
        {0x80080005u, u"Server execution failed"},           // CO_E_SERVER_EXEC_FAILURE
};

} // namespace

DWORD GetLastError() { return threadLastError; }

// Changes the calling thread's code only. Nothing resets the code by itself, so a function that
// wants to report success through it has to store ERROR_SUCCESS.
void SetLastError(DWORD code) { threadLastError = code; }

namespace Win {

// Has no side effects: the thread's last error stays as it was. ENOTEMPTY gives
// ERROR_DIR_NOT_EMPTY, while 0 gives ERROR_SUCCESS, so pass the errno of a call that really
// failed.
DWORD Win32ErrorFromErrno(int error) {
    for (const ErrnoMapping& mapping : errnoMappings) {
        if (mapping.error == error) {
            return mapping.code;
        }
    }
    // An errno without a row, such as EDEADLK, still yields a failure code and never
    // ERROR_SUCCESS.
    return ERROR_GEN_FAILURE;
}

// Must run right after the failed call, because a library call in between may overwrite errno. For
// ENOENT it stores ERROR_FILE_NOT_FOUND and also returns it.
DWORD SetLastErrorFromErrno() {
    DWORD code = Win32ErrorFromErrno(errno);
    SetLastError(code);
    return code;
}

// Compares the whole 32-bit code, so an HRESULT that wraps a Win32 code, such as 0x80070005, does
// not find the row of ERROR_ACCESS_DENIED.
bool FormatSystemMessage(DWORD code, std::u16string& text) {
    for (const SystemText& entry : systemTexts) {
        if (entry.code == code) {
            // Replaces what the string held before; nothing is appended.
            text = entry.text;
            return true;
        }
    }
    // The string is left untouched here, so the caller must check the result before using it.
    return false;
}

} // namespace Win
