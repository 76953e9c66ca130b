#include "Stages/Pictures/TextLikeness.h"

#include <algorithm>
#include <optional>
#include <typeinfo>

#include "Core/Objects/SimpleImageObject.h"
#include "Page/Interpretation/WordQualities.h"
#include "OxObj/Rational.h"

namespace {

constexpr int goodLetterClass = 512;
constexpr int goodLetterMask = 512;
// A strong word is a letter whose class quality is above this.
constexpr int strongWordClass = 307;
// Lines inside pictures need mean class and fit qualities of at least this.
constexpr int innerLineMinimum = 245;
constexpr std::uint32_t lightOnDarkFlag = 0x1;
// A word fills its line's band when it is at least this share (1/n) of the band high:
// letters reach the x-height at least, while only punctuation, the dots over letters and
// specks of noise stay lower.
constexpr int fillingWordShare = 4;
// A document line shorter than this many text heights holds a word or two.
constexpr int shortLineHeights = 8;

// The area-weighted mean of the pairs; 0 when no pair has a weight.
CQuality MeanOrZero(const OxObj::CArray<CWeightedQuality>& pairs) {
    for (const CWeightedQuality& pair : pairs) {
        if (pair.weight > 0) {
            return CQuality::WeightedMean(pairs);
        }
    }
    return CQuality::Minimum;
}

CQualityTrapezoid<OxObj::rational> Trapezoid(int a, int b, int c, int d, int denominator) {
    return CQualityTrapezoid<OxObj::rational>(OxObj::rational(a, denominator), OxObj::rational(b, denominator),
                                              OxObj::rational(c, denominator), OxObj::rational(d, denominator));
}

CQuality Rising(int value, int low, int high) { return CQualityRange<int>(low, high).RisingQuality(value); }
CQuality Falling(int value, int low, int high) { return CQualityRange<int>(low, high).FallingQuality(value); }

// A solid mark is inked over at least this share (in 1/100) of its rectangle:
// a disc fills 78 (a scanned one 60 or more), a square all of it, while a
// letter's strokes leave its counters and sides white (a heavy sans "o" fills
// about half).
constexpr int solidMarkFillHundredths = 60;
// A solid mark is about as high as it is wide: the strokes of "l", "I" and "-"
// fill their rectangles too, but are several times as long as they are thick.
constexpr int solidMarkAspectPercent = 160;
// A solid mark is at least this many pixels across: smaller blots are specks,
// dots and full stops, which the band tests already tell from letters.
constexpr int solidMarkLeastPixels = 5;

// The letter class of a word as text likeness counts it: a solid mark (a
// chart's dot or square, a bullet) is no letter, whatever the classifier
// made of its shape.
CQuality LetterClassOf(const CImageObject& word) {
    return IsSolidMark(word) ? CQuality(CQuality::Minimum) : GetTextQuality(word);
}

// A line whose ink is this share (in percent) of solid marks or less reads
// as text (a bullet before a short item is about a quarter of it); from the
// upper share on it is a row of a chart's marks that the line building
// strung together, with at most a label among them.
constexpr int textMarkSharePercent = 30;
constexpr int marksMarkSharePercent = 60;

// How little of the words' ink is solid marks: the maximum up to
// textMarkSharePercent of it, falling to the minimum at marksMarkSharePercent.
CQuality FewSolidMarks(const OxObj::CArray<CImageObject*>& words) {
    long long marks = 0;
    long long all = 0;
    for (const CImageObject* word : words) {
        all += word->GetArea();
        marks += IsSolidMark(*word) ? word->GetArea() : 0;
    }
    if (all == 0) {
        return CQuality::Maximum;
    }
    return Falling(static_cast<int>(100 * marks / all), textMarkSharePercent, marksMarkSharePercent);
}

} // namespace

bool IsSolidMark(const CImageObject& word) {
    // Only a simple object counts its ink; other word-like objects (supplied
    // words, or one of the simple kinds that is no simple object) carry none.
    // The page's simple objects are told by their exact type first, as the cast
    // across the modules is slow.
    if (word.Kind() != IOK_Simple && word.Kind() != IOK_NonRectangularSimple) {
        return false;
    }
    const std::type_info& type = typeid(word);
    const CSimpleImageObject* simple =
            type == typeid(CSimpleImageObject) || type == typeid(CNonRectangularSimpleImageObject)
                    ? static_cast<const CSimpleImageObject*>(&word)
                    : dynamic_cast<const CSimpleImageObject*>(&word);
    if (simple == nullptr) {
        return false;
    }
    const long long w = word.Width();
    const long long h = word.Height();
    if (std::min(w, h) < solidMarkLeastPixels || 100 * std::max(w, h) > solidMarkAspectPercent * std::min(w, h)) {
        return false;
    }
    const long long black = simple->Statistics().blackPixels;
    return 100 * black >= solidMarkFillHundredths * w * h;
}

