#include <gtest/gtest.h>

#include "Models/OnePicture/OnePictureDocumentModel.h"
#include "Models/Search/DocumentModelInstanceComparator.h"
#include "Models/Search/InvertedLayoutDocumentModelGenerator.h"
#include "Models/Search/SkewedLayoutDocumentModelGenerator.h"
#include "Models/SingleColumn/SingleColumnDocumentModel.h"
#include "Page/Interpretation/PictureDocumentModelObject.h"
#include "TestSupport/InternalErrorCatcher.h"
#include "TestSupport/ScriptedModels.h"
#include "Tests/ModelObjectFixtures.h"
#include "Tests/RXYCTestPage.h"
#include "Tests/TextColumnServiceDoubles.h"

namespace {

Rgn::CRegion RegionOf(std::initializer_list<OxObj::CRect> rects) {
    Rgn::CRegion region;
    for (const OxObj::CRect& rect : rects) {
        region.AddRect(rect);
    }
    return region;
}

// A page of two text columns with its block tree, and a context over the whole page.
class BodyModels : public ::testing::Test {
protected:
    CRXYCTestPage page;
    OxObj::CPtr<CRXYCPage> tree;
    CDocumentModelContext context;
    CFixedModelObjectRatings ratings;
    CTestModelObjects models;

