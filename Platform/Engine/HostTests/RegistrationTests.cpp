// Every name the layout library creates is registered when EngineHost.so is
// loaded and casts to its interface.
#include <map>
#include <string>

#include "HostTestSupport.h"

namespace EngineHost::Testing {
namespace {

// Each instantiation is a plain function of the same signature, so the casts to unrelated
// interfaces can share one table and be chosen at run time.
template<class I>
bool Casts(OxObj::IObject* object)
{
    return dynamic_cast<I*>(object) != nullptr;
}

using TCast = bool (*)(OxObj::IObject*);

// The keys must equal the Interface text of HostNames letter for letter, including the Image:: or
// Barcodes:: prefix. Several host names may share one entry.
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

// Takes its cases from HostNames itself, so a new name is covered without a change here as long as
// its interface is in the table. An ASSERT that fails ends the whole test, and the trace tells
// which name it was.
TEST(Registration, EveryHostNameCreatesAnObjectOfItsInterface)
{
    for (const CHostName& entry : HostNames) {
        SCOPED_TRACE(OxObj::CUnicodeString(entry.Name).ToUtf8());
        ASSERT_TRUE(OxObj::IsClassRegistered(entry.Name));
        // Holds the object until the end of the pass. The second creation below therefore cannot
        // be given the same address, which makes comparing the pointers meaningful.
        OxObj::CPtr<OxObj::IObject> object = OxObj::DoCreateObject(entry.Name);
        ASSERT_FALSE(object.IsNull());
        auto cast = CastByInterface.find(entry.Interface);
        // Must come before the call through the iterator, which would otherwise dereference the
        // end of the map.
        ASSERT_NE(cast, CastByInterface.end()) << entry.Interface;
        EXPECT_TRUE(cast->second(object.Get()));
        EXPECT_TRUE(OxObj::IsObjectOfClass(object.Get(), entry.Name));
        // Two creations give two objects.
        EXPECT_NE(OxObj::DoCreateObject(entry.Name).Get(), object.Get());
    }
}

// The names are written out here on purpose of comparison: one dropped from HostNames would go
// unnoticed by the loop of the test above, but fails here.
TEST(Registration, TheNamesTheLayoutLibraryCreatesAreAllThere)
{
    const WCHAR* const used[] = {u"PageProcessingParams", u"PageAnalysisParams", u"PageSynthesisParams",
        u"RecognizerSession", u"RecognizerText", u"Synthesis.TextSynthezer", u"BlockPreprocessingParams",
        u"CharParams", u"Image.Region", u"Image.ImageServices", u"Image.CreateDocumentMode", u"LATextBlock",
        u"LATableBlock", u"LAPictureBlock", u"LABarcodeBlock", u"LARasterPicture", u"Image.ImageModification",
        u"Image.ImageTransformationServices", u"Image.ReplacePaintRegion", u"Image.ReplacePaintRegions",
        u"TextureRegionDescription", u"BarcodeParameters", u"TypographicRecognizerInfo", u"BarcodeRecognizerSession",
        u"CheckmarkRecognizerSession"};
    for (const WCHAR* name : used)
        EXPECT_TRUE(OxObj::IsClassRegistered(name)) << OxObj::CUnicodeString(name).ToUtf8();
    // Names are compared without regard to case.
    EXPECT_TRUE(OxObj::IsClassRegistered(u"image.region"));
}

TEST(Registration, RegisteringAgainChangesNothing)
{
    // Loading the library has already registered the names, so this is a repeated call.
    RegisterEngineHostObjects();
    EXPECT_TRUE(OxObj::IsClassRegistered(u"Image.Region"));
    // Shows that names still lead to their own classes: a text block is created but is not a
    // region, so asking for it as one raises the internal error.
    EXPECT_TRUE(RaisesInternalError([] { OxObj::CreateObject<Image::IRegion>(u"LATextBlock"); }));
}

} // namespace
} // namespace EngineHost::Testing
