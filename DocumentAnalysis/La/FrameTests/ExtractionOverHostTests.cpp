// Pages read through the host's image documents: the image reader, the store, the
// extractor, the resolution calculator and the preprocessing data with its archive.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "FrameTests/FrameTestSupport.h"
#include "Host/ImageServices.h"
#include "Host/Params.h"
#include "TestSupport/MemoryFile.h"
#include "TestSupport/SyntheticPage.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsPreparer.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Page/Images/ResolutionCalculator.h"
#include "Page/Images/XObjectsSet.h"
#include "Page/Results/OperationHelpers.h"
#include "Core/Objects/XTextImageObject.h"
#include "Core/Objects/ImageObjectClassifier.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/RunLength/ImageReader.h"
#include "Stages/Recognition/RecognizerImage.h"
#include "Stages/Separators/SeparatorStages.h"
#include "Stages/Texture/TextureExtractor.h"
#include "OxObj/Archive.h"

namespace {

// A black-and-white host page document drawn from the synthetic page.
OxObj::CPtr<Image::IImageDocument> HostDocumentOf(const CSyntheticPage& page, int resolution = 300) {
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    // The document is created at its final size first; its pixels are then written through a
    // writer obtained from the services.
    services->CreateBWDocument(document, page.Width(), page.Height(), resolution);
    OxObj::CPtr<Image::IImage> image;
    services->GetWriterSource(image, document.Get());
    OxObj::CPtr<Image::IImageWriter> writer = image->GetWriter();
    Image::IRLEImageWriter* rows = dynamic_cast<Image::IRLEImageWriter*>(writer.Get());
    for (int y = 0; y < page.Height(); y++) {
        // A row is a list of black runs, each with a start and an end, closed by a terminator. A
        // row without ink is the terminator alone.
        Image::CRLEPair* row = rows->GetRow(y);
        Image::CRLEPair* out = row;
        for (const auto& run : page.Row(y)) {
            *out++ = Image::CRLEPair{static_cast<int16_t>(run.first), static_cast<int16_t>(run.second)};
        }
        *out++ = Image::RLETerminator;
        // The end pointer passed here lies just behind the terminator and tells how much of the
        // row was filled. The row is committed before it is released.
        rows->CommitRow(y, out);
        rows->ReleaseRow(y);
    }
    return document;
}

OxObj::CPtr<Image::IRegion> HostRegionOf(const OxObj::CRect& rect) {
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    region->SetRect(rect);
    return region;
}

OxObj::CArray<OxObj::CRect> RectsOf(const OxObj::CRect& rect) {
    OxObj::CArray<OxObj::CRect> rects;
    rects.Add(rect);
    return rects;
}

bool IsBlack(const CRLEImageBody& body, int x, int y) {
    // The start of a run belongs to it and its end does not: a run from 8 to 24 covers 8 but not
    // 24. The row must exist, as y is not checked.
    for (const RLELine::CRun* run = body.RowStart(y); !run->IsTerminator(); run++) {
        if (run->start <= x && x < run->End()) {
            return true;
        }
    }
    return false;
}

int Count(const CConnectedComponentList& list) {
    int count = 0;
    for (const CConnectedComponentList::CNode* node = list.First(); node != nullptr; node = node->next) {
        count++;
    }
    return count;
}

class ExtractionOverHost : public ::testing::Test {
protected:
    // Runs before each test, so the class bits that the tests below check do not depend on which
    // test came first.
    void SetUp() override { RegisterGeneralImageObjectClassifiers(); }
};

} // namespace

