// The result converter over the engine host's real page documents and regions:
// stores of one page at different extraction resolutions, and a turned copy.
#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "Host/ImageDocument.h"
#include "Stages/ResultCreation/DocumentAnalysisResultConverter.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

// Neither size is chosen to suit every factor: 30 rows do not divide by 4, so the rounding of the
// last, partly filled reduced row is exercised.
const int pageWidth = 40;
const int pageHeight = 30;

OxObj::CPtr<Image::IImageDocument> BlankPage() {
    return EngineHost::DrawDocument(0, EngineHost::TPicture(pageHeight, std::string(pageWidth, '.')), 300);
}

// A store of the page whose objects were extracted at 300 / factor dpi.
OxObj::CPtr<CImagesAndObjectsStore> StoreAt(Image::IImageDocument* page, int factor) {
    // The store takes its area in full page pixels whatever the factor. Only the extracted objects
    // below carry the reduced resolution and page rectangle, and the two must agree with each
    // other.
    OxObj::CPtr<CImagesAndObjectsStore> store(
            new CImagesAndObjectsStore(page, OxObj::CRect(0, 0, pageWidth, pageHeight)));
    store->ImageView = new CImageForAnalysis(store->GetImageDocument());
    store->ExtractedObjects = new CExtractedImageObjects();
    store->ExtractedObjects->SetExtractionResolution(300 / factor);
    // Rounds up so that a partly filled last row or column still gets a reduced pixel: at factor
    // 4, 30 rows become (30 + 3) / 4 = 8, not 7.
    store->ExtractedObjects->SetPageRect(
            CRectangularArea(0, 0, (pageWidth + factor - 1) / factor, (pageHeight + factor - 1) / factor));
    return store;
}

// Accepts each block the converter asks about and counts the questions. The base class refuses
// barcodes, which would turn the whole conversion into a null result.
class CAcceptingCallback : public CDocumentAnalysisResultConverterCallback {
public:
    bool OnApproximateBlock(const CFoundBlock&) override {
        approximate++;
        return true;
    }
    int approximate = 0;
};

// The cast is unchecked: the caller must know that the block at this index is a text block. The
// reference is good for as long as the result holds the block.
const CFoundTextBlock& TextBlockAt(const CDocumentAnalysisResult& result, int index) {
    return static_cast<const CFoundTextBlock&>(*result.GetBlock(index));
}

} // namespace

// Takes the blocks from full resolution to each factor and back again. The reduced rectangle must
// enclose the original, and so must the one restored from it; equality on the way back is not
// required.
TEST(ResultConverter, CarriesBlocksBetweenFactorsWithoutLosingARow) {
    OxObj::CPtr<Image::IImageDocument> page = BlankPage();
    OxObj::CPtr<CImagesAndObjectsStore> full = StoreAt(page.Get(), 1);
    // A text block of odd size and position, and a barcode.
    const OxObj::CRect text(5, 3, 12, 8);
    // Odd edges leave remainders when divided by 2 and 4, so rounding in the wrong direction would
    // show up as a lost row or column.
    const OxObj::CRect code(21, 15, 34, 26);
    CDocumentAnalysisResult source;
    source.AddBlock(new CFoundTextBlock(Rgn::CRegion(text), 2, false, false));
    source.AddBlock(new CFoundBarcodeBlock(CRect16::FromRect(code)));
    const Rgn::CRegion whole(OxObj::CRect(0, 0, pageWidth, pageHeight));
    for (int factor : {1, 2, 4}) {
        SCOPED_TRACE(factor);
        // Even at factor 1 this is a second store and not the full one again, since the converter
        // refuses the same store on both sides.
        OxObj::CPtr<CImagesAndObjectsStore> reduced = StoreAt(page.Get(), factor);
        CAcceptingCallback callback;
        OxObj::CPtr<CDocumentAnalysisResult> converted =
                CDocumentAnalysisResultConverter(whole, false, full.Get(), reduced.Get()).Convert(source, callback);
        ASSERT_FALSE(converted.IsNull());
        ASSERT_EQ(converted->GetBlockCount(), 2);
        // The text block raises no question. The barcode raises one at every factor, including 1.
        EXPECT_EQ(callback.approximate, 1);
        // Every pixel row and column of the block is inside the reduced block.
        const OxObj::CRect textRect = converted->GetBlock(0)->GetRect().ToRect();
        // Left and top round down, right and bottom round up. At factor 4 the rectangle (5, 3, 12,
        // 8) becomes (1, 0, 3, 2), which covers (4, 0, 12, 8) in full pixels.
        EXPECT_EQ(textRect,
                  OxObj::CRect(5 / factor, 3 / factor, (12 + factor - 1) / factor, (8 + factor - 1) / factor));
        EXPECT_EQ(TextBlockAt(*converted, 0).GetTextType(), 2);
        const OxObj::CRect codeRect = converted->GetBlock(1)->GetRect().ToRect();
        // The barcode's edges are scaled back to full pixels and checked for enclosure, so the
        // converter may make it larger than plain rounding would.
        EXPECT_LE(codeRect.top * factor, code.top);
        EXPECT_GE(codeRect.bottom * factor, code.bottom);
        EXPECT_GE(codeRect.right * factor, code.right);

        // And back: the full-resolution block holds the original.
        CAcceptingCallback back;
        // The stores change places: the reduced one is now the source and the full one the target.
        OxObj::CPtr<CDocumentAnalysisResult> restored =
                CDocumentAnalysisResultConverter(Rgn::CRegion(OxObj::CRect(0, 0, pageWidth, pageHeight)), false,
                                                 reduced.Get(), full.Get())
                        .Convert(*converted, back);
        ASSERT_FALSE(restored.IsNull());
        const OxObj::CRect again = restored->GetBlock(0)->GetRect().ToRect();
        EXPECT_LE(again.top, text.top);
        EXPECT_GE(again.bottom, text.bottom);
        EXPECT_LE(again.left, text.left);
        EXPECT_GE(again.right, text.right);
    }
}

