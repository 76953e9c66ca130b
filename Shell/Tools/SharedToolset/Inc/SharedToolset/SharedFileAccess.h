// Opening a file that other processes may hold at the same moment: sharing
// and lock conflicts are retried after randomised, growing waits until a
// total wait is used up; every other file error is raised at once. Failures
// are written to the trace log.
#pragma once

#include "OxObj/File.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

namespace OxObj {
class CFileException;
}

// The waits of one opening: the first is exactly the first bound, later ones
// lie between the first bound and a bound that doubles up to the longest wait.
class CWaitTimeSource {
public:
    CWaitTimeSource() = default;
    // Negative total or first wait, or longest below first, is an internal error.
    void Init(int total, int first, int longest);
    void Reset();
    // The next wait in milliseconds (added to the time waited).
    int NextWait();
    // Whether more than the total has been waited.
    bool IsExpired() const { return total < waited; }
    // Sleeps for NextWait().
    void Wait();

    int GetWaited() const { return waited; }
    int GetCurrentStep() const { return currentStep; }

private:
    int currentStep = 0;
    int waited = 0;
    int total = 0;
    int first = 0;
    int longest = 0;
};

// Whether a file error is one another process's hold explains: a sharing
// violation (32), a lock violation (33, 108, 167) or ERROR_FILE_EXISTS (80).
bool IsSharingConflict(const OxObj::CFileException& exception);
bool IsSharingConflictCode(DWORD code);

// Writes the failure lines of an opening to the trace log.
void LogSharedFileFailure(DWORD code, const OxObj::CUnicodeString& path, bool timedOut);

class CSharedFileAccess {
public:
    // total: milliseconds of waiting allowed (0: one try); first and longest
    // bound the single waits.
    CSharedFileAccess(int total, int first, int longest);

    // Opens the file (OxObj::CFile::Open with the mode and attributes) or
    // throws CFileException for the last code and the path, after writing
    // the failure lines.
    void Open(OxObj::CFile& file, const OxObj::CUnicodeString& path, DWORD mode, DWORD attributes);
    void OpenOrThrow(OxObj::CFile& file, const OxObj::CUnicodeString& path, DWORD mode, DWORD attributes) {
        Open(file, path, mode, attributes);
    }
    // 0 when opened, else the code of the last conflict. Other file errors
    // are logged as critical and thrown. An open file is an internal error.
    DWORD TryOpen(OxObj::CFile& file, const OxObj::CUnicodeString& path, DWORD mode, DWORD attributes);

    // The number of tries of the last opening.
    int GetAttempts() const { return attempts; }

private:
    int total;
    int attempts = 0;
    int first;
    int longest;
};