TEST_F(ExtractionOverHost, PageReadThroughTheHostYieldsComponentsClassifiedObjectsAndMarkedLists) {
    const CSyntheticPage page = DrawTextPage(1240, 1754, 30);
    OxObj::CPtr<Image::IImageDocument> document = HostDocumentOf(page);
    // The rectangle is the whole page, so coordinates in the store and on the page are the same
    // here.
    OxObj::CPtr<CImagesAndObjectsStore> store(
            new CImagesAndObjectsStore(document.Get(), OxObj::CRect(0, 0, 1240, 1754)));
    store->SetImage(nullptr, HostRegionOf(OxObj::CRect(0, 0, 1240, 1754)).Get(), false, OxObj::rational(0));
    EXPECT_EQ(store->GetImageDocument(), document.Get());
    EXPECT_EQ(store->GetImageView().GetResolution(), 300);

    // Filled by the read below and then handed to the extraction, so both work at one resolution.
    int resolution = 0;
    const OxObj::CPtr<CRLEImageBody> image =
            CImageObjectsExtractor::ReadExtractionImage(store->GetImageView(), false, resolution);
    EXPECT_EQ(resolution, 300);
    // Nine sample points are compared with the drawing itself, so an image that is shifted or
    // inverted on its way through the host is likely to show before objects are counted.
    for (int y : {100, 500, 1000}) {
        for (int x : {100, 400, 900}) {
            EXPECT_EQ(IsBlack(*image, x, y), page.IsBlack(x, y)) << x << "," << y;
        }
    }
    OxObj::CPtr<CExtractedImageObjects> objects(new CExtractedImageObjects());
    CImageObjectsExtractor extractor(&store->GetImageView());
    // Each switch asks for one more kind of result. The checks below tell which of them are filled
    // when only the built-in steps are at work.
    extractor.ExtractWhite = true;
    extractor.ExtractObjects = true;
    extractor.ExtractBlackSeparators = true;
    extractor.ExtractDottedSeparators = true;
    extractor.Extract(image, resolution, *objects);
    store->SetObjects(objects.Get());
    // Factor 1 and power 0 say the same thing: the image was analysed at its own size.
    EXPECT_EQ(store->GetReductionFactor(), 1);
    EXPECT_EQ(store->GetReductionPower(), 0);

    EXPECT_TRUE(objects->BlackComponents().IsExtracted());
    EXPECT_TRUE(objects->WhiteComponents().IsExtracted());
    EXPECT_TRUE(objects->Objects().IsFilled());
    // Separators, inverted zones and dotted separators belong to stages not connected here.
    EXPECT_FALSE(objects->BlackSeparators().IsFilled());
    EXPECT_FALSE(objects->DottedSeparators().IsFilled());
    EXPECT_FALSE(objects->InvertedZones().IsFilled());
    EXPECT_FALSE(objects->WhiteObjects().IsFilled());
    EXPECT_GT(Count(objects->BlackComponents()), 300);

    int letters = 0;
    int others = 0;
    bool pictureSeen = false;
    bool ruleSeen = false;
    for (CImageObject* object = objects->Objects().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        // The cast relies on this list holding simple image objects. That is so here because no
        // stage that puts words into it is connected.
        const CImageObjectClassBits bits = static_cast<CSimpleImageObject*>(object)->ClassBits();
        (bits.HasAll(ClassBit7) ? letters : others)++;
        // A single letter is about 30 pixels high, so an object wider than 300 is either the drawn
        // picture, over 200 high, or the rule, under 10 high. Neither may carry the letter bit.
        if (object->Width() > 300) {
            EXPECT_FALSE(bits.HasAny(ClassBit7)) << object->Width() << "x" << object->Height();
            pictureSeen |= object->Height() > 200;
            ruleSeen |= object->Height() < 10;
        }
    }
    EXPECT_TRUE(pictureSeen);
    EXPECT_TRUE(ruleSeen);
    // Guards the classification as a whole: more than four objects in five must be letters.
    EXPECT_GT(letters, 4 * others);
    // The page was drawn with letters 30 pixels high, and the estimate may be off by two.
    EXPECT_NEAR(objects->TypicalLetterHeight(), 30, 2);
}

TEST_F(ExtractionOverHost, ReaderKeepsTheRegionReducesAndCrops) {
    CSyntheticPage page(64, 40);
    // The page is black all over, so white in the result can only come from the region or the
    // crop.
    page.FillRect(0, 0, 64, 40);
    OxObj::CPtr<Image::IImageDocument> document = HostDocumentOf(page);
    Image::IImage* image = document->GetImage();
    // Inside the region only; the rows above start the reduction at the right row.
    const OxObj::CPtr<CRLEImageBody> part = CImageReader::Read(image, RectsOf(OxObj::CRect(8, 5, 24, 13)), 0, 2);
    // Power 2 means a factor of 4: the page of 64 by 40 becomes 16 by 10. The region limits what
    // is black, not the size of the result.
    ASSERT_EQ(part->Width(), 16);
    ASSERT_EQ(part->Height(), 10);
    EXPECT_TRUE(part->IsValid());
    // Reduced pixels of blocks inside the region are black, the others white.
    EXPECT_TRUE(IsBlack(*part, 2, 2));
    // Columns 8 to 23 of the region divided by 4 are the reduced columns 2 to 5, so 2 and 5 are
    // the outermost black ones and 1 lies just outside. Reduced row 2 stands for rows 8 to 11,
    // which are wholly inside.
    EXPECT_TRUE(IsBlack(*part, 5, 2));
    EXPECT_FALSE(IsBlack(*part, 1, 2));
    EXPECT_FALSE(IsBlack(*part, 4, 0));
    EXPECT_FALSE(IsBlack(*part, 7, 2));
    EXPECT_FALSE(IsBlack(*part, 4, 5));
    // An empty list of rectangles means nothing is read, not that everything is: the result has
    // the page's full height and no ink.
    const OxObj::CPtr<CRLEImageBody> nothing = CImageReader::Read(image, OxObj::CArray<OxObj::CRect>(), 0, 0);
    EXPECT_EQ(nothing->Height(), 40);
    EXPECT_FALSE(IsBlack(*nothing, 10, 10));

    const OxObj::CPtr<CRLEImageBody> whole = CImageReader::Read(image, RectsOf(OxObj::CRect(0, 0, 64, 40)), 0, 0);
    // Cropping to the full size gives back the same body without a copy, so a caller may be
    // sharing it with others.
    EXPECT_EQ(CropBody(whole, OxObj::CRect(0, 0, 64, 40)).Get(), whole.Get());
    // The crop reaches 6 pixels past the right edge at 64. Its width is kept at 10: columns 0 to 3
    // are the page's 60 to 63 and black, and column 4 on is white.
    const OxObj::CPtr<CRLEImageBody> cropped = CropBody(whole, OxObj::CRect(60, 30, 70, 35));
    EXPECT_EQ(cropped->Width(), 10);
    EXPECT_TRUE(IsBlack(*cropped, 3, 0));
    EXPECT_FALSE(IsBlack(*cropped, 4, 0));

    // Powers of 31 and 32 give no factor in 32-bit arithmetic.
    for (int power : {-1, 31, 32}) {
        EXPECT_EQ(
                InternalErrorSourceOf([&] { CImageReader::Read(image, RectsOf(OxObj::CRect(0, 0, 8, 8)), 0, power); }),
                "ImageReader")
                << power;
        // Reducing an image already read has to refuse the same powers as reading does.
        EXPECT_EQ(InternalErrorSourceOf([&] { CImageReader::Reduce(whole, 0, power); }), "ImageReader") << power;
    }
}

