/*
 * Checks how text rows on a page become horizontal bands, each with a top, a bottom and a flag for
 * supplied text. A test draws text, calls Fill to turn the drawing into objects, may add supplied
 * words with known ascender and baseline, then asks Kernels for the bands. Drawn letters and
 * supplied words meet in one word array, so the tests can show what either source gives alone and
 * how the two combine on the same rows.
 */
#include <gtest/gtest.h>

#include "LineTests/RenderedTextPage.h"
#include "Stages/Lines/LineKernelExtractor.h"
#include "Core/Objects/XTextImageObject.h"
#include "TestSupport/TextPageObjects.h"

namespace {

const int dpi = CRenderedTextPage::Resolution;

// A drawn page with its objects and, optionally, supplied words.
class KernelPage {
public:
    KernelPage(int width, int height) : page(width, height) {}

    // Call this after drawing and before Kernels, which reads the component image out of the same
    // objects. The array receives pointers to the page's objects, not copies.
    void Fill() {
        FillTextPageObjects(page.Body(), dpi, objects);
        for (CImageObject* object = objects.Objects().First(); object != nullptr;
             object = CImageObjectList::Next(object)) {
            words.Add(object);
        }
    }
    // A supplied word of direction 0 with its ascender and baseline (-1: unset).
    void SuppliedWord(const CRectangularArea& rect, int ascender, int baseline) {
        CXTextObject record;
        record.SetRect(rect, true);
        record.SetDirection(XTD_Normal, true);
        // The flag beside each value is false exactly when the value is Unset, so a word can go in
        // with its box alone.
        record.SetAscender(ascender, ascender != CXObject::Unset);
        record.SetBaseline(baseline, baseline != CXObject::Unset);
        CXTextImageObject* word = CXTextImageObject::Create(record);
        // The same object is linked into the list and entered in the array; the extractor is given
        // the array.
        supplied.AddLast(word);
        words.Add(word);
    }
    OxObj::CArray<CLineKernel> Kernels(bool detail) {
        const Rgn::CRegion area(OxObj::CRect(0, 0, page.Image().width(), page.Image().height()));
        // At 300 dpi the integer quotient dpi / 100 is 3, the number the blank-page test passes
        // directly.
        CLineKernelExtractor extractor(area, *objects.BlackComponentsImage(), words, dpi, dpi / 100, detail);
        OxObj::CArray<CLineKernel> kernels;
        extractor.ExtractKernels(kernels);
        return kernels;
    }

    CRenderedTextPage page;
    CExtractedImageObjects objects;
    CImageObjectList supplied;
    OxObj::CArray<CImageObject*> words;
};

} // namespace

TEST(LineKernelExtractor, AreaWithoutTextHasNoKernels) {
    KernelPage page(400, 300);
    page.Fill();
    EXPECT_TRUE(page.Kernels(false).IsEmpty());
    // The helper covers ExtractKernels alone, so the single-kernel search needs its own extractor;
    // with no text it answers with a null pointer.
    const Rgn::CRegion area(OxObj::CRect(0, 0, 400, 300));
    CLineKernelExtractor extractor(area, *page.objects.BlackComponentsImage(), page.words, dpi, 3, false);
    EXPECT_EQ(extractor.FindSingleKernel(), nullptr);
}

TEST(LineKernelExtractor, TextLinesGiveOneKernelEachSortedByBottom) {
    KernelPage page(1600, 500);
    page.page.Text(60, 150, QStringLiteral("The quick brown fox jumps"), 12);
    page.page.Text(60, 300, QStringLiteral("over the lazy dog again"), 12);
    page.Fill();
    const OxObj::CArray<CLineKernel> kernels = page.Kernels(false);
    ASSERT_EQ(kernels.Size(), 2);
    EXPECT_LT(kernels[0].bottom, kernels[1].bottom);
    for (int i = 0; i < 2; i++) {
        const int baseline = i == 0 ? 150 : 300;
        EXPECT_NEAR(kernels[i].bottom, baseline, 4);
        // The x-height of 12-point text at 300 dpi, about 26 pixels.
        EXPECT_NEAR(kernels[i].bottom - kernels[i].top, 28, 8);
        EXPECT_FALSE(kernels[i].isText);
    }
}

TEST(LineKernelExtractor, SuppliedWordsGiveTextKernelsFromAscenderToBaseline) {
    KernelPage page(800, 400);
    page.Fill();
    // The box runs from 100 to 160, but the kernel must run from 110 to 150, which shows that the
    // box gives way to the ascender and baseline.
    page.SuppliedWord({100, 100, 300, 160}, 110, 150);
    // Without ascender and baseline a word weighs a quarter over its whole box.
    page.SuppliedWord({100, 250, 300, 300}, CXObject::Unset, CXObject::Unset);
    const OxObj::CArray<CLineKernel> kernels = page.Kernels(false);
    ASSERT_EQ(kernels.Size(), 2);
    EXPECT_EQ(kernels[0].top, 110);
    EXPECT_EQ(kernels[0].bottom, 150);
    EXPECT_TRUE(kernels[0].isText);
    EXPECT_EQ(kernels[1].top, 250);
    EXPECT_EQ(kernels[1].bottom, 300);
}

TEST(LineKernelExtractor, ProfileLineTouchingSuppliedTextGivesWayToIt) {
    for (bool detail : {false, true}) {
        SCOPED_TRACE(detail);
        KernelPage page(1600, 300);
        page.page.Text(60, 150, QStringLiteral("The quick brown fox jumps"), 12);
        page.Fill();
        // A supplied word over the same rows, a little higher than the letters.
        page.SuppliedWord({1200, 110, 1400, 160}, 115, 151);
        const OxObj::CArray<CLineKernel> kernels = page.Kernels(detail);
        // Letters and supplied word share rows, so two sources must still yield one kernel in both
        // modes.
        ASSERT_EQ(kernels.Size(), 1);
        if (!detail) {
            // The text kernel replaces the profile line.
            EXPECT_EQ(kernels[0].top, 115);
            EXPECT_EQ(kernels[0].bottom, 151);
            EXPECT_TRUE(kernels[0].isText);
        } else {
            // The union of both.
            EXPECT_LE(kernels[0].top, 115);
            // Inequalities, because the letters' own band may reach beyond the word's 115 to 151.
            EXPECT_GE(kernels[0].bottom, 151);
        }
    }
}
