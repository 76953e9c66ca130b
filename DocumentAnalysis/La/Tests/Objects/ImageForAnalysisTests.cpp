#include <gtest/gtest.h>

#include <vector>

#include "Page/Images/ImageForAnalysis.h"
#include "TestSupport/InternalErrorCatcher.h"

namespace {

class CFakeDocument : public IAnalysisImageDocument {
public:
    // The defaults describe a level page with equal resolutions; both denominators are 1, so the
    // ratios are defined before a test sets anything.
    int horizontal = 300;
    int vertical = 300;
    int skewNumerator = 0;
    int skewDenominator = 1;
    int transformationKind = 0;
    int transformationNumerator = 0;
    int transformationDenominator = 1;

    int GetWidth() const override { return 100; }
    int GetHeight() const override { return 100; }
    int GetHorizontalResolution() const override { return horizontal; }
    int GetVerticalResolution() const override { return vertical; }
    void GetSkewAngle(int& numerator, int& denominator) const override {
        numerator = skewNumerator;
        denominator = skewDenominator;
    }
    int GetTransformation(int& numerator, int& denominator) const override {
        numerator = transformationNumerator;
        denominator = transformationDenominator;
        return transformationKind;
    }
};

// An image of the given width whose rows are lists of (start, end) runs.
OxObj::CPtr<CRLEImageData> ImageOf(int width, const std::vector<std::vector<std::pair<int, int>>>& rows) {
    // Create needs the size in words before anything is written: one per run and one for the
    // terminator of each row. The rows {(0,5),(6,10)} and {} need 3 + 1 = 4.
    int words = 0;
    for (const auto& row : rows) {
        words += static_cast<int>(row.size()) + 1;
    }
    OxObj::CPtr<CRLEImageData> image = CRLEImageData::Create(words);
    image->SetWidth(width);
    image->SetHeight(static_cast<int>(rows.size()));
    RLELine::CRun* word = image->Rows();
    // Each row ends with the run (32767, -1), even a row without runs, so rows can be told apart
    // without a table of offsets.
    for (const auto& row : rows) {
        for (const auto& run : row) {
            *word++ = RLELine::CRun{static_cast<std::int16_t>(run.first), static_cast<std::int16_t>(run.second)};
        }
        *word++ = RLELine::CRun{32767, -1};
    }
    return image;
}

} // namespace

TEST(ImageForAnalysis, ResolutionSkewAndBinarisedImage) {
    OxObj::CPtr<CFakeDocument> document(new CFakeDocument());
    // The skew is now 45/1 degrees, whose tangent is 1.
    document->skewNumerator = 45;
    OxObj::CPtr<CImageForAnalysis> view(new CImageForAnalysis(document.Get()));
    EXPECT_EQ(view->GetResolution(), 300);
    EXPECT_NEAR(view->GetSkewTangent(), 1.0, 1e-12);
    EXPECT_FALSE(view->HasSkewRotation());
    EXPECT_EQ(InternalErrorSourceOf([&] { view->GetBinarisedImage(); }), "ImageForAnalysis");
    // With 300 by 600 there is no single resolution to return, so the query raises an error.
    document->vertical = 600;
    EXPECT_EQ(InternalErrorSourceOf([&] { view->GetResolution(); }), "ImageInfo");
    document->transformationKind = 1;
    // 90/2 is 45 and is accepted, while 44/2 = 22 below is refused.
    document->transformationNumerator = 90;
    document->transformationDenominator = 2;
    EXPECT_TRUE(view->HasSkewRotation());
    document->transformationNumerator = 44;
    EXPECT_EQ(InternalErrorSourceOf([&] { view->HasSkewRotation(); }), "ImageDocument");

    OxObj::CPtr<CFakeDocument> level(new CFakeDocument());
    OxObj::CPtr<CImageForAnalysis> levelView(new CImageForAnalysis(level.Get()));
    EXPECT_EQ(levelView->GetSkewTangent(), 0.0);
}

TEST(ImageForAnalysis, NullDocumentIsInternalError) {
    EXPECT_EQ(InternalErrorSourceOf([] { CImageForAnalysis view(static_cast<IAnalysisImageDocument*>(nullptr)); }),
              "Object");
}

TEST(ImageForAnalysis, RunLengthImageValidity) {
    struct Case {
        int width;
        std::vector<std::vector<std::pair<int, int>>> rows;
        bool valid;
    };
    // Rejected here are a width of 32767, the empty run (5,5), a run that starts where the last
    // one ended, a run ending at 11 in a width of 10, and runs out of order. A row without runs is
    // valid.
    const Case cases[] = {
            {10, {{{0, 5}, {6, 10}}, {}}, true}, {32767, {{}}, false},     {10, {{{5, 5}}}, false},
            {10, {{{0, 5}, {5, 9}}}, false},     {10, {{{0, 11}}}, false}, {10, {{{4, 6}, {1, 2}}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidRunLengthImage(ImageOf(c.width, c.rows).Get()), c.valid) << c.width;
    }
    // A missing image counts as valid, so callers must test for null themselves.
    EXPECT_TRUE(IsValidRunLengthImage(nullptr));
}