TEST_F(ExtractionOverHost, ResolutionEstimateFollowsTheLetterHeights) {
    // Starting from zero also demands that the first estimate is positive.
    int previous = 0;
    for (int h : {20, 30, 40}) {
        OxObj::CPtr<Image::IImageDocument> document = HostDocumentOf(DrawTextPage(1240, 1754, h));
        CResolutionCalculator calculator(document.Get());
        OxObj::CPtr<CExtractedImageObjects> objects(new CExtractedImageObjects());
        calculator.ExtractObjects(*objects);
        const int median = CResolutionCalculator::MediumWordHeight(*objects);
        EXPECT_NEAR(median, h, 1) << h;
        const int estimate = calculator.Calculate();
        // Calculate does its own extraction, so this shows that it arrives at the same median as
        // the separate steps above.
        EXPECT_EQ(estimate, calculator.ResolutionFromWordHeight(median)) << h;
        // Larger letters on a page of the same size must mean a higher resolution, strictly so
        // from 20 to 30 to 40 pixels.
        EXPECT_GT(estimate, previous) << h;
        previous = estimate;
    }
    // A page without text gives no estimate.
    OxObj::CPtr<Image::IImageDocument> empty = HostDocumentOf(CSyntheticPage(600, 800));
    EXPECT_EQ(CResolutionCalculator(empty.Get()).Calculate(), -1);
}

// The separator stages are connected process-wide: a page analysed with them builds
// words, and once they are given back the next extraction is the same as a fresh one.
TEST_F(ExtractionOverHost, ExtractionAfterAnAnalysisWithTheSeparatorStagesIsTheFreshOne) {
    const CSyntheticPage page = DrawTextPage(1240, 1754, 30);
    // Document, calculator and objects are made anew on each call, so a difference between two
    // results can only come from state kept in the process. The pair holds the median height and
    // the number of objects.
    const auto extracted = [&page] {
        OxObj::CPtr<Image::IImageDocument> document = HostDocumentOf(page);
        CResolutionCalculator calculator(document.Get());
        OxObj::CPtr<CExtractedImageObjects> objects(new CExtractedImageObjects());
        calculator.ExtractObjects(*objects);
        return std::make_pair(CResolutionCalculator::MediumWordHeight(*objects), objects->Objects().NumberOfChildren());
    };
    // Remembers which stages were connected before the test touches any. Other tests may have
    // connected some, so the check at the end compares with this and not with none.
    bool connected[ES_Count];
    for (int stage = 0; stage < ES_Count; stage++) {
        connected[stage] = CImageObjectsExtractor::IsStageConnected(static_cast<TExtractionStage>(stage));
    }
    const auto fresh = extracted();
    EXPECT_NEAR(fresh.first, 30, 1);
    {
        // Keeps the connections as they are now and gives them back at the end of this block, so
        // it has to be declared before the separator stages are connected.
        CExtractionStagesKept stages;
        ConnectSeparatorStages();
        const auto withWords = extracted();
        // Words reach the ascenders: half an x-height above the letters.
        EXPECT_NEAR(withWords.first, 45, 1);
        // Letters joined into words leave fewer objects than the letters alone.
        EXPECT_LT(withWords.second, fresh.second);
    }
    // Compares both the height and the count with the first run.
    EXPECT_EQ(extracted(), fresh);
    for (int stage = 0; stage < ES_Count; stage++) {
        EXPECT_EQ(CImageObjectsExtractor::IsStageConnected(static_cast<TExtractionStage>(stage)), connected[stage])
                << stage;
    }
}

TEST_F(ExtractionOverHost, ResolutionFromWordHeightFollowsThePageSize) {
    OxObj::CPtr<Image::IImageDocument> a4 = HostDocumentOf(CSyntheticPage(2480, 3508));
    CResolutionCalculator calculator(a4.Get());
    EXPECT_EQ(calculator.ResolutionFromWordHeight(25), 280);
    // A height of 60 pixels reaches 600 and, on the small page below, 4 pixels give 50. These are
    // also the ends of the range accepted for a claimed resolution.
    EXPECT_EQ(calculator.ResolutionFromWordHeight(60), 600);
    OxObj::CPtr<Image::IImageDocument> small = HostDocumentOf(CSyntheticPage(500, 700));
    CResolutionCalculator smallCalculator(small.Get());
    EXPECT_EQ(smallCalculator.ResolutionFromWordHeight(4), 50);
    // A height of zero can give no resolution and is refused instead of being answered with a
    // number.
    EXPECT_EQ(InternalErrorSourceOf([&] { smallCalculator.ResolutionFromWordHeight(0); }), "ResolutionCalculator");
    // Claims outside 50..600 dpi are analysed as a copy claiming 300.
    for (int claimed : {30, 50, 600, 1200}) {
        OxObj::CPtr<Image::IImageDocument> document = HostDocumentOf(CSyntheticPage(100, 100), claimed);
        CResolutionCalculator claim(document.Get());
        const bool copied = claimed < 50 || claimed > 600;
        // A copy is recognised by its address. The page's own document is left with its claim, and
        // only the calculator works on the other one.
        EXPECT_EQ(claim.Document() != document.Get(), copied) << claimed;
        EXPECT_EQ(claim.Document()->GetImage()->GetInfo()->GetHorizontalResolution(), copied ? 300 : claimed);
    }
}

