/*
 * Judges whether a region shows light content on a dark ground, on a scale from 0 (no) to 4 (yes)
 * with 2 for undecided. Detect first rates the region by the areas of its white and normal letters
 * and by the zones that cover it. Ratings 1 to 3 are then put to the row test, which compares
 * black and white runs row by row, provided an image is given. A row answer other than 2 replaces
 * the object rating and gives a milder quality. The page test stands apart: it counts black pixels
 * first and compares the text areas of the two object lists only when that does not settle it.
 */
#include "Stages/Pictures/InversionDetector.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Exception.h"
#include "Core/Objects/ImageObjectLegacy.h"
#include "Core/Objects/LineImageObject.h"
#include "Stages/Pictures/RunPixels.h"

namespace {

// Letters count from this class quality on, and while their mask quality stays at most 512.
constexpr int countedClassQuality = 341;
constexpr int countedMaskQuality = 512;
// Legacy objects: text classes, the picture-like class that excludes them, the white bit.
constexpr std::uint32_t legacyTextClass = 0x40000000;
constexpr std::uint32_t legacyLetterClasses = 0x6400;
constexpr std::uint32_t legacyExcludedClass = 0x8000;
constexpr std::uint32_t legacyWhiteClass = 0x800000;
// The white flag of image objects: found on a dark ground.
constexpr std::uint32_t lightOnDarkFlag = 0x1;

// fraction x value rounded to the nearest integer, halves away from zero.
long long RoundedShare(const OxObj::rational& fraction, long long value) {
    // Widened to 64 bits before multiplying, since areas times a numerator can pass the int range.
    // Half the denominator is added before the truncating division: 3/10 of 1005 is 3015 / 10, and
    // (3015 + 5) / 10 gives 302.
    const long long product = static_cast<long long>(fraction.numerator) * value;
    const long long denominator = fraction.denominator;
    return product >= 0 ? (product + denominator / 2) / denominator : (product - denominator / 2) / denominator;
}

bool IsCountedWord(const CImageObject& object) {
    return GetTextQuality(object) >= countedClassQuality && GetBit15Quality(object) <= countedMaskQuality;
}

// Rows of the row test by how much of the region's width they fill.
struct CRowClasses {
    // A row enters at most one class, the highest it passes. For a width of 200 the limits are
    // 190, 182 and 160, so a row filled to 185 counts in full91 alone.
    int full95 = 0;
    int full91 = 0;
    int full80 = 0;
    long long longRuns = 0;

    // Counts one row's runs: runs longer than longRun add to the long total, and
    // the row's total length puts it into a class.
    void AddRow(const RLELine::CRun* runs, int longRun, int t95, int t91, int t80) {
        int total = 0;
        for (; !runs->IsTerminator(); runs++) {
            const int length = runs->End() - runs->start;
            total += length;
            if (length > longRun) {
                longRuns += length;
            }
        }
        if (total > t95) {
            full95++;
        } else if (total > t91) {
            full91++;
        } else if (total > t80) {
            full80++;
        }
    }

    // With too few full rows the 91 % rows count as full; the rest are the others.
    int SettleRest(int height) {
        // Too few means under a thirtieth of the height: for 300 rows, 9 are too few and 10 are
        // enough. This changes full95, so it must run once, after the last AddRow and before
        // full95 is compared.
        if (30 * full95 < height) {
            full95 += full91;
            return full80;
        }
        return full91 + full80;
    }
};

} // namespace

CInversionDetector::CInversionDetector()
    : sureAreaFraction(3, 10), areaFraction(1, 10), runFraction(1, 16), rowFraction(1, 10) {}

void CInversionDetector::SetSureAreaFraction(const OxObj::rational& fraction) {
    if (fraction.numerator < 0) {
        OX_INTERNAL_ERROR_AT("InversionDetector.h", 124);
    }
    sureAreaFraction = fraction;
}

void CInversionDetector::SetAreaFraction(const OxObj::rational& fraction) {
    if (fraction.numerator < 0) {
        OX_INTERNAL_ERROR_AT("InversionDetector.h", 135);
    }
    areaFraction = fraction;
}

