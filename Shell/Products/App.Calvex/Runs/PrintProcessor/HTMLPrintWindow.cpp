/*
 * Checks that the request's source file can be accessed, then has the holder set up the printer
 * and prints the file on it. Create runs the whole chain through OnDocumentComplete and
 * StartPrinting, and failures are reported through the holder's FailJob.
 */
#include "Runs/PrintProcessor/HTMLPrintWindow.h"

#include "OxObj/FileSystem.h"
#include "OxObj/Messages.h"

namespace {

const OxObj::CError ERR_CV_CANT_PRINT(u"ERR_CV_CANT_PRINT", 1, u"Cannot print the document.\n\n%0");
const OxObj::CMessage MSG_CV_PAGE_NOT_LOADED(u"MSG_CV_PAGE_NOT_LOADED", 1, u"The page %0 cannot be loaded.");

} // namespace

bool CHTMLPrintWindow::Create(HWND) {
    created = true;
    loaded = OxObj::FileSystem::AccessFile(request.SourceName, 0xFF00FF00);
    if (!loaded) {
        holder.FailJob(MSG_CV_PAGE_NOT_LOADED.SubstParam(request.SourceName));
        return false;
    }
    OnDocumentComplete();
    // True even when StartPrinting failed, since its result is dropped here; that failure shows
    // only in the holder's job.
    return true;
}

void CHTMLPrintWindow::OnDocumentComplete() {
    if (!loaded) {
        return; // nothing to print yet; a later notification may start it
    }
    StartPrinting();
}

bool CHTMLPrintWindow::StartPrinting() {
    if (printing) {
        return false;
    }
    // Set before the printer work and never cleared, so a repeated completion call cannot print
    // twice.
    printing = true;
    holder.CreatePrinter(request);
    // Has to precede the print call, which is given only the file and no printer.
    holder.SetAsDefaultPrinter();
    if (FAILED(Printer::PrintOnDefaultPrinter(std::u16string(request.SourceName.Ptr())))) {
        holder.FailJob(ERR_CV_CANT_PRINT.GetText(request.SourceName));
        return false;
    }
    return true;
}