namespace {

// Reads the bytes into the data; the check error's absence.
bool Load(const std::vector<std::uint8_t>& bytes, CImagePreprocessingData& data) {
    CMemoryFile file(bytes);
    // The archive reads from the file object, so the file is declared first and outlives it.
    OxObj::CArchive archive(&file, OxObj::CArchive::Load);
    try {
        data.Serialize(archive);
    } catch (OxObj::CException* error) {
        // Only archive and library errors thrown as pointers end here, and they have to be freed.
        // An exception of another type passes through and fails the test that called.
        error->Delete();
        return false;
    }
    return true;
}

} // namespace

TEST_F(ExtractionOverHost, PreprocessingDataRoundTripsAndIsReusedOnlyAtItsResolution) {
    OxObj::CPtr<CImagePreprocessingData> fresh(new CImagePreprocessingData());
    EXPECT_EQ(fresh->GetTextureRegionCount(), 0);
    EXPECT_TRUE(fresh->GetMatrixRegion()->IsEmpty());
    EXPECT_TRUE(fresh->GetClosingRegion()->IsEmpty());
    // -1 stands for not set, both for the radius and for the resolution. It differs from the
    // radius 0 that a closing test without a find leaves behind.
    EXPECT_EQ(fresh->GetClosingRadius(), -1);
    EXPECT_EQ(fresh->GetResolution(), -1);
    EXPECT_FALSE(fresh->IsUsableAt(300));
    const std::vector<std::uint8_t> freshBytes = StoredBytes(*fresh);
    OxObj::CPtr<CImagePreprocessingData> back(new CImagePreprocessingData());
    // A value that is not in the archive, so the check below proves that loading overwrites it and
    // does not merely leave the defaults.
    back->SetResolution(99);
    ASSERT_TRUE(Load(freshBytes, *back));
    EXPECT_EQ(back->GetResolution(), -1);
    EXPECT_EQ(back->GetClosingRadius(), -1);
    EXPECT_EQ(StoredBytes(*back), freshBytes);

    OxObj::CPtr<CImagePreprocessingData> data(new CImagePreprocessingData());
    OxObj::CPtr<ITextureRegionDescription> texture =
            OxObj::CreateObject<ITextureRegionDescription>(u"TextureRegionDescription");
    data->AddTextureRegion(texture.Get());
    // A null region is an entry like the others: it is counted, stored and comes back as null at
    // its place.
    data->AddTextureRegion(nullptr);
    data->SetMatrixRegion(HostRegionOf(OxObj::CRect(10, 20, 30, 40)).Get());
    data->SetClosing(HostRegionOf(OxObj::CRect(0, 0, 500, 700)).Get(), 3);
    data->SetResolution(300);
    const std::vector<std::uint8_t> bytes = StoredBytes(*data);
    OxObj::CPtr<CImagePreprocessingData> loaded(new CImagePreprocessingData());
    ASSERT_TRUE(Load(bytes, *loaded));
    ASSERT_EQ(loaded->GetTextureRegionCount(), 2);
    EXPECT_NE(loaded->GetTextureRegion(0), nullptr);
    EXPECT_EQ(loaded->GetTextureRegion(1), nullptr);
    EXPECT_EQ(loaded->GetMatrixRegion()->GetBoundingRect(), OxObj::CRect(10, 20, 30, 40));
    EXPECT_EQ(loaded->GetClosingRegion()->GetBoundingRect(), OxObj::CRect(0, 0, 500, 700));
    EXPECT_EQ(loaded->GetClosingRadius(), 3);
    // Only the very resolution the data was made for will do: data made at 300 is not used at 200.
    EXPECT_TRUE(loaded->IsUsableAt(300));
    EXPECT_FALSE(loaded->IsUsableAt(200));
    // Storing the loaded object again compares everything that is written, including what has no
    // getter in this test.
    EXPECT_EQ(StoredBytes(*loaded), bytes);
}

TEST_F(ExtractionOverHost, DamagedPreprocessingArchivesRaiseTheArchiveError) {
    OxObj::CPtr<CImagePreprocessingData> data(new CImagePreprocessingData());
    data->SetResolution(300);
    std::vector<std::uint8_t> bytes = StoredBytes(*data);
    // The raw count follows the version: a count of two billion texture zones in a
    // stream of a few bytes is refused before anything is allocated.
    std::vector<std::uint8_t> huge = bytes;
    // After it: two empty regions (one byte each) and two values stored in five bytes.
    const std::size_t countAt = bytes.size() - 4 - 1 - 1 - 5 - 5;
    // Checks the offset worked out above: the count of data without texture regions must be four
    // zero bytes. If the stored form changes, the test stops here instead of damaging the wrong
    // bytes.
    ASSERT_EQ(std::vector<std::uint8_t>(bytes.begin() + countAt, bytes.begin() + countAt + 4),
              std::vector<std::uint8_t>(4, 0));
    // Damages one byte at a time. The result is not looked at, because some changed bytes still
    // make a readable archive. What counts is that loading ends either normally or with the
    // library's own exception.
    for (std::size_t i = 0; i < bytes.size(); i++) {
        std::vector<std::uint8_t> damaged = bytes;
        damaged[i] = 0x7F;
        OxObj::CPtr<CImagePreprocessingData> target(new CImagePreprocessingData());
        Load(damaged, *target);
    }
    // The fourth byte is the highest of the count, so 0x7F there makes 0x7F000000, or 2130706432.
    huge[countAt + 3] = 0x7F;
    OxObj::CPtr<CImagePreprocessingData> target(new CImagePreprocessingData());
    EXPECT_FALSE(Load(huge, *target));
    std::vector<std::uint8_t> negative = bytes;
    // 0x80 in the highest byte sets the sign bit, so the count reads as a negative number, which a
    // check against an upper limit alone would let through.
    negative[countAt + 3] = 0x80;
    EXPECT_FALSE(Load(negative, *target));
    // Every truncation is refused.
    for (std::size_t size = 0; size < bytes.size(); size++) {
        EXPECT_FALSE(Load(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + size), *target)) << size;
    }
}