bool CInversionDetector::IsCounted(const CImageObject& object) {
    switch (object.Kind()) {
    case IOK_Simple:
    case IOK_NonRectangularSimple:
    case IOK_XText:
        return IsCountedWord(object);
    case IOK_Line: {
        const CLineImageObject& line = static_cast<const CLineImageObject&>(object);
        // Only a line of exactly one word is judged by that word's qualities; every other line
        // counts as it is.
        if (line.Words.Size() != 1 || line.Words[0] == nullptr) {
            return true;
        }
        return IsCountedWord(*line.Words[0]);
    }
    case IOK_Old: {
        const CImageObjectClassBits bits = static_cast<const COldImageObject&>(object).ClassBits();
        // The text class counts even beside the excluded class; the letter classes count only
        // without it.
        return bits.HasAny(legacyTextClass) || (bits.HasAny(legacyLetterClasses) && !bits.HasAny(legacyExcludedClass));
    }
    default:
        OX_INTERNAL_ERROR_AT("InversionDetector", 105);
        return false;
    }
}

bool CInversionDetector::IsWhite(const CImageObject& object) {
    switch (object.Kind()) {
    case IOK_Simple:
    case IOK_NonRectangularSimple:
    case IOK_XText:
    case IOK_Line:
        return (object.Flags() & lightOnDarkFlag) != 0;
    case IOK_Old:
        return static_cast<const COldImageObject&>(object).ClassBits().HasAny(legacyWhiteClass);
    default:
        OX_INTERNAL_ERROR_AT("InversionDetector", 52);
        return false;
    }
}

int CInversionDetector::RateObjects(const Rgn::CRegion& region, const OxObj::CArray<CImageObject*>& objects,
                                    const OxObj::CArray<CImageObject*>& zones) const {
    const long long area = region.Area();
    const int bottom = region.GetBoundingRect().bottom;
    long long zoneCover = 0;
    for (const CImageObject* zone : zones) {
        // Stopping here relies on the zones being sorted by top; the object loop below needs the
        // same order, or objects inside the region would be missed.
        if (zone->top >= bottom) {
            break;
        }
        zoneCover += zone->GetIntersectionArea(region);
    }
    // Zones over more than three quarters of the region decide alone, before any letter is looked
    // at. Where zones overlap, the shared area is added once for each.
    if (4 * zoneCover > 3 * area) {
        return 4;
    }
    long long white = 0;
    long long normal = 0;
    for (const CImageObject* object : objects) {
        if (object->top >= bottom) {
            break;
        }
        if (!IsCounted(*object)) {
            continue;
        }
        (IsWhite(*object) ? white : normal) += object->GetIntersectionArea(region);
    }
    const long long sure = RoundedShare(sureAreaFraction, area);
    const long long leaning = RoundedShare(areaFraction, area);
    // If either side passes the limit the larger one wins, and a tie goes to normal. With the
    // default fractions and an area of 1000 the limits are 300 and 100: white 350 against normal
    // 320 gives 4, white 120 against normal 110 gives 3, and 100 on both sides gives 2.
    if (normal > sure || white > sure) {
        return white > normal ? 4 : 0;
    }
    if (normal > leaning || white > leaning) {
        return white > normal ? 3 : 1;
    }
    return 2;
}

