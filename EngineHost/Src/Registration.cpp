// Registration of every host name with the base library's factory.
//
// RegisterEngineHostObjects runs when EngineHost.so is loaded: a static
// object of this file calls it from the library's static initialisation
// (the base library, a dependency of this one, is initialised first) and
// withdraws the names again when the library is unloaded.
#include <typeinfo>

#include "OxObj/Exception.h"

#include "EngineHost/EngineHost.h"
#include "EngineHost/UnsetImages.h"
#include "HostBlocks.h"
#include "HostImage.h"
#include "ImageDocumentImpl.h"
#include "HostLayout.h"
#include "HostParams.h"
#include "HostRegion.h"
#include "HostSessions.h"
#include "HostText.h"
#include "BarcodeSession.h"
#include "TesseractEngines.h"
#include "TesseractSession.h"
#include "ImageServicesImpl.h"

namespace EngineHost {

namespace {

using TRegister = void (*)(bool add);

// Each class gets its own plain function without arguments for the factory to hold, so T needs a
// default constructor. The cast is made here, where T is still known, so the pointer reaches the
// IObject part of the new object.
template <class T>
OxObj::CPtr<OxObj::IObject> Create() {
    return OxObj::CPtr<OxObj::IObject>(static_cast<OxObj::IObject*>(new T));
}

// Adding needs the name; withdrawing goes by the type alone and ignores it. Both share one
// signature so that a single pointer in CEntry serves either direction.
template <class T>
void Register(const WCHAR* name, bool add) {
    if (add) {
        OxObj::RegisterCreateObjectFunction(&Create<T>, typeid(T), name);
    } else {
        OxObj::UnregisterCreateObjectFunction(typeid(T));
    }
}

// One entry per name of HostNames, in the same order.
struct CEntry {
    const WCHAR* name;
    void (*registration)(const WCHAR* name, bool add);
};

const CEntry Entries[] = {
        {u"PageProcessingParams", &Register<CPageProcessingParams>},
        {u"PageAnalysisParams", &Register<CPageAnalysisParams>},
        {u"PageSynthesisParams", &Register<CPageSynthesisParams>},
        {u"PageFlagsParams", &Register<CPageFlagsParams>},
        {u"TableParams", &Register<CTableParams>},
        {u"RecognizerParams", &Register<CRecognizerParams>},
        {u"BarcodeParameters", &Register<CBarcodeParameters>},
        {u"BlockPreprocessingParams", &Register<CBlockPreprocessingParams>},
        {u"TextureRegionDescription", &Register<CTextureRegionDescription>},
        {u"CharParams", &Register<CCharParams>},
        {u"EnhancementParams", &Register<CEnhancementParams>},
        {u"Image.Region", &Register<CHostRegion>},
        {u"Image.ImageServices", &Register<CImageServices>},
        {u"Image.CreateDocumentMode", &Register<CCreateDocumentMode>},
        {u"Image.ImageModification", &Register<CImageModification>},
        {u"Image.ImageTransformationServices", &Register<CImageTransformationServices>},
        {u"Image.ReplacePaintRegion", &Register<CReplacePaintRegion>},
        {u"Image.ReplacePaintRegions", &Register<CReplacePaintRegions>},
        {u"LATextBlock", &Register<CLATextBlock>},
        {u"LATableBlock", &Register<CLATableBlock>},
        {u"LAPictureBlock", &Register<CLAPictureBlock>},
        {u"LABarcodeBlock", &Register<CLABarcodeBlock>},
        {u"LARasterPicture", &Register<CLARasterPicture>},
        {u"LACheckmarkBlock", &Register<CLACheckmarkBlock>},
        {u"LAGroupCheckmarkBlock", &Register<CLAGroupCheckmarkBlock>},
        {u"LAForAnalysisBlock", &Register<CLAForAnalysisBlock>},
        {u"LABlockArray", &Register<CLABlockArray>},
        {u"AnalysisPage", &Register<CAnalysisPage>},
        {u"PageLayout", &Register<CPageLayout>},
        {u"PageObjectSource", &Register<CPageObjectSource>},
        {u"HostText", &Register<CHostText>},
        {u"RecognizerText", &Register<CRecognizerText>},
        {u"RecognizerSession", &Register<CTesseractSession>},
        {u"TypographicRecognizerInfo", &Register<CTypographicRecognizerInfo>},
        {u"Synthesis.TextSynthezer", &Register<CTextSynthezer>},
        {u"BarcodeRecognizerSession", &Register<CBarcodeSession>},
        {u"CheckmarkRecognizerSession", &Register<CCheckmarkSession>},
};
// Compares the two counts only, when compiling: a name added to one list alone stops the build,
// but order and spelling have to be kept by hand.
static_assert(sizeof(Entries) / sizeof(Entries[0]) == sizeof(HostNames) / sizeof(HostNames[0]));

// Makes registering and withdrawing repeatable: a second call of either in a row does nothing.
// Being a constant initialisation, it has its value before loadRegistration's constructor runs.
bool registered = false;

struct CLoadRegistration {
    CLoadRegistration() { RegisterEngineHostObjects(); }
    ~CLoadRegistration() { UnregisterEngineHostObjects(); }
} loadRegistration;

} // namespace

void RegisterEngineHostObjects() {
    if (registered) {
        return;
    }
    for (const CEntry& entry : Entries) {
        entry.registration(entry.name, true);
    }
    // Set only after the whole table went through, so a call that an exception cut short can be
    // followed by one that starts again from the first entry.
    registered = true;
}

void UnregisterEngineHostObjects() {
    if (!registered) {
        return;
    }
    for (const CEntry& entry : Entries) {
        entry.registration(entry.name, false);
    }
    registered = false;
}

// Registers one name by itself, whatever the registered flag says, and leaves the flag as it was.
void RegisterEngineHostObject(const WCHAR* name) {
    for (const CEntry& entry : Entries) {
        // Compared as strings, since two WCHAR pointers to equal text may differ.
        if (OxObj::CUnicodeString(entry.name) == OxObj::CUnicodeString(name)) {
            entry.registration(entry.name, true);
            return;
        }
    }
    OX_INTERNAL_ERROR(); // not a name of this host
}

// Affects the calling thread alone: its recogniser instances are destroyed, not kept for other
// threads, and its count of readings returns to zero, while the process's count of starts stays.
void ResetHostState() { CTesseractEngines::ReleaseThisThread(); }

int CountRecognizerInstances() { return CTesseractEngines::CountThisThread(); }

// Counts for the whole process. A thread that takes over an ended thread's instance adds nothing:
// in a fresh process, two threads reading "eng" one after the other count one start, two at the
// same time count two.
long CountRecognizerStarts() { return CTesseractEngines::CountStarts(); }

// Counts images handed to the recogniser by this thread, not blocks: a block read again for a lost
// line adds at least one more, and blocks read on lent threads count there.
long CountRecognizerReadings() { return CTesseractEngines::ReadingsThisThread(); }

OxObj::CPtr<IAnalysisPage> CreatePage(Image::IImageDocument* document) {
    OxObj::CPtr<IAnalysisPage> page(new CAnalysisPage);
    page->SetImageDocument(document);
    return page;
}

OxObj::CPtr<IAnalysisPage> CreatePageFromFile(const OxObj::CUnicodeString& path) {
    OxObj::CPtr<Image::IImageServices> services(new CImageServices);
    OxObj::CPtr<Image::IImageDocument> document;
    services->LoadDocument(document, path);
    return CreatePage(document.Get());
}

// Black and white is refused before a buffer is made. The one resolution serves both directions.
OxObj::CPtr<Image::IImageDocument> CreateUnsetDocument(int colorKind, int width, int height, int resolution) {
    if (colorKind != Image::CK_Gray && colorKind != Image::CK_Color) {
        OX_INTERNAL_ERROR();
    }
    return CreatePageDocument(CImageBuffer::Unset(colorKind, width, height, resolution, resolution));
}

OxObj::CPtr<Image::IImage> CreateUnsetImage(int colorKind, int width, int height, int resolution) {
    return CHostImage::Create(CImageBuffer::Unset(colorKind, width, height, resolution, resolution));
}

// A null page or one of another class is passed over silently.
void ReleasePageImage(IAnalysisPage* page, std::function<OxObj::CPtr<IAnalysisPage>()> source) {
    if (auto* own = dynamic_cast<CAnalysisPage*>(page)) {
        own->ReleaseImage(std::move(source));
    }
}

bool IsPageImageReleased(IAnalysisPage* page) {
    auto* own = dynamic_cast<CAnalysisPage*>(page);
    return own != nullptr && own->IsImageReleased();
}

// The result -1 tells a page that is null or of another class from one with 0 replacements.
int CountImageReplacements(IAnalysisPage* page) {
    auto* own = dynamic_cast<CAnalysisPage*>(page);
    return own != nullptr ? own->GetReplacementCount() : -1;
}

} // namespace EngineHost