namespace {

Rgn::CRegion PageRegion(int width, int height) { return Rgn::CRegion(OxObj::CRect(0, 0, width, height)); }

int CountObjects(const CImageObjectList& list) { return list.NumberOfChildren(); }

} // namespace

TEST_F(ExtractionOverHost, FirstPreparationMakesTheDataAndLeavesThePageDocumentUnmodified) {
    OxObj::CPtr<Image::IImageDocument> document = HostDocumentOf(DrawTextPage(1240, 1754, 30));
    // The store receives the extracted objects, while the preparer below makes them. The two meet
    // only in the call that is given both.
    OxObj::CPtr<CImagesAndObjectsStore> store(
            new CImagesAndObjectsStore(document.Get(), OxObj::CRect(0, 0, 1240, 1754)));
    CImagesAndObjectsPreparer preparer(document.Get());
    preparer.NeedObjects = true;
    OxObj::CPtr<IBinaryAttributes> pageParams = OxObj::CreateObject<IBinaryAttributes>(u"PageAnalysisParams");
    pageParams->ModifyAttributes(0, 0x400000);
    OxObj::CPtr<CImagePreprocessingData> data =
            preparer.CreatePreprocessingData(PageRegion(1240, 1754), pageParams.Get(), true, store);
    // The preparer keeps the data it made and returns that same object, not a copy.
    EXPECT_EQ(preparer.GetPreprocessingData(), data.Get());
    EXPECT_EQ(data->GetResolution(), 300);
    EXPECT_TRUE(data->IsUsableAt(300));
    // Plain letters are no dot print: the closing test fails.
    EXPECT_EQ(data->GetClosingRadius(), 0);
    EXPECT_TRUE(data->GetClosingRegion()->IsEmpty());
    EXPECT_TRUE(store->ModifiedDocument.IsNull());
    EXPECT_EQ(store->GetImageDocument(), document.Get());
    OxObj::CRect rect(1, 2, 3, 4);
    // False tells that store and page share their coordinates. The rectangle is left as it was, so
    // a caller can use it either way.
    EXPECT_FALSE(store->RectToPage(rect));
    EXPECT_EQ(rect, OxObj::CRect(1, 2, 3, 4));
    EXPECT_TRUE(store->GetExtractedObjects().Objects().IsFilled());
    EXPECT_GT(CountObjects(store->GetExtractedObjects().Objects()), 300);
    EXPECT_EQ(
            InternalErrorSourceOf([&] { preparer.CreatePreprocessingData(PageRegion(10, 10), nullptr, true, store); }),
            "ImagesAndObjectsPreparer");
    // The preparer holds data from its own call above, and even that same object is refused: data
    // is given to a preparer once.
    EXPECT_EQ(InternalErrorSourceOf([&] { preparer.SetPreprocessingData(data.Get()); }), "ImagesAndObjectsPreparer");

    // A part of the page prepared from the page's store copies the objects it covers.
    const Rgn::CRegion part(OxObj::CRect(0, 0, 620, 600));
    OxObj::CPtr<CImagesAndObjectsStore> partStore(
            new CImagesAndObjectsStore(document.Get(), OxObj::CRect(0, 0, 620, 600)));
    // Built from the store of the whole page and not from the document, which is what lets it take
    // over objects already extracted.
    CImagesAndObjectsPreparer partPreparer(*store);
    partPreparer.NeedObjects = true;
    // The data made for the page is shared with the part, so it is not worked out a second time.
    partPreparer.SetPreprocessingData(data.Get());
    IStorePreparer& narrow = partPreparer;
    EXPECT_EQ(narrow.GetDocument(), document.Get());
    narrow.Prepare(part, nullptr, partStore);
    CExtractedImageObjects& copied = partStore->GetExtractedObjects();
    // Same address: the part refers to the page's component image and does not read one of its
    // own.
    EXPECT_EQ(copied.BlackComponentsImage().Get(), store->GetExtractedObjects().BlackComponentsImage().Get());
    const int copiedCount = CountObjects(copied.Objects());
    EXPECT_GT(copiedCount, 20);
    // Fewer than on the page, so the objects were really limited to the part.
    EXPECT_LT(copiedCount, CountObjects(store->GetExtractedObjects().Objects()));
    // Extracted anew, the same part gives as many objects.
    OxObj::CPtr<CImagesAndObjectsStore> fresh(new CImagesAndObjectsStore(document.Get(), OxObj::CRect(0, 0, 620, 600)));
    CImagesAndObjectsPreparer freshPreparer(document.Get());
    freshPreparer.NeedObjects = true;
    freshPreparer.SetPreprocessingData(data.Get());
    // The cast gives the null argument its type: no block parameters, so nothing is turned or
    // inverted.
    freshPreparer.Prepare(part, static_cast<IBlockPreprocessingParams*>(nullptr), fresh);
    // This store was filled from the document and has an image of its own. Only then is the
    // comparison of the two counts worth something.
    EXPECT_NE(fresh->GetExtractedObjects().BlackComponentsImage().Get(), copied.BlackComponentsImage().Get());
    // The counts may differ by a tenth, as letters cut by the part's edge can be treated
    // differently by copying and by extracting.
    EXPECT_NEAR(CountObjects(fresh->GetExtractedObjects().Objects()), copiedCount, copiedCount / 10);
}

