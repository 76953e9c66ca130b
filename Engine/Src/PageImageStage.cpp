#include "PageImageStage.h"

#include <string>

#include "EngineErrors.h"
#include "OxObj/Exception.h"

namespace Engine {

namespace {

// The page message of a page that was not turned: an error of the page that
// the stage stops on.
const int errorSeverity = 2;
const int pageKind = 0;

void ReportNotTurned(IBatchPage* page, const OxObj::CUnicodeString& reason, IBatchProcessCallback* callback) {
    IBatchPageSource* source = page->GetSource();
    OxObj::CUnicodeString text = ERR_ENGINE_PAGE_NOT_TURNED.GetText(
            FileNameOf(source->GetPath()), OxObj::CUnicodeString::FromUtf8(std::to_string(source->GetIndex() + 1)));
    if (!reason.IsEmpty()) {
        text += u"\n";
        text += reason;
    }
    callback->OnPageMessage(page, text, errorSeverity, pageKind);
}

} // namespace

DWORD CPageImageStage::Run(int mode, const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages,
                           IBatchProcessCallback* callback) {
    if (callback == nullptr || (mode != PIM_TurnRight && mode != PIM_TurnLeft)) {
        OX_INTERNAL_ERROR();
        return BR_Failed;
    }
    const int count = pages.Size();
    for (int i = 0; i < count; i++) {
        callback->OnPageCounts(i, count - i);
        callback->Pump();
        if (!callback->Continue()) {
            return BR_Incomplete;
        }
        if (!TurnPage(pages[i].Get(), mode == PIM_TurnLeft, callback)) {
            return BR_Failed | BR_Incomplete;
        }
    }
    callback->OnPageCounts(count, 0);
    return 0;
}

bool CPageImageStage::TurnPage(IBatchPage* page, bool counterClockwise, IBatchProcessCallback* callback) {
    if (page == nullptr) {
        OX_INTERNAL_ERROR();
        return false;
    }
    IBatchPageSource* source = page->GetSource();
    if (source->GetKind() != PSK_File) {
        // Every page of a batch comes from a PDF file; a page without one has
        // no file to turn it in.
        ReportNotTurned(page, OxObj::CUnicodeString(), callback);
        return false;
    }
    callback->OnPagePercent(page, 0);
    try {
        if (!callback->RotateSourcePage(page, source->GetPath(), source->GetPassword(), counterClockwise)) {
            ReportNotTurned(page, OxObj::CUnicodeString(), callback);
            return false;
        }
    } catch (OxObj::CException* exception) {
        // The file was turned but could not be read again.
        const OxObj::CUnicodeString reason = exception->GetErrorText();
        exception->Delete();
        ReportNotTurned(page, reason, callback);
        return false;
    }
    callback->OnPagePercent(page, 100);
    return true;
}

} // namespace Engine
