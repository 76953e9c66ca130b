/*
 * Measures the direction of the text in a page's words and redraws the page so that its lines run
 * level. CreateStraightImage drives the order: it picks words, cuts them into rectangles, measures
 * an angle in each, and passes the angles to the line model, whose smoothed grid becomes the steps
 * of the drawing. Word rectangles and segments are in pixels of the reduced page image, while the
 * displacement grid has the source's size. The members pageImage and reduction link the stages, so
 * both are set before words are selected and measured.
 */
#include "Stages/CorrectedImages/StraightLinesExpert.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/Extraction/ExtractedImageObjects.h"
#include "Core/Objects/SimpleImageObject.h"
#include "Core/Session/LAHeapManager.h"
#include "Host/ImageServices.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Page/Results/DocumentAnalysisResult.h"
#include "Stages/CorrectedImages/StraightImageCreator.h"
#include "Stages/CorrectedImages/StraightLinesShadowExpert.h"

namespace {

// Words whose letter quality is below the middle of the scale are not measured.
constexpr int WordQualityLevel = 512;
// Letters of one word lie side by side, their gap at most a quarter of the smaller
// letter's height.
constexpr double LetterGapFraction = 0.25;
// A word four times wider than high shows two directions, one 1.8 times wider one.
constexpr double SplitWordRatio = 4.0;
constexpr double WholeWordRatio = 1.8;
// The slopes tried around the fitted one: -0.2 up to 0.2 in steps of 0.02.
constexpr double SlopeSpread = 0.2;
constexpr double SlopeStep = 0.020000000000000004;
// Where the progress stands once the image is redrawn.
constexpr int RenderedPosition = 90;
// Black-and-white sources are straightened as grey and binarised at half grey.
constexpr int BinariseThreshold = 127;
// A tiny term that keeps the line fit's determinant off zero.
constexpr double FitEpsilon = 10 * DBL_EPSILON; // 5 x 2^-51

// The colour image is preferred and the plain one is the fallback. Both error branches yield null,
// which the constructor tests before it reads any size.
Image::IImage* SourceImageOf(Image::IImageDocument* document) {
    if (document == nullptr) {
        OX_INTERNAL_ERROR_AT("StraightLinesExpert", 23);
        return nullptr;
    }
    Image::IImage* image = document->GetColorImage();
    if (image == nullptr) {
        image = document->GetImage();
    }
    if (image == nullptr) {
        OX_INTERNAL_ERROR_AT("StraightLinesExpert", 25);
    }
    return image;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int RoundAway(double value) { return static_cast<int>(std::lround(value)); }

// The least-squares line y = slope x + intercept through the black pixels.
struct CFittedLine {
    double slope;
    double intercept;
};

// Each black pixel counts as one point, so long strokes weigh more than thin ones. The pixels
// (0,0) and (2,1) give n=2, sx=2, sy=1, sxx=4, sxy=2, hence slope (4-2)/4 = 0.5 and intercept 0.
CFittedLine FitLine(const CRLEImageBody& segment) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int y = 0; y < segment.Height(); y++) {
        for (const RLELine::CRun* run = segment.RowStart(y); !run->IsTerminator(); run++) {
            for (int x = run->start; x < run->End(); x++) {
                n += 1;
                sx += x;
                sy += y;
                sxx += static_cast<double>(x) * x;
                sxy += static_cast<double>(x) * y;
            }
        }
    }
    // Without ink, or with ink in a single column, the exact determinant is 0. Both numerators are
    // 0 as well, so the added term turns 0/0 into slope 0 and intercept 0.
    const double determinant = n * sxx - sx * sx + FitEpsilon;
    return CFittedLine{(n * sxy - sx * sy) / determinant, (sxx * sy - sx * sxy) / determinant};
}

