// The file log, the module's one trace log and the traced scopes.
#include "SharedToolset/FileLog.h"

#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "OxObj/Module.h"
#include "OxObj/WideText.h"
#include "SharedToolset/SharedFileAccess.h"
#include "Win/Debug.h"
#include "Win/Files.h"
#include "Win/ModuleFiles.h"

using OxObj::CUnicodeString;

namespace {

// Other processes' logs are waited for one second, in waits of 100 ms growing to 4 s.
constexpr int logOpenTimeout = 1000;
constexpr int logFirstWait = 100;
constexpr int logLongestWait = 4000;
// Numbered siblings tried after the path itself.
constexpr int logNameAttempts = 1000;
// Must stay above 0: FormatV only doubles it, and 0 would never grow.
constexpr int initialFormatBuffer = 256;

const unsigned char byteOrderMark[2] = {0xFF, 0xFE};

CUnicodeString& TraceIndent() {
    static CUnicodeString indent;
    return indent;
}

// The file's name without its folder, as the START lines show it.
CUnicodeString SourceFileName(const char* sourceFile) {
    CUnicodeString path = CUnicodeString::FromUtf8(sourceFile != nullptr ? sourceFile : "");
    return OxObj::FileSystem::GetNameExt(path);
}

} // namespace

// A negative length means that the text did not fit. A text of 600 units fails at 256 and 512 and
// succeeds at 1024.
CUnicodeString FormatV(const WCHAR* format, va_list args) {
    for (int capacity = initialFormatBuffer;; capacity *= 2) {
        CUnicodeString text;
        WCHAR* buffer = text.GetBuffer(capacity);
        va_list copy;
        // Formatting uses up the argument list, so each round needs a fresh copy.
        va_copy(copy, args);
        int length = OxObj::WideFormatV(buffer, capacity, format, copy);
        va_end(copy);
        if (length >= 0) {
            text.ReleaseBuffer(length);
            return text;
        }
        text.ReleaseBuffer(0);
    }
}

CFileLog::CFileLog(long long sizeLimit) : sizeLimit(sizeLimit) { OX_ASSERT(sizeLimit == -1 || sizeLimit > 0); }

// For app.log the names tried are app.log, app(1).log, app(2).log and so on up to app(999).log.
// TryOpen returns a code only for sharing conflicts, which lead to the next name; other file
// errors are thrown and end the search in the handler below.
void CFileLog::Open(const CUnicodeString& path, bool truncate, bool writeHeader) {
    OX_ASSERT(!IsOpen());
    try {
        CUnicodeString folder = OxObj::FileSystem::GetDrivePath(path);
        CUnicodeString name = OxObj::FileSystem::GetName(path);
        CUnicodeString extension = OxObj::FileSystem::GetExt(path);
        // Other writers are denied, so a second process logging to the same path gets a conflict
        // and moves on to a numbered name.
        DWORD mode = OxObj::FileMode::ReadWrite | OxObj::FileMode::ShareDenyWrite | OxObj::FileMode::Create;
        if (!truncate) {
            mode |= OxObj::FileMode::NoTruncate;
        }
        CSharedFileAccess access(logOpenTimeout, logFirstWait, logLongestWait);
        bool opened = false;
        for (int attempt = 0; attempt < logNameAttempts && !opened; attempt++) {
            CUnicodeString candidate = folder + name;
            if (attempt > 0) {
                candidate += CUnicodeString::Format(u"(%d)", attempt);
            }
            candidate += extension;
            // A name another process holds past the time-out: try the next one.
            opened = access.TryOpen(file, candidate, mode, FILE_ATTRIBUTE_HIDDEN) == 0;
        }
        if (!opened) {
            return;
        }
        // An existing file is opened at its start, so without this step new lines would overwrite
        // the old ones.
        file.Seek(0, FILE_END);
        if (writeHeader) {
            // The mark belongs only at the very start of the file, so a log that is being
            // continued does not get a second one.
            if (file.GetLength() == 0) {
                file.Write(byteOrderMark, sizeof(byteOrderMark));
            }
            WriteHeader();
        }
    } catch (OxObj::CException* exception) {
        if (file.IsOpen()) {
            file.Abort();
        }
        OxObj::Warning(exception);
        exception->Delete();
    }
}

void CFileLog::Write(const CUnicodeString& text) {
    if (text.IsEmpty() || !file.IsOpen()) {
        return;
    }
    file.Write(text.Ptr(), text.Length() * static_cast<int>(sizeof(WCHAR)));
    // Flushing and the size check wait for a text with a line feed, so a line written in pieces is
    // not cut in between. With flushOnLineFeed off, the size limit is not applied either.
    if (flushOnLineFeed && text.Find(u'\n') >= 0) {
        file.Flush();
        ApplySizeLimit();
    }
}

// Cuts only when the file is longer than the limit, not when it equals it. The flag is shared by
// all logs of the module. Without it, a limit smaller than the header would make Write and this
// method call each other endlessly.
void CFileLog::ApplySizeLimit() {
    static bool cutting = false;
    if (sizeLimit <= 0 || cutting || file.GetLength() <= sizeLimit) {
        return;
    }
    // The header lines written here go through Write again; they must not cut once more.
    cutting = true;
    try {
        file.SetLength(0);
        // Shortening the file does not move the file position; writing at the old one would leave
        // a gap before the new text.
        file.Seek(0, FILE_BEGIN);
        file.Write(byteOrderMark, sizeof(byteOrderMark));
        WriteHeader();
        Print(CUnicodeString(u"Trancated at "));
        WriteTime(OxObj::CTime());
        Print(CUnicodeString(u"\r\n"));
    } catch (...) {
        // Left set, the flag would stop every later cut in this module.
        cutting = false;
        throw;
    }
    cutting = false;
}

