// Every name the layout library creates is registered when EngineHost.so is
// loaded and casts to its interface.
#include <map>
#include <string>

#include "EngineHost/ImageFormats.h"
#include "HostTestSupport.h"

namespace EngineHost::Testing {
namespace {

// dynamic_cast needs its target type at compile time. Instantiating this once per interface gives
// functions of one signature, so that a name known only at run time can choose the cast.
template <class I>
bool Casts(OxObj::IObject* object) {
    return dynamic_cast<I*>(object) != nullptr;
}

using TCast = bool (*)(OxObj::IObject*);

// The keys must be spelled exactly as the Interface texts in HostNames, because the lookup
// compares strings. An entry there whose interface has no key here fails the test below; a key
// that no entry uses goes unnoticed.
const std::map<std::string, TCast> CastByInterface = {
        {"IPageProcessingParams", &Casts<IPageProcessingParams>},
        {"IPageAnalysisParams", &Casts<IPageAnalysisParams>},
        {"IPageSynthesisParams", &Casts<IPageSynthesisParams>},
        {"IPageFlagsParams", &Casts<IPageFlagsParams>},
        {"ITableParams", &Casts<ITableParams>},
        {"IRecognizerParams", &Casts<IRecognizerParams>},
        {"IBarcodeParameters", &Casts<IBarcodeParameters>},
        {"IBlockPreprocessingParams", &Casts<IBlockPreprocessingParams>},
        {"ITextureRegionDescription", &Casts<ITextureRegionDescription>},
        {"ICharParams", &Casts<ICharParams>},
        {"IEnhancementParams", &Casts<IEnhancementParams>},
        {"Image::IRegion", &Casts<Image::IRegion>},
        {"Image::IImageServices", &Casts<Image::IImageServices>},
        {"Image::ICreateDocumentMode", &Casts<Image::ICreateDocumentMode>},
        {"Image::IImageModification", &Casts<Image::IImageModification>},
        {"Image::IImageTransformationServices", &Casts<Image::IImageTransformationServices>},
        {"Image::IReplacePaintRegion", &Casts<Image::IReplacePaintRegion>},
        {"Image::IReplacePaintRegions", &Casts<Image::IReplacePaintRegions>},
        {"ILATextBlock", &Casts<ILATextBlock>},
        {"ILATableBlock", &Casts<ILATableBlock>},
        {"ILAPictureBlock", &Casts<ILAPictureBlock>},
        {"ILABarcodeBlock", &Casts<ILABarcodeBlock>},
        {"ILARasterPicture", &Casts<ILARasterPicture>},
        {"ILACheckmarkBlock", &Casts<ILACheckmarkBlock>},
        {"ILAGroupCheckmarkBlock", &Casts<ILAGroupCheckmarkBlock>},
        {"ILAForAnalysisBlock", &Casts<ILAForAnalysisBlock>},
        {"ILABlockArray", &Casts<ILABlockArray>},
        {"IAnalysisPage", &Casts<IAnalysisPage>},
        {"IPageLayout", &Casts<IPageLayout>},
        {"IPageObjectSource", &Casts<IPageObjectSource>},
        {"IHostText", &Casts<IHostText>},
        {"IRecognizerText", &Casts<IRecognizerText>},
        {"IRecognizerSession", &Casts<IRecognizerSession>},
        {"IRecognizerInfo", &Casts<IRecognizerInfo>},
        {"ITextSynthezer", &Casts<ITextSynthezer>},
        {"Barcodes::IBarcodeRecognizerSession", &Casts<Barcodes::IBarcodeRecognizerSession>},
        {"ICheckmarkRecognizerSession", &Casts<ICheckmarkRecognizerSession>},
};

TEST(Registration, EveryHostNameCreatesAnObjectOfItsInterface) {
    for (const CHostName& entry : HostNames) {
        // Puts the class name into the message of any failure in this pass, as the checks below
        // don't print it themselves. The ASSERT checks leave the whole test, so names after the
        // first such failure are not tried.
        SCOPED_TRACE(OxObj::CUnicodeString(entry.Name).ToUtf8());
        ASSERT_TRUE(OxObj::IsClassRegistered(entry.Name));
        // Created as a bare IObject, so that the interface is tested by the cast below and not by
        // the creation. The pointer holds the object to the end of the pass, so the second
        // creation can't be given the same address.
        OxObj::CPtr<OxObj::IObject> object = OxObj::DoCreateObject(entry.Name);
        ASSERT_FALSE(object.IsNull());
        auto cast = CastByInterface.find(entry.Interface);
        // Must come before the cast is called: the end iterator has no function to call.
        ASSERT_NE(cast, CastByInterface.end()) << entry.Interface;
        EXPECT_TRUE(cast->second(object.Get()));
        EXPECT_TRUE(OxObj::IsObjectOfClass(object.Get(), entry.Name));
        // Two creations give two objects.
        EXPECT_NE(OxObj::DoCreateObject(entry.Name).Get(), object.Get());
    }
}

TEST(Registration, TheNamesTheLayoutLibraryCreatesAreAllThere) {
    // Written out by hand and not taken from HostNames, so a name dropped from that table still
    // fails here.
    const WCHAR* const used[] = {u"PageProcessingParams",
                                 u"PageAnalysisParams",
                                 u"PageSynthesisParams",
                                 u"RecognizerSession",
                                 u"RecognizerText",
                                 u"Synthesis.TextSynthezer",
                                 u"BlockPreprocessingParams",
                                 u"CharParams",
                                 u"Image.Region",
                                 u"Image.ImageServices",
                                 u"Image.CreateDocumentMode",
                                 u"LATextBlock",
                                 u"LATableBlock",
                                 u"LAPictureBlock",
                                 u"LABarcodeBlock",
                                 u"LARasterPicture",
                                 u"Image.ImageModification",
                                 u"Image.ImageTransformationServices",
                                 u"Image.ReplacePaintRegion",
                                 u"Image.ReplacePaintRegions",
                                 u"TextureRegionDescription",
                                 u"BarcodeParameters",
                                 u"TypographicRecognizerInfo",
                                 u"BarcodeRecognizerSession",
                                 u"CheckmarkRecognizerSession"};
    for (const WCHAR* name : used) {
        // EXPECT and not ASSERT, so one run reports all the missing names.
        EXPECT_TRUE(OxObj::IsClassRegistered(name)) << OxObj::CUnicodeString(name).ToUtf8();
    }
    // Names are compared without regard to case.
    EXPECT_TRUE(OxObj::IsClassRegistered(u"image.region"));
}

TEST(Registration, RegisteringAgainChangesNothing) {
    // The names are already registered by the time a test runs, so this is a second registration;
    // it must neither fail nor drop a name.
    RegisterEngineHostObjects();
    EXPECT_TRUE(OxObj::IsClassRegistered(u"Image.Region"));
    // LATextBlock is a registered name, but its object is no region: asking for the wrong
    // interface raises an error instead of returning a null pointer.
    EXPECT_TRUE(RaisesInternalError([] { OxObj::CreateObject<Image::IRegion>(u"LATextBlock"); }));
}

// A format a loaded library would bring: files whose name ends in ".test".
const int testFormat = 99;

class CTestFormat : public Image::IImageFormat {
public:
    // The same number the tests register the format under, and the one it is looked up by.
    int GetFormat() const override { return testFormat; }
    OxObj::CUnicodeString GetName() const override { return u"Test"; }
    void ReservedSlot2() override {}
    void ReservedSlot3() override {}
    void ReservedSlot4() override {}
    void ReservedSlot5() override {}
    void ReservedSlot6() override {}
    // Compares the end of the whole path and minds the case: "page.test" matches, "page.TEST" does
    // not.
    bool IsFileOfFormat(const OxObj::CUnicodeString& path) override { return path.ToUtf8().ends_with(".test"); }
};

// Handed over only in the attempt to register the number a second time, which is expected to
// raise.
OxObj::CPtr<Image::IImageFormat> CreateTestFormat() { return OxObj::CPtr<Image::IImageFormat>(new CTestFormat); }

// "Image.ImageServices" is also the format check; its formats come and go
// with the libraries that register them.
TEST(Registration, ImageServicesCheckTheFormatsLibrariesRegister) {
    // Must outlive formats and services below, which are plain pointers obtained through it.
    auto check = Create<Image::IImageFormatServices>(u"Image.ImageServices");
    Image::IImageFormatRegistry* formats = check->GetFormats();
    // Counted first because other libraries may have registered formats already; the checks below
    // rely on the difference alone.
    const int before = formats->GetCount();
    EXPECT_TRUE(formats->GetFormat(testFormat).IsNull());
    {
        // The registration lasts as long as this object. The inner block ends it, also when an
        // ASSERT leaves the test early, so the format can't leak into later tests.
        const CRegisterImageFormat<CTestFormat> registration(testFormat);
        // The registry pointer was fetched before the registration and still sees it, so it is no
        // snapshot.
        EXPECT_EQ(formats->GetCount(), before + 1);
        OxObj::CPtr<Image::IImageFormat> format =
                Create<Image::IImageFormatServices>(u"Image.ImageServices")->GetFormats()->GetFormat(testFormat);
        // Found through a newly created services object, which shows that the formats are shared
        // by all of them and not kept per object.
        ASSERT_FALSE(format.IsNull());
        EXPECT_TRUE(format->IsFileOfFormat(u"page.test"));
        EXPECT_FALSE(format->IsFileOfFormat(u"page.pdf"));
        // Two libraries cannot both read one format.
        EXPECT_TRUE(RaisesInternalError([] { RegisterImageFormat(testFormat, &CreateTestFormat); }));
    }
    EXPECT_EQ(formats->GetCount(), before);
    EXPECT_TRUE(formats->GetFormat(testFormat).IsNull());
    // The scope above has already removed the format, and removing one that isn't there is an
    // error, not a no-op.
    EXPECT_TRUE(RaisesInternalError([] { UnregisterImageFormat(testFormat); }));
    EXPECT_TRUE(RaisesInternalError([&] { check->ReservedSlot0(); }));
    // The same object keeps the layout library's slots.
    auto* services = dynamic_cast<Image::IImageServices*>(check.Get());
    // A cast across from one interface to another of the same object. It takes no reference of its
    // own.
    ASSERT_NE(services, nullptr);
    OxObj::CPtr<Image::IImageDocument> document;
    // The new document comes back through the first argument, which starts out null.
    services->CreateBWDocument(document, 8, 4, 300);
    EXPECT_EQ(document->GetWidth(), 8);
}

} // namespace
} // namespace EngineHost::Testing