// How sharply the ink gathers into rows when it is read along the slope through the
// point (x, y): the black pixels are projected along the slope onto the vertical
// through x, and the profile's energy (the sum of its squared counts) is the score. A
// line of text read along its own direction packs its ink into the fewest rows.
std::int64_t ScoreSlope(const CRLEImageBody& segment, double y, double x, double slope) {
    // An upper bound on how far the slope can shift a pixel up or down, with 2 rows to spare for
    // rounding.
    const int reach = static_cast<int>(std::ceil(std::fabs(slope) * (segment.Width() + std::fabs(x)))) + 2;
    // Moves the projected rows to non-negative indices. The height y shifts all pixels alike, so
    // it places the profile in the array and does not change the shape of the profile.
    const int offset = reach - RoundAway(y) + segment.Height();
    std::vector<std::int64_t> profile(2 * (segment.Height() + reach) + 1, 0);
    for (int i = 0; i < segment.Height(); i++) {
        for (const RLELine::CRun* run = segment.RowStart(i); !run->IsTerminator(); run++) {
            for (int column = run->start; column < run->End(); column++) {
                const int row = RoundAway(i - slope * (column - x)) + offset;
                // With y between 0 and the height the index fits the array. A fitted line can pass
                // outside the segment, though, and the clamp then gathers the overshooting pixels
                // in the end rows.
                profile[std::clamp(row, 0, static_cast<int>(profile.size()) - 1)]++;
            }
        }
    }
    std::int64_t energy = 0;
    for (const std::int64_t count : profile) {
        // Squaring rewards concentration: 12 pixels in one row score 144, the same 12 spread over
        // three rows of 4 score 48.
        energy += count * count;
    }
    return energy;
}

} // namespace

CStraightLinesExpert::CStraightLinesExpert(Image::IImageDocument* document, const CProgressRange& range)
    : sourceImage(SourceImageOf(document)), monitor(range) {
    if (sourceImage.IsNull()) {
        return;
    }
    Image::IImageInfo* info = sourceImage->GetInfo();
    width = info->GetWidth();
    height = info->GetHeight();
    resolution = info->GetHorizontalResolution();
    // The document cannot be null here: a null one gave a null image, and the constructor has
    // returned above.
    deshade = !document->HasCleanBackground();
}

// Cancelling is looked at once, after the model is built and before the costly drawing. The order
// of the first steps matters: SelectWords scales the pictures by reduction, and MeasureSegments
// cuts its rectangles out of pageImage.
OxObj::CPtr<Image::IImage> CStraightLinesExpert::CreateStraightImage(const CDocumentAnalysisResult& result,
                                                                     CImagesAndObjectsStore& store) {
    CExtractedImageObjects& objects = store.GetExtractedObjects();
    pageImage = objects.GetComponentsImage().ToRLEImage();
    reduction = store.GetReductionFactor();
    const std::vector<CRectangularArea> words = SelectWords(result, store);
    MeasureSegments(SplitWordRects(words));
    CAngleGrid angles(pageImage->Width(), pageImage->Height());
    // BuildLineModel may leave the grid half filled when it fails, so the grid is dropped here and
    // not used further.
    if (!BuildLineModel(segments, angles) || monitor.IsCancelled()) {
        return sourceImage;
    }
    SmoothAngleGrid(angles);
    CDisplacementGrid steps(width, height);
    // Spreads each angle cell over reduction x reduction displacement cells, which takes the field
    // from the reduced page to the source's scale.
    FillDisplacementGrid(angles, steps, reduction);
    OxObj::CPtr<Image::IImage> straight = RenderStraightImage(steps);
    monitor.SetProgress(RenderedPosition);
    // The source's kind decides, so a black-and-white page that was drawn through a grey copy is
    // not deshaded, nor is a colour one.
    if (deshade && sourceImage->GetColorKind() == Image::CK_Gray) {
        straight = DeshadeImage(straight.Get());
    }
    monitor.ReportCurrent();
    return straight;
}

// Has a side effect on the store: rejected words are deleted from its object list, not just left
// out of the returned rectangles.
std::vector<CRectangularArea> CStraightLinesExpert::SelectWords(const CDocumentAnalysisResult& result,
                                                                CImagesAndObjectsStore& store) {
    // Words inside pictures say nothing about the text lines.
    OxObj::CArray<OxObj::CRect> pictureRects;
    for (int i = 0; i < result.GetBlockCount(); i++) {
        const CFoundBlock* block = result.GetBlock(i);
        if (block->GetKind() == FBK_Picture) {
            OxObj::CArray<OxObj::CRect> rects;
            block->GetRegion().GetRects(rects);
            for (const OxObj::CRect& rect : rects) {
                pictureRects.Add(rect);
            }
        }
    }
    OxObj::CPtr<Image::IRegion> pictures;
    {
        CCallerMemoryScope callerMemory;
        pictures = OxObj::CreateObject<Image::IRegion>(u"Image.Region");
        pictures->SetRects(pictureRects);
        // The block regions are in source pixels and the word rectangles in reduced ones. With a
        // reduction of 4, a picture spanning 400 to 800 covers 100 to 200 here.
        pictures->Scale(1, reduction, 1, reduction);
    }
    CExtractedImageObjects& objects = store.GetExtractedObjects();
    // Objects leave the list below: the map over it is no longer valid.
    objects.ResetObjectsMap();
    CImageObjectList& list = objects.Objects();
    std::vector<CRectangularArea> words;
    for (CImageObject* object = list.First(); object != nullptr;) {
        // Fetched before the object may be deleted, as the link to the next one cannot be read
        // from a deleted object.
        CImageObject* next = CImageObjectList::Next(object);
        const auto* word = AsWordObject(object);
        // A list entry that is not a word ends the selection: the rectangles gathered so far go
        // back ungrouped and the rest of the list stays as it is.
        if (word == nullptr) {
            OX_INTERNAL_ERROR_AT("StraightLinesExpert", 157);
            return words;
        }
        // Touching a picture is enough to be rejected; the word need not lie inside it. A quality
        // of exactly 512 is kept.
        if (pictures->IntersectsRect(object->Rect().ToRect()) || word->GetLetterQuality() < WordQualityLevel) {
            object->Delete();
        } else {
            words.push_back(object->Rect());
        }
        object = next;
    }
    return GroupLettersIntoWords(words);
}