    void SetUp() override {
        page.Column(200, 300, 1100, 20);
        page.Column(1300, 300, 2200, 20, 3);
        tree = page.Page();
        context.Region = WholePage();
        context.Page = tree.Get();
        context.Store = page.store.Get();
        context.AllowedModels = 0;
    }
};

TEST(OnePictureShape, OnlyOneIntervalPerRowBandCanBeOnePicture) {
    EXPECT_TRUE(HasOneIntervalPerBand(RegionOf({{0, 0, 100, 50}, {20, 50, 80, 90}})));
    EXPECT_FALSE(HasOneIntervalPerBand(RegionOf({{0, 0, 100, 50}, {150, 0, 200, 50}})));
}

TEST_F(BodyModels, OnePictureIsNotProposedUnderItsModeFlagOrWithoutPictureServices) {
    COnePictureDocumentModelGenerator flagged;
    context.ModeFlags = COnePictureDocumentModelGenerator::NoPictureMode;
    flagged.InitOnce(context, nullptr);
    EXPECT_TRUE(flagged.IsStopped());

    COnePictureDocumentModelGenerator plain;
    context.ModeFlags = 0;
    plain.InitOnce(context, nullptr);
    ASSERT_FALSE(plain.IsStopped());
    EXPECT_TRUE(plain.GetNextInstance().IsNull());
    EXPECT_TRUE(plain.IsStopped());
}

// Picture services that take everything as one picture of the objects' extent.
CQuality RateAll(const CDocumentModelContext&, const CRectangularArea&, const OxObj::CArray<CImageObject*>& objects) {
    return objects.IsEmpty() ? CQuality::Minimum : CQuality::Maximum;
}
int extractedObjects = 0;
CPictureDocumentModelObject* OnePictureOf(const CDocumentModelContext&, const OxObj::CArray<CImageObject*>& objects,
                                          bool, OxObj::CArray<CImageObject*>&, OxObj::CArray<CImageObject*>&,
                                          CImageObjectList&, CModelObjectArray&) {
    extractedObjects = objects.Size();
    CRectangularArea rect = objects[0]->Rect();
    for (const CImageObject* object : objects) {
        rect = CRectangularArea::UnionOf(rect, object->Rect());
    }
    CPictureDocumentModelObject* picture =
            CPictureDocumentModelObject::Create(Rgn::CRegion(rect.ToRect()), 512, {}, {});
    picture->Finish();
    return picture;
}
CQuality PairOf(const CDocumentModelContext&, const Rgn::CRegion&, const Rgn::CRegion&, int length) {
    return length == -1 ? 768 : 0;
}

class CPictureServicesScope {
public:
    CPictureServicesScope() {
        PictureServices().RateModelPictures = &RateAll;
        PictureServices().ExtractOnePicture = &OnePictureOf;
        TextColumnServices().PairQuality = &PairOf;
    }
    ~CPictureServicesScope() {
        PictureServices() = CPictureServices();
        TextColumnServices() = CTextColumnServices();
    }
};

TEST_F(BodyModels, OnePictureCoversTheWholeRegionThroughTheLayoutSearch) {
    const CPictureServicesScope services;
    RegisterOnePictureModel();
    context.AllowedModels = OnePicture;
    // A part of the page: the left column and a margin; one word of the right column
    // sticks out of it and is no picture object.
    context.Region = RegionOf({{100, 200, 1350, 1400}});
    CLayoutDocumentModelGenerator layout(tree.Get());
    layout.InitOnce(context, nullptr);
    CDocumentModelInstancePtr instance = layout.GetNextInstance();
    UnregisterDocumentModelGenerator(OnePicture);
    ASSERT_FALSE(instance.IsNull());

    auto* picture = dynamic_cast<COnePictureDocumentModelInstance*>(instance.Get());
    ASSERT_NE(picture, nullptr);
    // 204/1024 combined with the picture's quality, then times the generation quality.
    const int p = picture->Picture().Quality();
    EXPECT_EQ(instance->GetQuality(), (204 + p - 204 * p / 1024) * 768 / 1024);
    EXPECT_TRUE(instance->ObjectsRegion().IsEqual(Rgn::CRegion(picture->Picture().Rect().ToRect())));
    EXPECT_LE(instance->ObjectsRegion().GetBoundingRect().right, 1100);

    OxObj::CPtr<CDocumentAnalysisResult> result = instance->GetResult();
    ASSERT_EQ(result->GetBlockCount(), 1);
    EXPECT_EQ(result->GetBlock(0)->GetKind(), FBK_Picture);
    // The result creator forms the picture block from the picture inside the region
    // the instance hands it, the whole context's region.
    EXPECT_TRUE(context.Region.Contains(result->GetBlock(0)->GetRegion()));
    EXPECT_TRUE(result->GetBlock(0)->GetRegion().ContainsRect(picture->Picture().Rect().ToRect()));
    EXPECT_TRUE(layout.GetNextInstance().IsNull());
}

TEST_F(BodyModels, ColumnRectMovesEdgesPastGarbageOutsideTheContent) {
    CRXYCCoverage coverage;
    CRXYCBlock content(nullptr, CRectangularArea(200, 300, 1100, 1300));
    coverage.AddBlock(&content);
    CRXYCBlock left(nullptr, CRectangularArea(20, 400, 60, 420));
    CRXYCBlock below(nullptr, CRectangularArea(500, 3300, 520, 3320));
    CRXYCBlock inside(nullptr, CRectangularArea(500, 800, 520, 820));
    OxObj::CArray<CRXYCBlock*> garbage;
    garbage.Add(&left);
    garbage.Add(&below);
    garbage.Add(&inside);
    const CRectangularArea rect =
            CSingleColumnDocumentModelGenerator::FindColumnRect(CRectangularArea(0, 0, 2480, 3508), coverage, garbage);
    EXPECT_EQ(rect, CRectangularArea(60, 0, 2480, 3300));
}

TEST_F(BodyModels, SingleColumnNeedsItsServicesAndRunsOnlyThePlainModeWhenNested) {
    CSingleColumnDocumentModelGenerator without;
    without.InitOnce(context, nullptr);
    EXPECT_TRUE(without.IsStopped());
    EXPECT_EQ(without.CurrentUpperBound(), 0);
}

// An inverted search over scripted page models: without the inverted bit only the
// unchanged reading runs, and its instances come wrapped but unconverted.
TEST_F(BodyModels, InvertedSearchWithoutItsBitRunsThePlainReadingOnly) {
    CInvertedLayoutDocumentModelGenerator inverted;
    context.AllowedModels = 0;
    inverted.InitOnce(context, nullptr);
    EXPECT_EQ(inverted.GetChildCount(), 1);
    EXPECT_EQ(inverted.GetNestedStore(), nullptr);
    EXPECT_TRUE(inverted.GetNextInstance().IsNull());

    CSkewedLayoutDocumentModelGenerator skewed;
    skewed.InitOnce(context, nullptr);
    EXPECT_EQ(skewed.GetChildCount(), 1);
}

TEST_F(BodyModels, EqualReadingsHandOutThePreparedCopyFirst) {
    CInvertedLayoutDocumentModelGenerator search;
    search.InitOnce(context, nullptr);
    OxObj::CPtr<CImagesAndObjectsStore> copy = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 10, 10));
    OxObj::CPtr<CScriptedInstance> plain = new CScriptedInstance(page.store.Get(), 600, "plain");
    OxObj::CPtr<CScriptedInstance> onCopy = new CScriptedInstance(copy.Get(), 600, "copy");
    EXPECT_FALSE(search.IsPreferredOnTie(plain.Get(), onCopy.Get()));
    EXPECT_TRUE(search.IsPreferredOnTie(onCopy.Get(), plain.Get()));
    search.AddInstance(onCopy.Get());
    search.AddInstance(plain.Get());
    EXPECT_EQ(search.PopBestInstance().Get(), onCopy.Get());
    OxObj::CPtr<CScriptedInstance> other = new CScriptedInstance(page.store.Get(), 500);
    EXPECT_NE(InternalErrorSourceOf([&] { search.IsPreferredOnTie(plain.Get(), other.Get()); }), "");
}

