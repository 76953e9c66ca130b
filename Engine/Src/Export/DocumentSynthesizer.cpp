/*
 * Runs the text synthesizer over a batch's pages one after another, with a new synthesizer and new
 * parameters for each. An adapter turns the progress of one page into progress of the whole stage
 * and passes messages on. Stop requests are seen in two places: before a page starts, and through
 * the adapter while it runs. An empty list returns 0.
 */
#include "DocumentSynthesizer.h"

#include <algorithm>

#include "Engine/Batch.h"
#include "Host/Sessions.h"
#include "OxObj/Exception.h"

namespace Engine::Export {

namespace {

// Carries the synthesizer's progress inside one page's share of the stage.
class CPageSynthesisCallback : public ISynthesisProcessingCallback, public OxObj::CObject {
public:
    CPageSynthesisCallback(IDocumentSynthesizerCallback* callback_, int page_, int pageCount_)
        : callback(callback_), page(page_), pageCount(pageCount_) {}

    // Page 1 (the second) of 4 at 50 percent reports (100 + 50) / 4 = 37. The clamp keeps a page
    // within its own share. The answer is the reverse of Continue: true asks for a stop.
    bool OnProgress(int percent) override {
        callback->OnProgress((page * 100 + std::clamp(percent, 0, 100)) / pageCount);
        callback->Pump();
        stopped = !callback->Continue();
        return stopped;
    }
    // Codes of the synthesizer: 16 a caught exception is an error, others warnings.
    void OnMessage(int code, const OxObj::CUnicodeString& text) override {
        callback->OnMessage(text, code == caughtException ? 2 : 1);
    }

    bool stopped = false;

private:
    static constexpr int caughtException = 16;
    IDocumentSynthesizerCallback* callback;
    int page;
    int pageCount;
};

} // namespace

DWORD CDocumentSynthesizer::Synthesize(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages,
                                       IDocumentSynthesizerCallback* callback) {
    if (callback == nullptr) {
        OX_INTERNAL_ERROR();
        return BR_Failed;
    }
    for (int i = 0; i < pages.Size(); i++) {
        callback->Pump();
        if (!callback->Continue()) {
            return BR_Incomplete;
        }
        IBatchPage* page = pages[i].Get();
        if (page == nullptr) {
            OX_INTERNAL_ERROR();
            return BR_Failed;
        }
        OxObj::CPtr<ITextSynthezer> synthesizer = OxObj::CreateObject<ITextSynthezer>(u"Synthesis.TextSynthezer");
        OxObj::CPtr<IPageSynthesisParams> params = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
        OxObj::CPtr<CPageSynthesisCallback> progress(new CPageSynthesisCallback(callback, i, pages.Size()));
        synthesizer->Synthesize(page->GetLayoutPage(), nullptr, 0, params.Get(), progress.Get());
        callback->OnProgress((i + 1) * 100 / pages.Size());
        // A stop during the last page does not count as incomplete, since no page is left to skip.
        if (progress->stopped && i + 1 < pages.Size()) {
            return BR_Incomplete;
        }
    }
    return 0;
}

} // namespace Engine::Export