CQuality BandFilling(const OxObj::CArray<CImageObject*>& words, int band) {
    const int count = words.Size();
    if (count == 0) {
        return CQuality::Maximum;
    }
    int filling = 0;
    for (const CImageObject* word : words) {
        filling += fillingWordShare * word->Height() >= band ? 1 : 0;
    }
    return Rising(4 * filling, count, 2 * count);
}

bool IsGoodLetter(const CImageObject& word) {
    return LetterClassOf(word) >= goodLetterClass && GetBit15Quality(word) < goodLetterMask;
}

CQuality WordIsolationQuality(const CImageObject& word, const OxObj::CArray<CImageObject*>& words, int allowance) {
    const long long quarter = static_cast<long long>(word.Rect().Area()) / 4;
    int rivals = 0;
    CQuality product = CQuality::Maximum;
    for (const CImageObject* other : words) {
        if (other == &word) {
            continue;
        }
        const bool overlapsAlong = allowance + word.left < other->right && other->left < word.right - allowance;
        const bool overlapsAcross = word.top < other->bottom && other->top < word.bottom;
        if (!overlapsAlong || !overlapsAcross) {
            continue;
        }
        if (IsGoodLetter(*other)) {
            rivals++;
        }
        const long long shared = CRectangularArea::IntersectionOf(word.Rect(), other->Rect()).Area();
        CQuality share = CQuality::Maximum;
        if (shared >= quarter) {
            share = CQuality::Minimum;
        } else if (shared > 0) {
            share = CQuality::FromRatio(static_cast<double>(quarter - shared), static_cast<double>(quarter));
        }
        product = CQuality::Product(product, share);
    }
    const CQuality base = rivals == 0   ? CQuality(CQuality::Maximum)
                          : rivals == 1 ? CQuality::Level(512)
                                        : CQuality(CQuality::Minimum);
    return CQuality::Product(base, product);
}

CQuality LineTextQuality(const CLineImageObject& line, int typicalHeight) {
    return LineTextQuality(line, typicalHeight, LoneLetterFit::Counts);
}

CQuality LineTextQuality(const CLineImageObject& line, int typicalHeight, LoneLetterFit loneLetterFit) {
    const OxObj::CArray<CImageObject*>& words = line.Words;
    OxObj::CArray<CWeightedQuality> classes;
    OxObj::CArray<CWeightedQuality> fits;
    const CQualityTrapezoid<OxObj::rational> top = Trapezoid(-1, 0, 2, 3, 6);
    const CQualityTrapezoid<OxObj::rational> bottom = Trapezoid(-3, -2, 0, 1, 6);
    for (const CImageObject* word : words) {
        const CQuality classQuality = LetterClassOf(*word);
        AddWeightedQuality(classes, classQuality, word->GetArea());
        if (classQuality >= goodLetterClass) {
            const CQuality fit = CQuality::Product(line.GetZoneQuality(word->Rect(), top, bottom),
                                                   WordIsolationQuality(*word, words, typicalHeight / 6));
            AddWeightedQuality(fits, fit, word->GetArea());
        }
    }
    const int h = line.Height();
    const int w = line.Width();
    const int H = typicalHeight;
    CQuality shape = CQuality::Product(Falling(h, 2 * H, 48 * H), Rising(h, -(3 * H / 4), 3 * H / 4));
    shape = CQuality::Product(shape, Rising(w, -2 * h, 4 * h));
    shape = CQuality::Product(shape, BandFilling(words, h));
    shape = CQuality::Product(shape, FewSolidMarks(words));
    // A line's band is drawn around its letters, so a lone good letter always
    // sits well in it and is free of rivals: its fit says nothing, and the
    // line is as much text as its letters' classes say.
    if (loneLetterFit == LoneLetterFit::Ignored && fits.Size() < 2) {
        return CQuality::Product(shape, MeanOrZero(classes));
    }
    return CQuality::Product(shape, CQuality::Combine(MeanOrZero(classes), 1, MeanOrZero(fits), 1));
}

