// The process-wide text log (the main program's trace log, a module's
// component log) and the scope guard that writes the call tree into it.
// The log is UTF-16 LE text with a byte-order mark; lines end with "\r\n".
// While it is closed every write is dropped, so any code may write at any time.
#pragma once

#include <cstdarg>

#include "OxObj/File.h"
#include "OxObj/Time.h"
#include "OxObj/UnicodeString.h"
#include "Win/Types.h"

namespace OxObj {
class CException;
}

// An abstract text sink.
class CLog {
public:
    virtual void Write(const OxObj::CUnicodeString& text) = 0;

protected:
    ~CLog() = default;
};

// printf-style formatting of wide texts into a buffer of 256 units that is
// doubled until the text fits.
OxObj::CUnicodeString FormatV(const WCHAR* format, va_list args);

// A text log in a file, optionally cut back to its header when it grows
// beyond a size limit.
class CFileLog : public CLog {
public:
    // sizeLimit: -1 for none, otherwise positive (anything else is an internal error).
    explicit CFileLog(long long sizeLimit = -1);
    ~CFileLog() = default;
    CFileLog(const CFileLog&) = delete;
    CFileLog& operator=(const CFileLog&) = delete;

    // Opens the log: the path itself, or when another process holds it, the
    // first of name(1) ... name(999) beside it. A failure is reported as a
    // warning and leaves the log closed. Opening an open log is an internal error.
    void Open(const OxObj::CUnicodeString& path, bool truncate, bool writeHeader);
    bool IsOpen() const { return file.IsOpen(); }
    // The path the log was opened at (empty while closed).
    OxObj::CUnicodeString GetPath() const { return IsOpen() ? file.GetFileName() : OxObj::CUnicodeString(); }

    // Appends the text's code units; nothing for an empty text or a closed
    // log. Write failures throw CFileException.
    void Write(const OxObj::CUnicodeString& text) override;
    // Writes the text and hands it unchanged to the debugger output.
    void Print(const OxObj::CUnicodeString& text);
    void Printf(const WCHAR* format, ...);
    // A narrow text in the ANSI code page.
    void Print(const char* text);
    CFileLog& operator<<(const OxObj::CUnicodeString& text);
    CFileLog& operator<<(const WCHAR* text);
    CFileLog& operator<<(const char* text);

    // The time as "%d-%m-%Y, %H:%M:%S" in local time.
    CFileLog& WriteTime(const OxObj::CTime& time);
    // "\r\n\r\n\r\nStarted at : <time>. Application = <program>, module = <module>\r\n".
    void WriteHeader();
    // When open: writes "Closed at : <time>\r\n" and closes. When that
    // throws, the file is aborted and the exception passed on.
    void Close();
    // Closes; a file error on the way is deleted without a report.
    void CloseQuietly();

    void SetFlushOnLineFeed(bool on) { flushOnLineFeed = on; }
    long long GetSizeLimit() const { return sizeLimit; }

private:
    void ApplySizeLimit();

    OxObj::CFile file;
    long long sizeLimit;
    bool flushOnLineFeed = true;
};

// ---- the one log of this module ----

// The log instance (closed until opened).
CFileLog& GetTraceLog();
// The log file's path: the folder is the user's local application-data
// folder of the product (on systems outside the NT family the module's own
// folder); the name is the module's file name, with its extension when
// keepExtension is set, followed by ".log". module null: the executable.
OxObj::CUnicodeString GetTraceLogPath(HMODULE module = nullptr, bool keepExtension = true);
// Opens the log at the path, appending, with the header.
void OpenTraceLog(const OxObj::CUnicodeString& path);
bool IsTraceLogOpen();
// Closes the log with its "Closed at" line; file errors are deleted quietly.
void CloseTraceLog();
void SetTraceLogFlushOnLineFeed(bool on);

// The names the add-in's code uses for the same log.
inline CFileLog& GetComponentLog() { return GetTraceLog(); }
inline void OpenComponentLog(const OxObj::CUnicodeString& path) { OpenTraceLog(path); }

// ---- traced scopes ----

// The indent: one tab per open traced scope of the process.
const OxObj::CUnicodeString& GetTraceIndent();
// Empties the indent (tests, between cases).
void ResetTraceIndent();

// Writes "START" on entry and "OK" or "FAILED" on exit, indented by depth.
class CScopeTrace {
public:
    // Writes "<indent>START : <function> : <file> (<line>).\r\n" and deepens the indent.
    CScopeTrace(const WCHAR* functionName, const char* sourceFile, unsigned line);
    // Writes "<indent>OK : <function>.\r\n", or FAILED when success was not marked.
    ~CScopeTrace();
    CScopeTrace(const CScopeTrace&) = delete;
    CScopeTrace& operator=(const CScopeTrace&) = delete;

    // The traced function calls this on every normal return.
    void MarkSuccess() { success = true; }

private:
    OxObj::CUnicodeString functionName;
    bool success = false;
};

// A traced scope of the calling function under the given name.
#define TOOLSET_TRACE_SCOPE(name) CScopeTrace scopeTrace(name, __FILE__, __LINE__)
#define TOOLSET_TRACE_SUCCESS() scopeTrace.MarkSuccess()