// Takes the letters by value because it sorts them. Going from left to right, each letter either
// widens a word already begun or starts a new one; two words already begun are not merged with
// each other.
std::vector<CRectangularArea> CStraightLinesExpert::GroupLettersIntoWords(std::vector<CRectangularArea> letters) {
    std::sort(letters.begin(), letters.end(),
              [](const CRectangularArea& a, const CRectangularArea& b) { return a.left < b.left; });
    std::vector<CRectangularArea> words;
    for (const CRectangularArea& letter : letters) {
        CRectangularArea* joined = nullptr;
        for (CRectangularArea& word : words) {
            const int smaller = std::min(word.Height(), letter.Height());
            const int overlap = std::min(word.bottom, letter.bottom) - std::max(word.top, letter.top);
            const int gap = letter.left - word.right;
            // For a word 20 high and a letter 16 high, the shared height must be at least 8 and
            // the gap at most 4. A letter overlapping the word sideways has a negative gap and
            // passes. The loop runs on after a match, so the word begun last wins when several
            // fit.
            if (overlap * 2 >= smaller && gap <= std::max(1, smaller) * LetterGapFraction) {
                joined = &word;
            }
        }
        if (joined == nullptr) {
            words.push_back(letter);
        } else {
            joined->left = std::min(joined->left, letter.left);
            // The box grows with its letters, so on a sloping line it becomes taller than any one
            // of them. Comparing with the smaller height above keeps the overlap test tied to
            // letter size.
            joined->top = std::min(joined->top, letter.top);
            joined->right = std::max(joined->right, letter.right);
            joined->bottom = std::max(joined->bottom, letter.bottom);
        }
    }
    return words;
}

std::vector<CRectangularArea> CStraightLinesExpert::SplitWordRects(const std::vector<CRectangularArea>& words) {
    std::vector<CRectangularArea> rects;
    for (const CRectangularArea& word : words) {
        const double w = word.Width();
        const double h = word.Height();
        // At height 20, a width of 100 is split (80 <= 100), a width of 40 stays whole (36 <= 40),
        // and a width of 30 is dropped, being too square to show a direction.
        if (h * SplitWordRatio <= w) {
            // The halves meet at this column without sharing it, since right edges are exclusive.
            // An odd width gives the extra column to the right half: 101 columns from 10 split at
            // 60 into 50 and 51.
            const int middle = word.left + word.Width() / 2;
            rects.emplace_back(word.left, word.top, middle, word.bottom);
            rects.emplace_back(middle, word.top, word.right, word.bottom);
        } else if (h * WholeWordRatio <= w) {
            rects.push_back(word);
        }
    }
    return rects;
}

// Replaces the previous measurements. The angle comes from the uncut rectangle, whose parts off
// the page read as empty, while the stored right and bottom are capped at the page's last column
// and row.
void CStraightLinesExpert::MeasureSegments(const std::vector<CRectangularArea>& rects) {
    segments.clear();
    const int lastColumn = pageImage->Width() - 1;
    const int lastRow = pageImage->Height() - 1;
    for (const CRectangularArea& rect : rects) {
        const double angle = EstimateAngle(*CreateRectImage(rect));
        segments.push_back(CLineSegment{rect.left, rect.top, std::min<int>(lastColumn, rect.right),
                                        std::min<int>(lastRow, rect.bottom), angle});
    }
}

