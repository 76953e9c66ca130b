#include "RecognizeStage.h"

#include "BatchPage.h"

#include <dlfcn.h>
#include <filesystem>
#include <mutex>

#include "EngineHost/EngineHost.h"
#include "Host/DocumentAnalyzer.h"
#include "Lingotab/Languages.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "OxObj/Module.h"

namespace Engine {

using OxObj::CPtr;

namespace {

const OxObj::CError ERR_ENGINE_LANGUAGE_UNKNOWN(u"ERR_ENGINE_LANGUAGE_UNKNOWN", 1,
                                                u"The text recogniser does not know the language %0.");
const OxObj::CMessage MSG_ENGINE_PAGE_NO_TEXT(u"MSG_ENGINE_PAGE_NO_TEXT", 0, u"No text was found on the page.");

// Page message severity and kind of the no-text outcome: a warning about the page's content.
const int warningSeverity = 0;
const int contentKind = 0;

// The layout library's file: LA.so in the program folder, the folder this
// module was loaded from.
OxObj::CUnicodeString LayoutLibraryPath() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&LayoutLibraryPath), &info) == 0 || info.dli_fname == nullptr) {
        return u"LA.so";
    }
    return OxObj::CUnicodeString::FromUtf8((std::filesystem::path(info.dli_fname).parent_path() / "LA.so").string());
}

// The layout library, loaded the first time a stage needs it.
CPtr<IDocumentAnalyzer> CreateAnalyzer() {
    static std::once_flag loaded;
    std::call_once(loaded, [] { OxObj::LoadModule(LayoutLibraryPath()); });
    return OxObj::CreateObject<IDocumentAnalyzer>(u"DocumentAnalyzer");
}

// The layout library's progress of one page, passed on to the stage callback.
class CPageProgress : public IAnalysisProgressCallback, public OxObj::CObject {
public:
    CPageProgress(IBatchProcessCallback* callback, IBatchPage* page, int first, int last)
        : callback(callback), page(page), first(first), last(last) {}
    bool OnStep(int, int) override {
        callback->Pump();
        return callback->Continue();
    }
    bool OnProgress(int percent) override {
        // The page's share of the bar never runs past its ends, whatever the analyzer reports.
        const int clamped = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
        callback->OnPagePercent(page, first + (last - first) * clamped / 100);
        return callback->Continue();
    }
    void OnMessage(int code, const OxObj::CUnicodeString& text, int) override {
        // Code 0 (no content) is reported by the stage itself after the page.
        if (code != 0 && !text.IsEmpty()) {
            callback->OnPageMessage(page, text, warningSeverity, contentKind);
        }
    }

private:
    IBatchProcessCallback* callback;
    IBatchPage* page;
    int first;
    int last;
};

// Progress split of one page: analysis, then recognition of its blocks.
const int analysisEnd = 30;
// The page flags that let the layout analysis look for tables (0x8) and for
// pictures inside text columns (0x10), the default layout options of the engine.
const DWORD objectSearchFlags = 0x18;

bool HasBlocks(IAnalysisPage* page) { return page->GetLayout()->GetBlocks()->GetCount() > 0; }

} // namespace

CPtr<IPageProcessingParams> CRecognizeStage::BuildParameters(IBatchOptions* options) {
    CPtr<IPageProcessingParams> params = OxObj::CreateObject<IPageProcessingParams>(u"PageProcessingParams");
    // A converted page keeps its tables and pictures: the analysis looks for them.
    params->GetPageFlags()->ModifyAttributes(0, objectSearchFlags);
    OxObj::CArray<OxObj::CUnicodeString> names;
    options->GetLanguages()->GetLanguages(names);
    ILanguageList* languages = params->GetRecognizerParams()->GetLanguages();
    for (const OxObj::CUnicodeString& name : names) {
        const WORD id = EngineHost::LanguageIdOfRecognitionData(name.ToUtf8());
        if (id == 0) {
            OxObj::GenerateCheck(ERR_ENGINE_LANGUAGE_UNKNOWN, name);
        }
        languages->Add(id, 0, Languages::GetAlphabet(id));
    }
    return params;
}

DWORD CRecognizeStage::Run(const OxObj::CArray<OxObj::CPtr<IBatchPage>>& pages, IBatchOptions* options,
                           IBatchProcessCallback* callback, bool forConversion) {
    if (options == nullptr || callback == nullptr) {
        OX_INTERNAL_ERROR();
    }
    CPtr<IPageProcessingParams> params = BuildParameters(options);
    CPtr<IPageSynthesisParams> synthesis = OxObj::CreateObject<IPageSynthesisParams>(u"PageSynthesisParams");
    CPtr<IDocumentAnalyzer> analyzer = CreateAnalyzer();
    DWORD result = 0;
    int done = 0;
    for (const CPtr<IBatchPage>& page : pages) {
        if (page.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object.h", 252);
        }
        if (!callback->Continue()) {
            break;
        }
        callback->OnPageStarted(page.Get());
        // A page that cannot be rendered fails alone (reported, left blank).
        IAnalysisPage* layoutPage = PageForStage(page.Get(), callback);
        if (layoutPage == nullptr) {
            callback->OnPageCounts(done, pages.Size() - done);
            callback->OnPageFinished(page.Get());
            continue;
        }
        int flags = 0;
        CPtr<CPageProgress> analysis(new CPageProgress(callback, page.Get(), 0, analysisEnd));
        analyzer->AnalyzeLayout(layoutPage, params.Get(), &flags, analysis.Get());
        if ((flags & AnalysisResultCancelled) == 0 && HasBlocks(layoutPage)) {
            CPtr<CPageProgress> recognition(new CPageProgress(callback, page.Get(), analysisEnd, 100));
            analyzer->AnalyzeLayoutWithRecognition(layoutPage, synthesis.Get(), &flags, recognition.Get());
        }
        const bool stopped = (flags & AnalysisResultCancelled) != 0;
        if (!stopped) {
            if (HasBlocks(layoutPage)) {
                result |= forConversion ? static_cast<DWORD>(BR_Synthesize) : 0u;
            } else {
                callback->OnPageMessage(page.Get(), MSG_ENGINE_PAGE_NO_TEXT.UnicodeStr(), warningSeverity, contentKind);
            }
            callback->OnPagePercent(page.Get(), 100);
            done++;
        }
        callback->OnPageCounts(done, pages.Size() - done);
        callback->OnPageFinished(page.Get());
        if (stopped) {
            break;
        }
    }
    if (done < pages.Size()) {
        result |= BR_Incomplete;
    }
    return result;
}

} // namespace Engine