TEST_F(ExtractionOverHost, PreparationNeedsDataAndUndeterminedInversionKeepsTheNormalImageOnEqualScores) {
    OxObj::CPtr<Image::IImageDocument> document = HostDocumentOf(DrawTextPage(620, 400, 30));
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document.Get(), OxObj::CRect(0, 0, 620, 400)));
    CImagesAndObjectsPreparer preparer(document.Get());
    // The order is fixed: data has to be created or set before the first Prepare.
    EXPECT_EQ(InternalErrorSourceOf([&] {
                  preparer.Prepare(PageRegion(620, 400), static_cast<IBlockPreprocessingParams*>(nullptr), store);
              }),
              "ImagesAndObjectsPreparer");
    EXPECT_EQ(InternalErrorSourceOf([&] { preparer.SetPreprocessingData(nullptr); }), "ImagesAndObjectsPreparer");
    OxObj::CPtr<CImagePreprocessingData> data(new CImagePreprocessingData());
    preparer.SetPreprocessingData(data.Get());
    OxObj::CPtr<IBlockPreprocessingParams> block =
            OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
    // 2 leaves the inversion open, and the preparer decides between the two images by their
    // scores.
    block->SetInversion(2);
    preparer.Prepare(PageRegion(620, 400), block.Get(), store);
    // The decision is written back into the caller's parameters, so after the call they no longer
    // say undetermined.
    EXPECT_EQ(block->GetInversion(), 0);
    EXPECT_FALSE(store->IsInverted);
    EXPECT_TRUE(store->GetExtractedObjects().Objects().IsFilled());
    EXPECT_GT(CountObjects(store->GetExtractedObjects().Objects()), 10);
    // A turned block is analysed on a modified copy that maps back to the page.
    OxObj::CPtr<CImagesAndObjectsStore> turned(
            new CImagesAndObjectsStore(document.Get(), OxObj::CRect(0, 0, 620, 400)));
    block->SetInversion(0);
    // Rotation 1 stands for an angle of 90 degrees. The page is 620 by 400, so the turned copy is
    // 400 wide.
    block->SetRotation(1);
    preparer.Prepare(PageRegion(620, 400), block.Get(), turned);
    ASSERT_FALSE(turned->ModifiedDocument.IsNull());
    EXPECT_EQ(turned->RotationAngle, OxObj::rational(90));
    EXPECT_EQ(turned->GetImageView().GetBinarisedImage()->Width(), 400);
    OxObj::CRect corner(0, 0, 10, 10);
    // True this time: the rectangle was given in the copy's coordinates and had to be mapped to
    // the page.
    EXPECT_TRUE(turned->RectToPage(corner));
}

namespace {

// A worn grey scan's block: letter stems in dark ink, blurred, on grey paper
// with a faint two-pixel comma tail under the first.
OxObj::CPtr<Image::IImageDocument> WornGreyBlock() {
    const int width = 240;
    const int height = 60;
    const auto sharp = [](int x, int y) {
        // Stems are 5 pixels wide and start every 28 pixels from 10: 10, 38 and so on up to 206,
        // eight in all. The next would start at 234, where the limit cuts it off.
        const bool stem = y >= 10 && y < 45 && x >= 10 && x < 234 && (x - 10) % 28 < 5;
        const bool tail = y >= 45 && y < 53 && x >= 12 && x < 14;
        // Ink has one level, 25. The paper varies from 218 to 232 by a fixed rule, so it looks
        // uneven but is the same on each run.
        return stem || tail ? 25 : 218 + (x * 7 + y * 3) % 15;
    };
    OxObj::CPtr<Image::IImageServices> services = OxObj::CreateObject<Image::IImageServices>(u"Image.ImageServices");
    OxObj::CPtr<Image::IImageDocument> document;
    services->CreateGrayDocument(document, width, height, 300);
    OxObj::CPtr<Image::IImageWriter> writer = document->GetColorImage()->GetWriter();
    auto* rows = dynamic_cast<Image::IGrayImageWriter*>(writer.Get());
    for (int y = 0; y < height; y++) {
        Image::CGrayColor* row = rows->GetRow(y);
        for (int x = 0; x < width; x++) {
            // Each pixel becomes the mean of the 5 by 5 pixels around it. In the middle of the
            // tail 10 of the 25 are ink, so the result is about (10 * 25 + 15 * 225) / 25 = 145,
            // much lighter than the stems.
            int sum = 0;
            int count = 0;
            for (int dy = -2; dy <= 2; dy++) {
                for (int dx = -2; dx <= 2; dx++) {
                    // At the border only pixels inside the image are added and counted, 9 in a
                    // corner, so the edge is not darkened by missing ones.
                    if (y + dy >= 0 && y + dy < height && x + dx >= 0 && x + dx < width) {
                        sum += sharp(x + dx, y + dy);
                        count++;
                    }
                }
            }
            row[x].Value = static_cast<BYTE>(sum / count);
        }
        rows->CommitRow(y);
        writer->ReleaseRow(y);
    }
    return document;
}

} // namespace

