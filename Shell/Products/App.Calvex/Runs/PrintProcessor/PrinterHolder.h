// One print job on the program's virtual PDF printer: the printer set up from
// a print request, its events, and the wait for its outcome in a nested
// message loop.
#pragma once

#include <chrono>
#include <memory>

#include "OxObj/UnicodeString.h"
#include "Runs/PrintProcessor/PrintRequest.h"
#include "Printer/VirtualPrinter.h"
#include "Tesk/MessageLoop.h"

// The process-wide print stop flag: set by a Cancel, cleared whenever a
// printer holder is built.
void SetPrintStop(bool stop);
bool IsPrintStopSet();

// The document information of an office document.
struct CDocumentInfo {
    OxObj::CUnicodeString Title;
    OxObj::CUnicodeString Subject;
    OxObj::CUnicodeString Author;
    OxObj::CUnicodeString Keywords;
};

// Job states: 0 printing, 1 saved, 2 failed.
enum TPrinterState { PST_Printing = 0, PST_Saved = 1, PST_Failed = 2 };

class CPrinterHolder;

// The nested loop of the wait: it runs while the job has not ended, no stop
// was asked for a spooled job (a job not spooled yet waits for its Spooled
// event, which then abandons it), and the time limit has not passed. Its
// idle turns hand the printer's events to the holder.
class CWaitPrinterMessageLoop : public Tesk::CMessageLoop {
public:
    CWaitPrinterMessageLoop(CPrinterHolder& holder, int limitSeconds);
    bool Continue() override;
    bool OnIdle(LONG idleCount) override;
    bool Expired() const { return expired; }

private:
    CPrinterHolder& holder;
    std::chrono::steady_clock::time_point deadline;
    bool expired = false;
};

// The holder is the printer's event sink; the printer (and a test) hand it
// events through that interface.
class CPrinterHolder : public Printer::IPrinterEvents {
public:
    // Clears the print stop flag and creates the printer control (a failure
    // raises the COM error).
    CPrinterHolder();
    ~CPrinterHolder();
    CPrinterHolder(const CPrinterHolder&) = delete;
    CPrinterHolder& operator=(const CPrinterHolder&) = delete;

    // Sets the printer up for the request (and the document's information
    // when given); returns the printer's name.
    OxObj::CUnicodeString CreatePrinter(const CPrintRequest& request, const CDocumentInfo* document = nullptr);
    // Makes the printer the default printer (a browser prints to that one).
    void SetAsDefaultPrinter();
    // The printer, for an office add-in's Print.
    std::shared_ptr<Printer::IVirtualPrinter> GetPrinter() const { return printer; }
    // Marks the job as handed to the printer but not spooled yet.
    void SetNotSpooled() { notSpooled = true; }
    // Ends the wait with a failure of the job's starter (a page that did not load).
    void FailJob(const OxObj::CUnicodeString& text) { modifyState(PST_Failed, text); }

    // Waits for the job's outcome, tears the printer down and returns the
    // state (1: the PDF was saved).
    int WaitWhilePrinting();
    int GetState() const { return state; }
    OxObj::CUnicodeString GetErrorText() const { return errorText; }

    // The longest wait for a printer that gives no answer (seconds); for tests.
    static void SetWaitLimit(int seconds);

private:
    friend class CWaitPrinterMessageLoop;

    void create();
    void setDocumentOptions(const CPrintRequest& request);
    void setDocumentInfo(const CDocumentInfo& document);
    void destroy();
    void modifyState(int newState, const OxObj::CUnicodeString& text);
    void SetOption(const WCHAR* name, const VARIANT& value);

    HRESULT Invoke(DISPID event, const std::vector<Com::CVariant>& arguments) override;

    std::shared_ptr<Printer::IPrinterControl> control;
    std::shared_ptr<Printer::IVirtualPrinter> printer;
    DWORD cookie = 0;
    bool notSpooled = false;
    int state = PST_Failed;
    OxObj::CUnicodeString errorText;
    bool done = false;
    // The output file and whether it was there before the job: a failed job
    // leaves no file it made.
    OxObj::CUnicodeString outputPath;
    bool outputExisted = false;
};