// The debugger output does not depend on the log being open. When Write throws, the text does not
// reach the debugger.
void CFileLog::Print(const CUnicodeString& text) {
    Write(text);
    if (!text.IsEmpty()) {
        OutputDebugStringW(text.Ptr());
    }
}

void CFileLog::Printf(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    CUnicodeString text = FormatV(format, args);
    va_end(args);
    Print(text);
}

void CFileLog::Print(const char* text) { Print(CUnicodeString(text != nullptr ? text : "", 0)); }

CFileLog& CFileLog::operator<<(const CUnicodeString& text) {
    Print(text);
    return *this;
}

CFileLog& CFileLog::operator<<(const WCHAR* text) {
    Print(CUnicodeString(text != nullptr ? text : u""));
    return *this;
}

CFileLog& CFileLog::operator<<(const char* text) {
    Print(text);
    return *this;
}

CFileLog& CFileLog::WriteTime(const OxObj::CTime& time) {
    Print(time.UnicodeFormat(u"%d-%m-%Y, %H:%M:%S"));
    return *this;
}

void CFileLog::WriteHeader() {
    Print(CUnicodeString(u"\r\n\r\n\r\nStarted at : "));
    WriteTime(OxObj::CTime());
    Print(CUnicodeString(u". Application = "));
    Print(OxObj::FileSystem::GetEXEFileName());
    Print(CUnicodeString(u", module = "));
    // The address of a function in this code identifies the module it is linked into, so a
    // library's log names the library and not just the program that loaded it.
    Print(OxObj::FileSystem::GetModuleFileNameW(Win::GetModuleOfAddress(reinterpret_cast<const void*>(&GetTraceLog))));
    Print(CUnicodeString(u"\r\n"));
}

void CFileLog::Close() {
    if (!file.IsOpen()) {
        return;
    }
    try {
        Print(CUnicodeString(u"Closed at : "));
        WriteTime(OxObj::CTime());
        Print(CUnicodeString(u"\r\n"));
        file.Close();
    } catch (...) {
        // Gives the file up even when the closing line could not be written, so the log counts as
        // closed while the first error travels on.
        file.Abort();
        throw;
    }
}

// Only file exceptions are swallowed; any other kind still reaches the caller.
void CFileLog::CloseQuietly() {
    try {
        Close();
    } catch (OxObj::CFileException* exception) {
        // Closing a log at the end of a run has nobody to tell.
        exception->Delete();
    }
}

CFileLog& GetTraceLog() {
    // Created on the first call, so code running during static initialisation can already log. The
    // -1 makes ApplySizeLimit return at once.
    static CFileLog traceLog(-1);
    return traceLog;
}

// For a module file Viewer.dll the name is Viewer.dll.log, or Viewer.log when keepExtension is
// false.
CUnicodeString GetTraceLogPath(HMODULE module, bool keepExtension) {
    CUnicodeString moduleFile =
            module == nullptr ? OxObj::FileSystem::GetEXEFileName() : OxObj::FileSystem::GetModuleFileNameW(module);
    CUnicodeString folder = OxObj::IsWindowsNT()
                                    ? OxObj::FileSystem::GetApplicationDataPath(OxObj::FileSystem::ADPT_Local)
                                    : OxObj::FileSystem::GetDrivePath(moduleFile);
    CUnicodeString name =
            keepExtension ? OxObj::FileSystem::GetNameExt(moduleFile) : OxObj::FileSystem::GetName(moduleFile);
    return OxObj::FileSystem::MergePath(folder, name + u".log");
}

void OpenTraceLog(const CUnicodeString& path) { GetTraceLog().Open(path, false, true); }

bool IsTraceLogOpen() { return GetTraceLog().IsOpen(); }

void CloseTraceLog() { GetTraceLog().CloseQuietly(); }

void SetTraceLogFlushOnLineFeed(bool on) { GetTraceLog().SetFlushOnLineFeed(on); }

const CUnicodeString& GetTraceIndent() { return TraceIndent(); }

void ResetTraceIndent() { TraceIndent().Empty(); }

CScopeTrace::CScopeTrace(const WCHAR* name, const char* sourceFile, unsigned line)
    : functionName(name != nullptr ? name : u"") {
    CUnicodeString& indent = TraceIndent();
    CUnicodeString file = SourceFileName(sourceFile);
    GetTraceLog().Printf(u"%sSTART : %s : %s (%u).\r\n", indent.Ptr(), functionName.Ptr(), file.Ptr(), line);
    // The tab is added after the START line, so START and its closing line stand at the same
    // depth. If the write throws, no destructor runs for this object, and the indent is still
    // unchanged.
    indent += u'\t';
}

// success starts as false, so a scope left by an exception, or by a return without MarkSuccess, is
// logged as FAILED.
CScopeTrace::~CScopeTrace() {
    CUnicodeString& indent = TraceIndent();
    // ResetTraceIndent may have emptied the indent while this scope was open; then there is no tab
    // to remove.
    if (!indent.IsEmpty()) {
        indent.StrDel(indent.Length() - 1, 1);
    }
    try {
        GetTraceLog().Printf(u"%s%s : %s.\r\n", indent.Ptr(), success ? u"OK" : u"FAILED", functionName.Ptr());
    } catch (OxObj::CException* exception) {
        // A destructor cannot pass the write failure on; it is shown instead.
        OxObj::Warning(exception);
        exception->Delete();
    }
}