int CInversionDetector::RateRows(const Rgn::CRegion& region, const CRLEImageBody& image) const {
    const OxObj::CRect bounds = region.GetBoundingRect();
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) {
        return 2;
    }
    const int longRun = width / 3;
    const int t95 = 19 * width / 20;
    const int t91 = 91 * width / 100;
    const int t80 = 4 * width / 5;
    Rgn::CRegion rows = region;
    CRowClasses black;
    CRowClasses white;
    OxObj::CArray<RLELine::CRun> blackRuns;
    OxObj::CArray<RLELine::CRun> inverted;
    OxObj::CArray<RLELine::CRun> whiteRuns;
    for (int y = bounds.top; y < bounds.bottom; y++) {
        RegionRowRuns(image, rows, y, blackRuns);
        black.AddRow(blackRuns.Ptr(), longRun, t95, t91, t80);
        // The white runs: the complement of those black runs, clipped to the bounds.
        inverted.SetSize(blackRuns.Size() + 2);
        // The complement spans the whole image width, so it has to be cropped to the bounds before
        // its lengths are compared with limits taken from the region's width.
        RLELine::Invert(blackRuns.Ptr(), inverted.Ptr(), image.Width(), 1);
        whiteRuns.SetSize(inverted.Size());
        RLELine::Crop(inverted.Ptr(), bounds.left, bounds.right, whiteRuns.Ptr(), 0, 1);
        white.AddRow(whiteRuns.Ptr(), longRun, t95, t91, t80);
    }
    // Both sides are settled before the tests below, which read the full95 counts this may raise.
    const int whiteRest = white.SettleRest(height);
    const int blackRest = black.SettleRest(height);
    const long long longLimit = static_cast<long long>(width / 3) * (height / 4);
    // Long runs decide only when one side has more than four times the other's; otherwise the full
    // rows are asked. For 300 by 400 pixels the limit is 100 x 100 = 10000, so 12001 black against
    // 3000 white gives 3.
    if (black.longRuns > longLimit || white.longRuns > longLimit) {
        if (black.longRuns > 4 * white.longRuns) {
            return 3;
        }
        if (white.longRuns > 4 * black.longRuns) {
            return 1;
        }
    }
    const int mostFull = std::max(white.full95, black.full95);
    if (30 * mostFull < height) {
        return 2;
    }
    if (white.full95 > height / 4 || black.full95 > height / 4) {
        if (black.full95 > 2 * white.full95) {
            return 3;
        }
        if (white.full95 > 2 * black.full95) {
            return 1;
        }
    }
    // The limit is a share of the rows that neither side fills: of 400 rows with 60 black and 40
    // white, 300 remain and the default tenth is 30. The side with more nearly full rows wins only
    // if its own full rows reach a thirtieth of the height.
    const long long restLimit = RoundedShare(rowFraction, height - black.full95 - white.full95);
    if (whiteRest > restLimit || blackRest > restLimit) {
        const bool enoughBlack = 30 * black.full95 >= height;
        const bool enoughWhite = 30 * white.full95 >= height;
        if (blackRest > whiteRest && enoughBlack) {
            return 3;
        }
        if (blackRest <= whiteRest && enoughWhite) {
            return 1;
        }
    }
    // Cross-multiplied to compare fractions without rounding. At the default 1/16 and 400 rows, 24
    // full rows stay undecided (384 < 400) while 25 go on to the final comparison, where a tie
    // gives 1.
    if (static_cast<long long>(mostFull) * runFraction.denominator <
        static_cast<long long>(height) * runFraction.numerator) {
        return 2;
    }
    return white.full95 < black.full95 ? 3 : 1;
}

namespace {

CQuality QualityOfRating(int rating) {
    switch (rating) {
    case 0:
    case 1:
        return CQuality::Minimum;
    case 2:
        return CQuality::Level(512);
    case 3:
    case 4:
        return CQuality::Maximum;
    default:
        OX_INTERNAL_ERROR_AT("InversionDetector", 366);
        return CQuality::Minimum;
    }
}

// Row answers stay 256 to either side of the undecided 512, whereas object ratings go to the
// minimum or maximum.
CQuality QualityOfRowAnswer(int answer) {
    switch (answer) {
    case 0:
    case 1:
        return CQuality::Level(256);
    case 2:
        return CQuality::Level(512);
    case 3:
    case 4:
        return CQuality::Level(768);
    default:
        OX_INTERNAL_ERROR_AT("InversionDetector", 349);
        return CQuality::Minimum;
    }
}

// Rectangle area of the objects of a list whose class quality is at least 341.
long long GoodArea(const CImageObjectList& list) {
    long long area = 0;
    for (const CImageObject* object = list.First(); object != nullptr; object = CImageObjectList::Next(object)) {
        if (GetTextQuality(*object) >= countedClassQuality) {
            area += object->Rect().Area();
        }
    }
    return area;
}

} // namespace

CQuality CInversionDetector::Detect(const Rgn::CRegion& region, const OxObj::CArray<CImageObject*>& objects,
                                    const OxObj::CArray<CImageObject*>& zones, const CRLEImageBody* image) const {
    const int rating = RateObjects(region, objects, zones);
    // Ratings 0 and 4 stand without a look at the pixels. When the row test answers 2, the object
    // rating holds, so a leaning 3 still ends as the maximum.
    if (rating >= 1 && rating <= 3 && image != nullptr) {
        const int answer = RateRows(region, *image);
        if (answer != 2) {
            return QualityOfRowAnswer(answer);
        }
    }
    return QualityOfRating(rating);
}

bool CInversionDetector::IsPageInverted(const CRLEImageBody& image, CExtractedImageObjects& objects) {
    const long long black = CountRunPixelsInRect(image, CRectangularArea(0, 0, image.Width(), image.Height()));
    const long long half = static_cast<long long>(image.Width()) * image.Height() / 2;
    // The limit is 65 % of the page: for 1000 by 1000 pixels, half is 500000 and the limit 650000.
    if (black > half + 3 * half / 10) {
        return true;
    }
    // Equal areas, including no good text in either list, leave the page as not inverted.
    return GoodArea(objects.WhiteObjects()) > GoodArea(objects.Objects());
}