// Both stores have factor 1, so any change of coordinates comes from the turned document alone.
TEST(ResultConverter, ThroughATurnedCopyOfThePage) {
    OxObj::CPtr<Image::IImageDocument> page = BlankPage();
    OxObj::CPtr<CImagesAndObjectsStore> plain = StoreAt(page.Get(), 1);
    OxObj::CPtr<Image::ICreateDocumentMode> turn =
            OxObj::CreateObject<Image::ICreateDocumentMode>(u"Image.CreateDocumentMode");
    turn->SetRotation(180, 1);
    OxObj::CPtr<CImagesAndObjectsStore> turned = StoreAt(page.Get(), 1);
    // Set after the store is built from the plain page. From here on the converter has to map
    // between the page and its copy turned by 180 degrees.
    turned->ModifiedDocument = page->CreateModifiedDocument(nullptr, turn.Get(), 0, u"");
    // On a 40 by 30 page a half turn maps x to 40 - x and y to 30 - y. The corner (0, 0, 4, 2)
    // thus lands at left 40 - 4 = 36 and top 30 - 2 = 28.
    EXPECT_EQ(CDocumentAnalysisResultConverter::ConvertRect(OxObj::CRect(0, 0, 4, 2), *plain, *turned),
              OxObj::CRect(36, 28, 40, 30));

    CDocumentAnalysisResult source;
    source.AddBlock(new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(0, 0, 10, 5)), 0, false, false));
    // The default callback is enough here: a text block that fits exactly is converted without
    // needing its consent.
    CDocumentAnalysisResultConverterCallback refusing;
    OxObj::CPtr<CDocumentAnalysisResult> converted =
            CDocumentAnalysisResultConverter(Rgn::CRegion(OxObj::CRect(0, 0, pageWidth, pageHeight)), true, plain.Get(),
                                             turned.Get())
                    .Convert(source, refusing);
    ASSERT_FALSE(converted.IsNull());
    ASSERT_EQ(converted->GetBlockCount(), 1);
    // The same mapping as above: left 40 - 10 = 30 and top 30 - 5 = 25, with right and bottom at
    // the page's edges.
    EXPECT_EQ(converted->GetBlock(0)->GetRect().ToRect(), OxObj::CRect(30, 25, 40, 30));
    // The toggle turns dark-on-light text into light-on-dark.
    EXPECT_TRUE(TextBlockAt(*converted, 0).IsInverted());
}

// Uses the default callback throughout, to show which cases pass without consent and which end in
// a null result.
TEST(ResultConverter, CallbackDecidesAboutApproximateAndLostBlocks) {
    OxObj::CPtr<Image::IImageDocument> page = BlankPage();
    OxObj::CPtr<CImagesAndObjectsStore> full = StoreAt(page.Get(), 1);
    OxObj::CPtr<CImagesAndObjectsStore> half = StoreAt(page.Get(), 2);
    const Rgn::CRegion whole(OxObj::CRect(0, 0, pageWidth, pageHeight));
    CDocumentAnalysisResultConverterCallback defaults;

    // No blocks: an empty result without a question.
    CDocumentAnalysisResult empty;
    OxObj::CPtr<CDocumentAnalysisResult> none =
            CDocumentAnalysisResultConverter(whole, false, full.Get(), half.Get()).Convert(empty, defaults);
    ASSERT_FALSE(none.IsNull());
    EXPECT_EQ(none->GetBlockCount(), 0);

    // The default callback refuses every barcode.
    CDocumentAnalysisResult withBarcode;
    withBarcode.AddBlock(new CFoundBarcodeBlock(CRect16::FromRect(OxObj::CRect(2, 2, 10, 10))));
    // A refused block is not just dropped: Convert gives up and returns null, so callers must
    // check the result before they use it.
    EXPECT_TRUE(CDocumentAnalysisResultConverter(whole, false, full.Get(), half.Get())
                        .Convert(withBarcode, defaults)
                        .IsNull());

    // Two overlapping text blocks come out disjoint, the first keeping the shared part.
    CDocumentAnalysisResult overlapping;
    // At factor 2 these become (0, 0, 10, 5) and (5, 2, 15, 10), the top 5 / 2 rounding down to 2.
    // Both claim columns 5 to 10 of rows 2 to 5; the block added first keeps them, so the order of
    // adding matters.
    overlapping.AddBlock(new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(0, 0, 20, 10)), 0, false, false));
    overlapping.AddBlock(new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(10, 5, 30, 20)), 0, false, false));
    OxObj::CPtr<CDocumentAnalysisResult> apart =
            CDocumentAnalysisResultConverter(whole, false, full.Get(), half.Get()).Convert(overlapping, defaults);
    ASSERT_FALSE(apart.IsNull());
    ASSERT_EQ(apart->GetBlockCount(), 2);
    EXPECT_FALSE(apart->GetBlock(0)->GetRegion().Intersects(apart->GetBlock(1)->GetRegion()));
    EXPECT_EQ(apart->GetBlock(0)->GetRect().ToRect(), OxObj::CRect(0, 0, 10, 5));

    // The constructor itself raises the error, so no call to Convert is needed.
    EXPECT_EQ(InternalErrorSourceOf([&] { CDocumentAnalysisResultConverter(whole, false, full.Get(), full.Get()); }),
              "DocumentAnalysisResultConverter");
}
