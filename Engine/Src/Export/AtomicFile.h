// A result file written in place of another without losing it: the content
// goes to a temporary file in the target's folder, which replaces the target
// by rename only once it is complete. A failure, a stop or the end of the
// process before Commit leaves the previous target untouched and no file
// under its name; a stop by signal removes the temporary file too.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "Win/TerminationCleanup.h"

namespace Win {
class CReplacementFile;
}

namespace Engine::Export {

class CAtomicFile {
public:
    // Reserves the temporary file ".<name>.<random>.part" beside target (the
    // name cut as far as needed for the longest name a folder takes);
    // a folder that cannot be written is the check error
    // ERR_ENGINE_EXPORT_WRITE_FAILED.
    explicit CAtomicFile(const std::string& target);
    // Removes the temporary file unless it was committed.
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // The temporary file the writer fills (it exists, empty, until written).
    const std::string& TemporaryPath() const { return temporary; }
    const std::string& TargetPath() const { return target; }
    // Writes bytes as the whole content of the temporary file;
    // ERR_ENGINE_EXPORT_WRITE_FAILED when that fails.
    void Write(const std::string& bytes);
    // Lets fill write the whole content of the temporary file onto a stream
    // whose every write is checked; a failed write, flush, sync or close is
    // ERR_ENGINE_EXPORT_WRITE_FAILED naming the target, and the temporary
    // file is left empty. An exception of fill after a failed write is that
    // error too; any other leaves fill as it is.
    void WriteThrough(const std::function<void(FILE*)>& fill);
    // As WriteThrough, for a writer that fills and commits the replacement
    // of the temporary file itself (a writer that checks what it wrote
    // before it is kept); write answers the replacement's Commit. A false
    // answer is ERR_ENGINE_EXPORT_WRITE_FAILED naming the target with the
    // replacement's reason, and the temporary file is left empty.
    void WriteReplacement(const std::function<bool(Win::CReplacementFile&)>& write);
    // Flushes the temporary file to disk and renames it over the target;
    // ERR_ENGINE_EXPORT_WRITE_FAILED when that fails (the target is unchanged).
    void Commit();

private:
    std::string target;
    std::string temporary;
    bool committed = false;
    Win::CTerminationCleanup removeOnStop;
};

} // namespace Engine::Export
