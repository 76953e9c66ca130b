// Opening files other processes may hold, with randomised growing waits.
#include "SharedToolset/SharedFileAccess.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "OxObj/Exception.h"
#include "SharedToolset/FileLog.h"
#include "Win/Errors.h"

using OxObj::CUnicodeString;

namespace {

constexpr DWORD errorLockViolation = 33;
constexpr DWORD errorDriveLocked = 108;
constexpr DWORD errorLockFailed = 167;
constexpr DWORD errorFileExists = 80;
// The range of the run-time's classic pseudo-random numbers.
constexpr int randomRange = 32767;

// The mask keeps 15 bits, so results stay within 0 to 32767 even where the library's own range is
// larger. NextWait divides by that same maximum.
int ClassicRandom() { return std::rand() & randomRange; }

} // namespace

// All three values are in milliseconds. longestWait must not be below firstWait, or the capped
// step could fall under the first wait and make the span in NextWait negative.
void CWaitTimeSource::Init(int totalWait, int firstWait, int longestWait) {
    OX_ASSERT(totalWait >= 0);
    OX_ASSERT(firstWait >= 0);
    OX_ASSERT(longestWait >= firstWait);
    total = totalWait;
    first = firstWait;
    longest = longestWait;
    Reset();
}

void CWaitTimeSource::Reset() {
    currentStep = first;
    waited = 0;
}

// Picks a random wait between first and currentStep, then doubles the step up to longest. With
// first 100 and longest 1000 the upper bounds run 100, 200, 400, 800, 1000, so the first wait is
// exactly 100.
int CWaitTimeSource::NextWait() {
    long long span = static_cast<long long>(currentStep) - first;
    // The product is formed in 64 bits because 32767 times a span of more than about 65 seconds no
    // longer fits an int.
    int wait = first + static_cast<int>((ClassicRandom() * span) / randomRange);
    currentStep = static_cast<int>(std::min<long long>(2LL * currentStep, longest));
    // Adds up the waits handed out, not the time that really passed.
    waited += wait;
    return wait;
}

void CWaitTimeSource::Wait() { std::this_thread::sleep_for(std::chrono::milliseconds(NextWait())); }

bool IsSharingConflictCode(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == errorLockViolation || code == errorDriveLocked ||
           code == errorLockFailed || code == errorFileExists;
}

bool IsSharingConflict(const OxObj::CFileException& exception) { return IsSharingConflictCode(exception.ErrorCode()); }

void LogSharedFileFailure(DWORD code, const CUnicodeString& path, bool timedOut) {
    CFileLog& log = GetTraceLog();
    if (code == errorFileExists) {
        log << u"CSharedFileAccess:: Rare exception, ERROR_FILE_EXISTS " << u"\r\n";
    }
    if (timedOut) {
        log << u"CSharedFileAccess::Timeout is elapsed." << u"\r\n";
    }
    log << u"CSharedFileAccess:: " << path << u"\r\n" << u"\tError code: ";
    log.Printf(u"%u", code);
    log << u"\r\n";
}

CSharedFileAccess::CSharedFileAccess(int total, int first, int longest)
    : total(total), first(first), longest(longest) {}

// Throwing form of TryOpen: conflicts that outlast the waits become a file exception here, while
// other errors already leave TryOpen as exceptions.
void CSharedFileAccess::Open(OxObj::CFile& file, const CUnicodeString& path, DWORD mode, DWORD attributes) {
    DWORD code = TryOpen(file, path, mode, attributes);
    if (code == 0) {
        return;
    }
    LogSharedFileFailure(code, path, total > 0);
    OxObj::ThrowFileException(code, path);
}

// Returns 0 once the file is open, or the conflict code when waiting is over. A total of 0 means a
// single attempt.
DWORD CSharedFileAccess::TryOpen(OxObj::CFile& file, const CUnicodeString& path, DWORD mode, DWORD attributes) {
    OX_ASSERT(!file.IsOpen());
    CWaitTimeSource waits;
    waits.Init(total, first, longest);
    attempts = 0;
    for (;;) {
        attempts++;
        DWORD code = 0;
        try {
            file.Open(path, mode, attributes);
            return 0;
        } catch (OxObj::CFileException* exception) {
            if (!IsSharingConflict(*exception)) {
                GetTraceLog() << u"CSharedFileAccess::Critical exception" << u"\r\n";
                LogSharedFileFailure(exception->ErrorCode(), path, false);
                // Rethrows the same exception object, so it must not be deleted here; whoever
                // catches it takes it over.
                throw;
            }
            // The code is read before Delete, after which the exception may no longer be touched.
            code = exception->ErrorCode();
            exception->Delete();
        }
        if (total > 0 && !waits.IsExpired()) {
            waits.Wait();
            continue;
        }
        return code;
    }
}