CQuality DocumentLineTextQuality(const CLineDocumentModelObject& line) {
    const int textHeight = line.LowerBound() - line.UpperBound();
    const OxObj::CArray<CImageObject*>& words = line.Words();
    const CQualityTrapezoid<OxObj::rational> top = Trapezoid(-9, -3, 1, 2, 6);
    const CQualityTrapezoid<OxObj::rational> bottom = Trapezoid(-2, -1, 3, 9, 6);
    // Placed on the line at its first telling word, once for all of them.
    std::optional<CLineDocumentModelObject::CWordPositionBand> position;
    OxObj::CArray<CWeightedQuality> fits;
    for (const CImageObject* word : words) {
        if (LetterClassOf(*word) < goodLetterClass) {
            continue;
        }
        if (!position) {
            position = line.WordPositionBand(top, bottom);
        }
        const CQuality fit =
                CQuality::Product(position->Rate(*word), WordIsolationQuality(*word, words, textHeight / 6));
        AddWeightedQuality(fits, fit, word->GetArea());
    }
    const int gap = line.WordGap();
    CQuality gapFactor = CQuality::Maximum;
    if (gap >= 64 * textHeight) {
        gapFactor = CQuality::Minimum;
    } else if (gap > 16 * textHeight) {
        gapFactor = CQuality::FromRatio(64 * textHeight - gap, 48 * textHeight);
    }
    // A photograph's grain is cut into long rows of specks around a few blots, whose
    // words mostly stay under the band. A short line of a word or two (a form's label)
    // is left out of that measure: there a colon's dots and a scan's dust outnumber its
    // few letters, which say nothing of grain.
    if (line.Rect().Width() >= shortLineHeights * textHeight) {
        gapFactor = CQuality::Product(gapFactor, BandFilling(words, textHeight));
    }
    gapFactor = CQuality::Product(gapFactor, FewSolidMarks(words));
    return CQuality::Product(gapFactor, CQuality::Combine(line.Quality(), 1, MeanOrZero(fits), 1));
}

CQuality TextHeightLikeness(int textHeight, int typicalHeight) {
    const int H = typicalHeight;
    return CQualityTrapezoid<int>(-(H / 4), H / 4, 4 * H, 16 * H).GetQuality(textHeight);
}

CQuality ParagraphTextQuality(const CParagraphDocumentModelObject& paragraph) {
    OxObj::CArray<CWeightedQuality> lines;
    for (const CLineDocumentModelObject* line : paragraph.Lines()) {
        AddWeightedQuality(lines, DocumentLineTextQuality(*line), line->Rect().Area());
    }
    return MeanOrZero(lines);
}

bool IsTextLineInPicture(const CLineImageObject& line, const OxObj::CArray<CImageObject*>& bigObjects) {
    const OxObj::CArray<CImageObject*>& words = line.Words;
    for (const CImageObject* word : words) {
        if (word->Kind() == IOK_XText) {
            return true;
        }
    }
    const int t = line.top;
    const int b = line.bottom;
    const int h = b - t;
    const CQualityTrapezoid<int> topFit(t - h / 3, t, t + h / 2, t + 2 * h / 3);
    const CQualityTrapezoid<int> bottomFit(b - 2 * h / 3, b - h / 2, b, b + h / 3);
    OxObj::CArray<CWeightedQuality> classes;
    OxObj::CArray<CWeightedQuality> fits;
    bool strongBlackWord = false;
    for (const CImageObject* word : words) {
        const CQuality classQuality = GetTextQuality(*word);
        if (classQuality > strongWordClass && (word->Flags() & lightOnDarkFlag) == 0) {
            strongBlackWord = true;
        }
        if (GetBit15Quality(*word) > goodLetterMask) {
            continue;
        }
        AddWeightedQuality(classes, classQuality, word->GetArea());
        AddWeightedQuality(fits, CQuality::Product(topFit.GetQuality(word->top), bottomFit.GetQuality(word->bottom)),
                           word->GetArea());
    }
    if (classes.Size() == 0 || MeanOrZero(classes) < innerLineMinimum || MeanOrZero(fits) < innerLineMinimum) {
        return false;
    }
    for (const CImageObject* big : bigObjects) {
        if (strongBlackWord ? big->Intersects(line) : big->GetIntersectionArea(line.Rect()) == line.Rect().Area()) {
            return false;
        }
    }
    return strongBlackWord;
}