// A block of a grey page whose parameters keep the image mode, or leave it to
// the page, is prepared on a copy that keeps the grey, which the recogniser is
// offered; the layout's black-and-white image of it is cut at the block's own
// levels either way, the comma's faint tail included.
TEST_F(ExtractionOverHost, BlockOfAGreyPageKeepsItsGreyForTheRecogniser) {
    OxObj::CPtr<Image::IImageDocument> document = WornGreyBlock();
    const OxObj::CRect block(0, 0, 240, 60);
    OxObj::CPtr<CImagePreprocessingData> data(new CImagePreprocessingData());
    // Both image modes run on the same document and the same data, each with its own preparer and
    // store, so the mode is the only difference. The store is used after its preparer has gone.
    const auto prepared = [&](int imageMode) {
        OxObj::CPtr<IBlockPreprocessingParams> params =
                OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
        params->SetImageMode(imageMode);
        OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document.Get(), block));
        CImagesAndObjectsPreparer preparer(document.Get());
        preparer.SetPreprocessingData(data.Get());
        preparer.Prepare(Rgn::CRegion(block), params.Get(), store);
        return store;
    };
    const auto inkIn = [](const CImagesAndObjectsStore& store, const OxObj::CRect& rect) {
        // Counts on the black-and-white image that the store shows to the layout, not on the grey
        // kept beside it.
        const OxObj::CPtr<CRLEImageBody> body = BodyOfImageData(*store.GetImageView().GetBinarisedImage());
        return CountBlackInRect(*body, CRectangularArea::FromRect(rect));
    };
    const OxObj::CPtr<CImagesAndObjectsStore> fromPage = prepared(0);
    const OxObj::CPtr<CImagesAndObjectsStore> kept = prepared(1);
    // The copy exists even though nothing was turned or inverted: keeping the grey is reason
    // enough for it.
    ASSERT_FALSE(fromPage->ModifiedDocument.IsNull());
    EXPECT_NE(CRecognizerImage(*fromPage).GetAttributes() & 0x1, 0u);
    EXPECT_NE(CRecognizerImage(*kept).GetAttributes() & 0x1, 0u);
    // The copy is cut at the block's own levels: most of the tail is ink.
    const OxObj::CRect tail(10, 46, 16, 52);
    // The tail before blurring is 2 pixels wide and crosses all 6 rows of this rectangle, which
    // makes 12 pixels of the 36. A single level suited to the dark stems could lose them.
    EXPECT_GT(inkIn(*fromPage, tail), 10);
    for (const OxObj::CRect& rect : {block, tail}) {
        EXPECT_EQ(inkIn(*kept, rect), inkIn(*fromPage, rect));
    }
}

namespace {

template <class T>
std::unique_ptr<T> Record(const CRectangularArea& rect) {
    std::unique_ptr<T> record(new T());
    // The record gets its place at creation, so the lists below can be filled with finished
    // objects in one expression.
    record->SetRect(rect, true);
    return record;
}

std::unique_ptr<CXTextObject> Word(const CRectangularArea& rect, int direction) {
    std::unique_ptr<CXTextObject> word = Record<CXTextObject>(rect);
    word->SetDirection(direction, true);
    return word;
}

} // namespace

TEST_F(ExtractionOverHost, SuppliedObjectsRegionAndUsableWords) {
    CXObjectsSet set;
    EXPECT_EQ(set.Value(), -1);
    EXPECT_TRUE(set.HasNoUsableTextObjects());
    set.TextWords.push_back(Word(CRectangularArea(0, 0, 10, 10), 4));
    // Unusable for another reason than the first word: its direction is 0, but it is marked
    // suspicious.
    std::unique_ptr<CXTextObject> ignored = Word(CRectangularArea(20, 0, 30, 10), 0);
    ignored->SetSuspicious(true);
    // The set owns the record from here on, so the local pointer is empty afterwards.
    set.TextWords.push_back(std::move(ignored));
    EXPECT_TRUE(set.HasNoUsableTextObjects());
    set.GradientSeparators.push_back(Record<CXVectorImage>(CRectangularArea(5, 5, 40, 40)));
    set.GradientSeparators.push_back(Record<CXVectorImage>(CRectangularArea(500, 500, 540, 540)));
    set.RasterImages.push_back(Record<CXRasterImage>(CRectangularArea(100, 100, 110, 110)));
    Rgn::CRegion region;
    set.BuildRegion(region);
    // The raster image ends at 110 and sets the lower right corner. The gradient separator
    // reaching to 540 would have stretched the region, so gradient separators take no part in it.
    EXPECT_EQ(region.GetBoundingRect(), OxObj::CRect(0, 0, 110, 110));
    set.TextWords.push_back(Word(CRectangularArea(50, 0, 60, 10), 2));
    // One word that is not suspicious and has the direction 2 is enough, whatever stands beside
    // it.
    EXPECT_FALSE(set.HasNoUsableTextObjects());

    CXObjectsSet target;
    // Something of the target's own, to show below that a move replaces its contents and does not
    // add to them.
    target.UnknownObjects.push_back(Record<CXObject>(CRectangularArea(0, 0, 1, 1)));
    const int id = target.UniqueId();
    set.MoveTo(target);
    // The number belongs to the set and not to its contents, so it stays when the contents are
    // exchanged.
    EXPECT_EQ(target.UniqueId(), id);
    EXPECT_EQ(target.TextWords.size(), 3u);
    EXPECT_TRUE(target.UnknownObjects.empty());
    EXPECT_TRUE(set.TextWords.empty());
    // Moving a set onto itself must change nothing. Clearing the target before taking the source
    // would lose all three words.
    target.MoveTo(target);
    EXPECT_EQ(target.TextWords.size(), 3u);
}

