// The program's virtual PDF printer and its control.
//
// The control hands out printer objects by name ("PDF Calvex 3.0"). A
// printer's options are set by name and take effect with ApplyOptions; a job
// reaches it by the shell's "printto" verb (PrintTo with the printer's name),
// by a browser that prints to the default printer (PrintOnDefaultPrinter) or
// by an office add-in's Print (PrintDocument). The job runs beside the
// caller: PDF sources are copied page by page, text and PNG sources drawn
// with cairo, HTML pages printed by headless Chromium (LibreOffice's web
// import where Chromium is missing) and office documents converted by
// LibreOffice headless with macros off; every tool is started with an
// argument vector, in its own process group, under a time limit. A missing
// tool fails the job with a text that names it.
//
// The job's events, in this order: Start, Spooled (whose answer E_ABORT
// abandons the job), then Saved and Completed with code 0, or Failed and
// Completed with the failure's code. They wait in the printer until its
// owner calls DeliverEvents on its own thread, which hands them to the
// advised sinks there.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Com/Dispatch.h"
#include "Com/Variant.h"
#include "Win/Errors.h"
#include "Win/Types.h"

namespace Printer {

// The printer name that no printer of this machine carries.
constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;

extern const char16_t* const ControlProgId;  // "PXCComLibZentu.CPXCControlEx.1"
extern const char16_t* const PdfPrinterName; // "PDF Calvex 3.0"

// Dispatch identifiers of the printer's events.
constexpr DISPID EventStart = 1;
constexpr DISPID EventCompleted = 4;
constexpr DISPID EventSaved = 5;
constexpr DISPID EventFailed = 7;
constexpr DISPID EventSpooled = 8;

// Codes of a failed job (Failed's second-to-last and Completed's last argument).
enum TJobFailure : ULONG {
    JF_None = 0,
    JF_ToolMissing = 1,
    JF_ConversionFailed = 2,
    JF_WriteFailed = 3,
    JF_UnsupportedSource = 4,
    JF_Abandoned = 5,
    JF_BadOptions = 6,
    JF_TimeLimit = 7,
};

// Arguments of the events: Start (job id); Spooled (job id); Saved (file,
// job id); Completed (job id, code); Failed (text, code, job id).
class IPrinterEvents {
public:
    virtual HRESULT Invoke(DISPID event, const std::vector<Com::CVariant>& arguments) = 0;

protected:
    ~IPrinterEvents() = default;
};

class IVirtualPrinter {
public:
    virtual ~IVirtualPrinter() = default;
    virtual std::u16string GetName() const = 0;
    // E_INVALIDARG for an unknown option or a value of the wrong type.
    virtual HRESULT SetOption(const std::u16string& name, const VARIANT& value) = 0;
    virtual HRESULT ResetOptions() = 0;
    // The options set so far become those of the next job.
    virtual HRESULT ApplyOptions(LONG flags) = 0;
    virtual HRESULT SetAsDefaultPrinter() = 0;
    // Gives back the default printer that SetAsDefaultPrinter replaced; S_FALSE
    // when this printer was not the default.
    virtual HRESULT RestoreDefaultPrinter() = 0;
    virtual HRESULT Advise(IPrinterEvents* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;
    // Hands the events that arrived since the last call to the sinks, on the
    // calling thread; true when there were any.
    virtual bool DeliverEvents() = 0;
    // Whether a job is running.
    virtual bool IsBusy() const = 0;
};

class IPrinterControl {
public:
    virtual ~IPrinterControl() = default;
    // The printer of that name on this machine (the server name empty);
    // HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME) for another.
    virtual HRESULT Printer(const std::u16string& server, const std::u16string& name, const std::u16string&,
                            const std::u16string&, std::shared_ptr<IVirtualPrinter>& printer) = 0;
};

// The control registered under the identifier; REGDB_E_CLASSNOTREG for another.
HRESULT CreatePrinterControl(const char16_t* progId, std::shared_ptr<IPrinterControl>& control);

// Starts a job of the file on the printer of that name (the newest printer
// object of the name that applied its options).
HRESULT PrintTo(const std::u16string& file, const std::u16string& printerName);
// Starts a job on the default printer, as a browser prints.
HRESULT PrintOnDefaultPrinter(const std::u16string& file);
// Starts a job of the document file on the printer object.
HRESULT PrintDocument(IVirtualPrinter* printer, const std::u16string& file);
// The name of the default printer (empty when none was set).
std::u16string GetDefaultPrinterName();

// Converts a document with the office suite the printer uses (LibreOffice
// headless with macros off, in its own process group, under the tool time
// limit) into the format given as the suite names it ("docx", "xlsx",
// "txt:Text", ...), written to target. S_OK, or E_FAIL with the reason in
// errorText.
HRESULT ConvertDocument(const std::u16string& source, const std::string& format, const std::u16string& target,
                        std::u16string& errorText);

// The longest a tool may take for one job (seconds); for tests.
void SetToolTimeLimit(int seconds);
// The folders searched for the tools in place of PATH (empty: PATH again); for tests.
void SetToolSearchPath(const std::string& folders);

} // namespace Printer
