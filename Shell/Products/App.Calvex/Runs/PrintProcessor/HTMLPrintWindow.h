// Prints an HTML page onto the virtual PDF printer as a hidden browser does:
// once the page has loaded, the printer is set up and made the default
// printer, and the page is printed on it without a dialog, with blank page
// headers and footers.
#pragma once

#include "OxObj/UnicodeString.h"
#include "Runs/PrintProcessor/PrintRequest.h"
#include "Runs/PrintProcessor/PrinterHolder.h"
#include "Tesk/WinUser.h"

class CHTMLPrintWindow {
public:
    CHTMLPrintWindow(CPrinterHolder& holder, const CPrintRequest& request) : holder(holder), request(request) {}
    CHTMLPrintWindow(const CHTMLPrintWindow&) = delete;
    CHTMLPrintWindow& operator=(const CHTMLPrintWindow&) = delete;

    // Opens the window under parent and loads the request's page. A page
    // that cannot be loaded fails the holder's job, so that its wait ends.
    bool Create(HWND parent);
    // The page has loaded: printing starts when the page can be printed.
    void OnDocumentComplete();
    // Starts printing once per window; false when it was started before or
    // the printer would not take the page.
    bool StartPrinting();

    bool IsWindow() const { return created; }
    void DestroyWindow() { created = false; }

private:
    CPrinterHolder& holder;
    const CPrintRequest& request;
    bool printing = false;
    bool created = false;
    bool loaded = false;
};