TEST_F(BodyModels, SkewedInstancesAreLookedThroughOnlyToTheNestedWrapper) {
    OxObj::CPtr<CImagesAndObjectsStore> copy = new CImagesAndObjectsStore(nullptr, OxObj::CRect(0, 0, 10, 10));
    OxObj::CPtr<CScriptedInstance> inner = new CScriptedInstance(copy.Get(), 600);
    OxObj::CPtr<CSkewedLayoutDocumentModelInstance> skewed =
            new CSkewedLayoutDocumentModelInstance(inner->Region(), copy.Get(), inner.Get(), page.store.Get(), false);
    EXPECT_EQ(FindWrappedInstance<CScriptedInstance>(skewed.Get()), inner.Get());
    EXPECT_EQ(FindSingleColumnInstance(skewed.Get()), nullptr);
    OxObj::CPtr<CInvertedLayoutDocumentModelInstance> inverted =
            new CInvertedLayoutDocumentModelInstance(inner->Region(), copy.Get(), inner.Get(), page.store.Get());
    EXPECT_EQ(inverted->GetLookThroughInner(), nullptr);
}

} // namespace

namespace {

// Text-column services over scripted incuts: the column is one left-aligned paragraph
// of five lines, and every rating is the maximum.
std::vector<CRectangularArea> scriptedIncuts;
int incutSearches = 0;
CTestWords columnWords;

void NoMaterial(const CDocumentModelContext&, const CColumnExtractorSettings&, CTextMaterial&) {}
void ScriptedIncuts(const CDocumentModelContext&, const Rgn::CRegion&, const CTextMaterial&, const CIncutFinderLimits&,
                    CTextColumnIncutArray& incuts) {
    incutSearches++;
    for (const CRectangularArea& rect : scriptedIncuts) {
        incuts.Add(CTextColumnIncut(rect, 0, IS_Right, ISRC_LineGaps));
    }
}
CTextColumnDocumentModelObject* ParagraphColumn(const CDocumentModelContext&, const CColumnExtractorSettings&,
                                                CTextColumnIncutArray&, CModelObjectArray& objects, CImageObjectList&) {
    return ColumnServiceDoubles::FinishedColumnOf({AddParagraphOfLines(columnWords, 200, 600, 1100, 300, 5, objects)});
}
Rgn::CRegion NoContent(const CDocumentModelContext&, const OxObj::CArray<CDocumentModelObject*>&,
                       const CTextColumnDocumentModelObject&) {
    return Rgn::CRegion();
}
class CColumnServicesScope {
public:
    explicit CColumnServicesScope(std::vector<CRectangularArea> incuts) {
        scriptedIncuts = std::move(incuts);
        incutSearches = 0;
        CTextColumnServices& services = TextColumnServices();
        services.ExtractColumns = &NoMaterial;
        services.FindIncuts = &ScriptedIncuts;
        services.ExtractColumn = &ParagraphColumn;
        services.ContentRegion = &NoContent;
        ColumnServiceDoubles::SetFullRatings(services);
    }
    ~CColumnServicesScope() { TextColumnServices() = CTextColumnServices(); }
};

TEST_F(BodyModels, SingleColumnIncutModesFollowTheFoundIncuts) {
    const struct {
        const char* what;
        std::vector<CRectangularArea> incuts;
        bool instance;
        bool widePending;
    } cases[] = {
            // 500 of 2480: wide enough for both ways of finding incuts, so the wide way is skipped.
            {"analysable incut", {{1600, 400, 2100, 440}}, true, false},
            // 200 of 2480 is narrower than an eighth: not analysed, and the wide way is tried.
            {"narrow incut", {{1900, 400, 2100, 440}}, true, true},
            // Incuts over more than three quarters of the column give no reading.
            {"tall incuts", {{1600, 0, 2100, 3000}}, false, false},
            // Nothing found narrowly: nothing is flagged, and the wide way is skipped too.
            {"no incut", {}, false, false},
    };
    for (const auto& item : cases) {
        const CColumnServicesScope services(item.incuts);
        CSingleColumnDocumentModelGenerator generator;
        generator.InitOnce(context, nullptr);
        ASSERT_FALSE(generator.IsStopped()) << item.what;
        CDocumentModelInstancePtr instance = generator.GetNextInstance();
        EXPECT_EQ(!instance.IsNull(), item.instance) << item.what;
        EXPECT_FALSE(generator.IsNarrowModePending());
        EXPECT_EQ(generator.IsWideModePending(), item.widePending) << item.what;
        EXPECT_TRUE(generator.IsPlainModePending());
        if (instance.IsNull()) {
            continue;
        }
        auto& column = dynamic_cast<CSingleColumnDocumentModelInstance&>(*instance);
        // No model is registered for the incut's nested search: nothing is analysed.
        EXPECT_TRUE(column.AnalysedIncuts().IsEmpty());
        // Left alignment adds 128/1024 as independent evidence; every factor is full.
        const int q = column.Column().Quality();
        ASSERT_GT(q, 256);
        EXPECT_EQ(column.GetGenerationQuality(), 1024) << item.what;
        EXPECT_EQ(instance->GetQuality(), 128 + q - 128 * q / 1024) << item.what;
        EXPECT_EQ(instance->GetResult()->GetBlockCount(), 1) << item.what;
    }
}

// The text of an incut that no reading takes is left out of the result: the covered-objects
// rating counts its objects as uncovered instead of leaving its rectangle out of the free
// region. Here no model is registered for the nested search, so no incut has a reading:
// neither the analysable incut whose search finds nothing nor the narrow one that is not
// analysed at all.
Rgn::CRegion ratedFreeRegion;
CQuality RecordFreeRegion(const CDocumentModelContext&, const Rgn::CRegion& freeRegion, const Rgn::CRegion&, int) {
    ratedFreeRegion = freeRegion;
    return CQuality::Maximum;
}

TEST_F(BodyModels, AnIncutThatNoReadingTakesStaysInTheFreeRegionOfTheCoveredObjects) {
    for (const CRectangularArea& incut :
         {CRectangularArea(1600, 400, 2100, 440), CRectangularArea(1900, 400, 2100, 440)}) {
        const CColumnServicesScope services({incut});
        TextColumnServices().PairQuality = &RecordFreeRegion;
        ratedFreeRegion = Rgn::CRegion();
        CSingleColumnDocumentModelGenerator generator;
        generator.InitOnce(context, nullptr);
        CDocumentModelInstancePtr instance = generator.GetNextInstance();
        ASSERT_FALSE(instance.IsNull());
        EXPECT_TRUE(dynamic_cast<CSingleColumnDocumentModelInstance&>(*instance).AnalysedIncuts().IsEmpty());
        EXPECT_TRUE(ratedFreeRegion.ContainsRect(incut.ToRect())) << incut.left;
    }
}

TEST_F(BodyModels, NestedSingleColumnLooksForNoIncuts) {
    const CColumnServicesScope services({{1600, 400, 2100, 440}});
    CSingleColumnDocumentModelGenerator generator;
    context.ModeFlags = NestedSearchMode;
    generator.InitOnce(context, nullptr);
    EXPECT_FALSE(generator.IsNarrowModePending());
    EXPECT_FALSE(generator.IsWideModePending());
    generator.GetNextInstance();
    EXPECT_EQ(incutSearches, 0);
    EXPECT_EQ(generator.CurrentUpperBound(), 0);
}

// A column of one picture holds text only through its caption (a photograph with its
// caption line under it, as a footer under columns is read): with the caption it rates
// above the minimum, without it at the minimum.
bool pictureCaptioned = false;
CTextColumnDocumentModelObject* PictureColumn(const CDocumentModelContext&, const CColumnExtractorSettings&,
                                              CTextColumnIncutArray&, CModelObjectArray& objects, CImageObjectList&) {
    CPictureDocumentModelObject* picture =
            CPictureDocumentModelObject::Create(Rgn::CRegion(OxObj::CRect(200, 300, 1500, 1100)), 800, {}, {});
    if (pictureCaptioned) {
        CParagraphArray caption;
        caption.Add(AddParagraphOfLines(columnWords, 200, 600, 1100, 1150, 1, objects));
        picture->SetFooterParagraphs(caption);
    }
    picture->Finish();
    objects.Add(picture);
    return ColumnServiceDoubles::FinishedColumnOf({picture});
}

TEST_F(BodyModels, APictureColumnRatesAsTextOnlyWithItsCaption) {
    for (const bool captioned : {true, false}) {
        // An incut beside the column, so that the column comes from the column service.
        const CColumnServicesScope services({{1600, 400, 2100, 440}});
        TextColumnServices().ExtractColumn = &PictureColumn;
        pictureCaptioned = captioned;
        CSingleColumnDocumentModelGenerator generator;
        generator.InitOnce(context, nullptr);
        const CDocumentModelInstancePtr instance = generator.GetNextInstance();
        ASSERT_FALSE(instance.IsNull());
        const CQuality generation = dynamic_cast<CSingleColumnDocumentModelInstance&>(*instance).GetGenerationQuality();
        EXPECT_EQ(generation > CQuality::Minimum, captioned) << (captioned ? "with its caption" : "without a caption");
    }
}

} // namespace
