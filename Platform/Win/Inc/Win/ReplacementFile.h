// A file written beside its target and put in place only when it is whole.
//
// The data goes to a hidden temporary in the target's folder (so that the
// rename never crosses file systems). Every write, the flush, the fsync and
// the close are checked; the first failure is kept, and Commit() then
// refuses: the temporary is removed and the target, if it existed, stays as
// it was. A stop by signal removes the temporary too.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "Win/TerminationCleanup.h"

namespace Win {

class CReplacementFile {
public:
    // Makes the temporary beside target; Ready() tells whether it was made.
    explicit CReplacementFile(const std::string& target);
    // Removes the temporary unless it was committed.
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    bool Ready() const { return stream != nullptr; }
    // A buffered stream onto the temporary whose writes are checked; owned by
    // this object (never closed by the caller). Null when not Ready().
    FILE* Stream() const { return stream; }
    // Writes all bytes; false (and the failure kept) when they cannot be written.
    bool Write(const void* data, size_t size);
    // Keeps a failure found by the caller (errno value); Commit() then refuses.
    void Fail(int error);

    // Flushes, syncs and closes the temporary and renames it over the target.
    // A new target gets the permissions of a new file of the user, an
    // existing one keeps its own. False, with ErrorText(), on any failure.
    bool Commit();
    // A check of what was written: called with the whole, closed temporary's
    // path, it answers the reason the file must not replace the target, or
    // an empty text when it may.
    using CContentCheck = std::function<std::string(const std::string& temporary)>;
    // Commit() once the check has passed the temporary; a refusal is a
    // failure whose ErrorText() gives the check's reason.
    bool Commit(const CContentCheck& check);
    // "<target> cannot be written: <reason>" after a failure, else empty.
    std::string ErrorText() const;
    // The reason alone of ErrorText(): the check's refusal or the system's
    // text of the failure; empty when there was none.
    std::string Reason() const;
    // The errno value of the first failure; 0 when there was none.
    int Error() const { return firstError; }

private:
    static ssize_t WriteToFile(void* cookie, const char* data, size_t size);
    bool Close();
    void Discard();

    std::string target;
    std::string temporary;
    int descriptor = -1;
    FILE* stream = nullptr;
    int firstError = 0;
    // The reason a content check refused the file (firstError is then EIO).
    std::string refusal;
    bool committed = false;
    CTerminationCleanup removeOnStop;
};

} // namespace Win