// Copies the rectangle's ink into an image of its own, with coordinates starting at 0. An empty
// rectangle still gives a 1 x 1 image without ink, so the measuring code has at least one row to
// read.
OxObj::CPtr<CRLEImageBody> CStraightLinesExpert::CreateRectImage(const CRectangularArea& rect) const {
    const int rectWidth = std::max(0, rect.Width());
    const int rectHeight = std::max(0, rect.Height());
    OxObj::CPtr<CRLEImageBody> image(new CRLEImageBody(std::max(1, rectWidth), std::max(1, rectHeight)));
    for (int y = 0; y < image->Height(); y++) {
        // A row of w pixels holds at most (w + 1) / 2 separate runs, and the terminator needs one
        // more place. For w = 5 that makes 4, and 5 are allocated.
        RLELine::CRun* row = image->AllocRow((rectWidth + 3) / 2 + 1);
        const int pageRow = rect.top + y;
        // Rows above or below the page have no source row to crop, so they get just the
        // terminator.
        if (pageRow < 0 || pageRow >= pageImage->Height() || rectHeight == 0) {
            *row = RLELine::Terminator;
            image->CommitRow(row + 1);
            continue;
        }
        // The shift by -rect.left makes columns relative to the rectangle: with left at 40, a run
        // starting at 43 starts at 3. Crop's result marks the end of the written runs for
        // CommitRow.
        image->CommitRow(RLELine::Crop(pageImage->RowStart(pageRow), rect.left, rect.right, row, -rect.left, 1));
    }
    return image;
}

// Works in two stages: the line fit gives a first slope, which letter shapes can pull off the true
// direction, and a search around it picks the slope whose row profile is sharpest.
double CStraightLinesExpert::EstimateAngle(const CRLEImageBody& segment) {
    const CFittedLine line = FitLine(segment);
    const double s = line.slope;
    const double b = line.intercept;
    const double cx = segment.Width() / 2;
    const double cy = segment.Height() / 2;
    // The foot of the perpendicular from the centre onto the fitted line.
    const double footX = (cx + s * cy - s * b) / (1 + s * s);
    // This point lies on the fitted line, as footY equals s * footX + b. It serves as the pivot in
    // ScoreSlope: footX is the vertical projected onto, and footY positions the profile.
    const double footY = (s * cx + s * s * cy + b) / (1 + s * s);
    double bestSlope = s;
    std::int64_t bestScore = 0;
    bool first = true;
    // The offsets are added to the slope, not to the angle: a fitted slope of 0.1 is tested from
    // -0.1 to about 0.3.
    for (double offset = -SlopeSpread; offset <= SlopeSpread; offset += SlopeStep) {
        const std::int64_t score = ScoreSlope(segment, footY, footX, s + offset);
        // The first candidate is taken whatever its score. After that a strictly higher score is
        // needed, so among equals the smallest slope stays.
        if (first || score > bestScore) {
            bestScore = score;
            bestSlope = s + offset;
            first = false;
        }
    }
    // Rows count downwards, so a positive angle means text that sinks to the right.
    return std::atan2(bestSlope, 1.0);
}

OxObj::CPtr<Image::IImage> CStraightLinesExpert::RenderStraightImage(const CDisplacementGrid& grid) {
    CCallerMemoryScope callerMemory;
    switch (sourceImage->GetColorKind()) {
    case Image::CK_Gray:
    case Image::CK_Color:
        return CStraightImageCreator(sourceImage.Get(), grid).Create();
    // The creator takes grey or colour images, hence the detour through a grey copy; binarising
    // afterwards gives the caller the same kind of image as the source.
    case Image::CK_BlackWhite: {
        OxObj::CPtr<Image::IImageTransformationServices> transformations =
                OxObj::CreateObject<Image::IImageTransformationServices>(u"Image.ImageTransformationServices");
        OxObj::CPtr<Image::IImage> grey;
        transformations->GrayCopy(grey, sourceImage.Get());
        OxObj::CPtr<Image::IImage> straight = CStraightImageCreator(grey.Get(), grid).Create();
        OxObj::CPtr<Image::IImage> binarised;
        transformations->Binarize(binarised, straight.Get(), BinariseThreshold);
        return binarised;
    }
    default:
        OX_INTERNAL_ERROR_AT("StraightLinesExpert", 870);
        // The null passes through CreateStraightImage, which asks for deshading on grey sources
        // and so does not hand it on.
        return OxObj::CPtr<Image::IImage>();
    }
}

// Runs on the straightened image, because the correction is computed per column of the image it is
// applied to.
OxObj::CPtr<Image::IImage> CStraightLinesExpert::DeshadeImage(Image::IImage* image) {
    CCallerMemoryScope callerMemory;
    return CStraightLinesShadowExpert(image).CreateDeshadedImage();
}