TEST_F(ExtractionOverHost, SuppliedWordsTakeThePlaceOfTheirInkAndSeparatorsJoinTheirLists) {
    OxObj::CPtr<Image::IImageDocument> document = HostDocumentOf(DrawTextPage(620, 400, 30));
    OxObj::CPtr<CImagesAndObjectsStore> store(new CImagesAndObjectsStore(document.Get(), OxObj::CRect(0, 0, 620, 400)));
    CImagesAndObjectsPreparer preparer(document.Get());
    preparer.NeedObjects = true;
    OxObj::CPtr<CImagePreprocessingData> data(new CImagePreprocessingData());
    preparer.SetPreprocessingData(data.Get());
    preparer.Prepare(PageRegion(620, 400), static_cast<IBlockPreprocessingParams*>(nullptr), store);
    CExtractedImageObjects& objects = store->GetExtractedObjects();
    const int before = CountObjects(objects.Objects());
    // The first word of the first line: its letters' bounds.
    CRectangularArea ink;
    int letters = 0;
    for (CImageObject* object = objects.Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // These limits pick the first word of the first line. The union starts from a default
        // rectangle, which must add nothing to the result.
        if (object->bottom < 100 && object->right < 190) {
            ink = CRectangularArea::UnionOf(ink, object->Rect());
            letters++;
        }
    }
    ASSERT_GE(letters, 4);

    CXObjectsSet supplied;
    // Four pixels too large on each side, as supplied words rarely fit their ink. The word in the
    // store must shrink back to the bounds of the letters.
    CRectangularArea loose = ink;
    loose.Inflate(4, 4);
    supplied.TextWords.push_back(Word(loose, 0));
    // A word over white paper keeps nothing and is deleted; one with an unset
    // coordinate maps to nothing.
    supplied.TextWords.push_back(Word(CRectangularArea(300, 360, 400, 390), 0));
    std::unique_ptr<CXTextObject> unset = Word(CRectangularArea(300, 300, 310, 310), 0);
    // The word is complete except for its left edge, so this one missing value has to be enough to
    // leave it out.
    unset->SetLeft(CXObject::Unset, false);
    supplied.TextWords.push_back(std::move(unset));
    supplied.RasterImages.push_back(Record<CXRasterImage>(CRectangularArea(10, 10, 20, 20)));
    // 590 wide and 3 high, so it has to arrive in its list as a horizontal separator.
    supplied.BlackSeparators.push_back(Record<CXVectorImage>(CRectangularArea(10, 395, 600, 398)));
    supplied.GradientSeparators.push_back(Record<CXVectorImage>(CRectangularArea(200, 200, 260, 240)));
    supplied.ApplyToStore(*store);

    int words = 0;
    for (CImageObject* object = objects.Objects().First(); object != nullptr; object = CImageObjectList::Next(object)) {
        // Supplied words are told from other text objects by their highest quality. The kind is
        // tested first because the cast is valid only for it.
        if (object->Kind() == IOK_XText && static_cast<CXTextImageObject*>(object)->Quality() == CQuality::Maximum) {
            words++;
            EXPECT_EQ(object->Rect(), ink);
        }
    }
    EXPECT_EQ(words, 1);
    // The letters gave their place to the word; the raster image joined.
    EXPECT_EQ(CountObjects(objects.Objects()), before - letters + 1 + 1);
    EXPECT_TRUE(objects.WhiteObjects().IsFilled());
    EXPECT_TRUE(objects.BlackSeparators().IsFilled());
    ASSERT_EQ(CountObjects(objects.BlackSeparators()), 1);
    EXPECT_FALSE(objects.BlackSeparators().First()->IsVertical());
    // A gradient rectangle is turned into its four sides, each a separator of its own.
    EXPECT_EQ(CountObjects(objects.GradientSeparators()), 4);
    EXPECT_TRUE(objects.GradientSeparators().First()->IsVertical());
    // The first is the left side: the edge at 200 becomes a strip reaching one pixel to either
    // side, 199 to 201, over the full height from 200 to 240.
    EXPECT_EQ(objects.GradientSeparators().First()->Rect(), CRectangularArea(199, 200, 201, 240));
}

TEST_F(ExtractionOverHost, PreprocessingDataForARegionComesFromTheFlagWord) {
    OxObj::CPtr<Image::IImageDocument> document = HostDocumentOf(DrawTextPage(1240, 1754, 30));
    OxObj::CPtr<IPageFlagsParams> flags = OxObj::CreateObject<IPageFlagsParams>(u"PageFlagsParams");
    flags->ModifyAttributes(0, 0x400000 | 0x80000);
    OxObj::CPtr<Image::IRegion> region = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
    // Covers only the upper left part of the page, so the data is made from a region and not from
    // the whole.
    region->SetRect(OxObj::CRect(0, 0, 620, 900));
    OxObj::CPtr<CImagePreprocessingData> data =
            CreatePreprocessingDataForRegion(document.Get(), flags.Get(), region.Get());
    ASSERT_FALSE(data.IsNull());
    EXPECT_EQ(data->GetResolution(), 300);
    // The closing test ran over the region's letters and found no dot print.
    EXPECT_EQ(data->GetClosingRadius(), 0);
    EXPECT_TRUE(data->GetClosingRegion()->IsEmpty());
    // Every call makes data of its own.
    EXPECT_NE(CreatePreprocessingDataForRegion(document.Get(), flags.Get(), region.Get()).Get(), data.Get());
    // Each of the three calls leaves out one argument and keeps the other two valid, so every
    // check is reached by itself.
    for (auto call : std::initializer_list<std::function<void()>>{
                 [&] { CreatePreprocessingDataForRegion(nullptr, flags.Get(), region.Get()); },
                 [&] { CreatePreprocessingDataForRegion(document.Get(), nullptr, region.Get()); },
                 [&] { CreatePreprocessingDataForRegion(document.Get(), flags.Get(), nullptr); }}) {
        // The source named is Object, not the preparer as in the tests above.
        EXPECT_EQ(InternalErrorSourceOf(call), "Object");
    }
}
