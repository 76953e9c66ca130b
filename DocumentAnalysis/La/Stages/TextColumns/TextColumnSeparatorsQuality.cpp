// The separator ratings of the column quality calculator. A vertical black or dotted
// separator with text on both of its sides cuts the column's lines; a white gap that
// runs through the column's lines, wider than their word gaps, splits them into
// columns of their own. Each white gap becomes a record of the range of lines it
// spans; overlapping records share their lines, the stronger one keeping them.

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Core/Objects/QualifiedImageObject.h"
#include "Stages/TextColumns/TextColumnQualityCalculator.h"

namespace {

const char* const sourceName = "TextColumnQualityCalculator.cpp";

// A word narrower than this many points (or the line's text height) beside a
// separator is no text.
const int sideWordPoints = 4;
// Up to this many lines on each side a separator costs by its quality.
const int fewLinesOnSide = 4;
const int manyLinesOnSide = 8;
// White separators weaker than this are not gaps.
const int whiteGapLevel = 512;
// A gap supported less than this is no gap.
const int supportedGapLevel = 768;
// The support of a gap by four spanning lines; five and more give the maximum.
const int fourLinesSupportLevel = 512;
// A spanning line's word gap is at most this many text heights.
const int wordGapHeights = 2;
// The gap quality of narrow gaps falls to this much.
const int narrowGapLevel = 512;
// Spanning lines must reach this many line steps past the gap (from the first value
// on it starts to count, from the second it counts fully).
const int shortReachSteps = 5;
const int longReachSteps = 9;
// The weights of the gap quality count at most this many lines.
const int spanningWeightLimit = 8;
const int spanningLinesForFullWeight = 12;

// A line with no words, or with fewer than three that are all supplied words, has
// a word gap that means less.
bool HasFewSuppliedWords(const CLineDocumentModelObject& line) {
    const OxObj::CArray<CImageObject*>& words = line.Words();
    if (words.IsEmpty()) {
        return true;
    }
    const int fewWords = 3;
    return words.Size() < fewWords &&
           std::all_of(words.begin(), words.end(), [](const CImageObject* word) { return word->Kind() == IOK_XText; });
}

// A rule that lies in one of the column's pictures over at least three quarters of its
// length is part of the drawing (a chart's axis, which may run on past the plot to its
// ticks): the labels on its two sides are the picture's, and it cuts no text of the column.
bool InColumnPicture(const CImageObject& separator, const CTextColumnDocumentModelObject& column) {
    const CRectangularArea& rule = separator.Rect();
    const int length = std::max(rule.Width(), rule.Height());
    const OxObj::CArray<CDocumentModelObject*>& objects = column.Objects();
    return std::any_of(objects.begin(), objects.end(), [&](const CDocumentModelObject* object) {
        if (object->Kind() != DMOK_Picture) {
            return false;
        }
        const CRectangularArea inside = CRectangularArea::IntersectionOf(object->Rect(), rule);
        const bool across =
                rule.Height() >= rule.Width() ? inside.Width() == rule.Width() : inside.Height() == rule.Height();
        return !inside.IsEmpty() && across && 4 * std::max(inside.Width(), inside.Height()) >= 3 * length;
    });
}

} // namespace

CQuality CTextColumnQualityCalculator::CalculateSeparatorsQuality(const CColumnLineArray& lines,
                                                                  const CTextColumnDocumentModelObject& column) const {
    CExtractedImageObjects& page = Objects();
    int black = CQuality::Maximum;
    for (const CImageObject* object = page.BlackSeparators().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (const auto* separator = dynamic_cast<const CQualifiedImageObject*>(object);
            separator != nullptr && !InColumnPicture(*separator, column)) {
            black = CQuality::Product(black, RateBlackSeparator(*separator, lines, column));
        }
    }
    int dotted = CQuality::Maximum;
    for (const CImageObject* object = page.DottedSeparators().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        if (const auto* separator = dynamic_cast<const CDottedSeparatorImageObject*>(object);
            separator != nullptr && !InColumnPicture(*separator, column)) {
            dotted = CQuality::Product(dotted, RateDottedSeparator(*separator, lines, column));
        }
    }
    return CQuality::Product(CQuality::Product(black, dotted), RateWhiteSeparators(lines, column));
}

// Black and dotted separators -----------------------------------------------------

CTextColumnQualityCalculator::CSideCounts
CTextColumnQualityCalculator::CountSides(const CImageObject& separator, const CColumnLineArray& lines,
                                         const CTextColumnDocumentModelObject& column) const {
    CSideCounts counts;
    if (!separator.Rect().Intersects(column.Rect())) {
        return counts;
    }
    for (const CLineDocumentModelObject* line : lines) {
        if (line->UpperBound() >= separator.bottom) {
            break;
        }
        if (line->LowerBound() <= separator.top) {
            continue;
        }
        if (HasTextLeftOf(*line, separator)) {
            counts.left++;
            counts.heightSum += line->BandHeight();
        }
        if (HasTextRightOf(*line, separator)) {
            counts.right++;
            counts.heightSum += line->BandHeight();
        }
    }
    return counts;
}

bool CTextColumnQualityCalculator::HasTextLeftOf(const CLineDocumentModelObject& line,
                                                 const CImageObject& separator) const {
    if (line.left >= separator.right) {
        return false;
    }
    if (line.right <= separator.left) {
        return true;
    }
    const int sizeable = std::min(PointsToPixels(sideWordPoints, Resolution()), line.BandHeight());
    for (const CImageObject* word : line.Words()) {
        if (word->left >= separator.right) {
            break;
        }
        if (word->Width() >= sizeable && word->left < separator.left - sizeable) {
            return true;
        }
    }
    return false;
}

bool CTextColumnQualityCalculator::HasTextRightOf(const CLineDocumentModelObject& line,
                                                  const CImageObject& separator) const {
    if (line.right <= separator.left) {
        return false;
    }
    if (line.left >= separator.right) {
        return true;
    }
    const int sizeable = std::min(PointsToPixels(sideWordPoints, Resolution()), line.BandHeight());
    const OxObj::CArray<CImageObject*>& words = line.Words();
    for (int i = words.Size() - 1; i >= 0; i--) {
        if (words[i]->right <= separator.left) {
            break;
        }
        if (words[i]->Width() >= sizeable && words[i]->right > separator.right + sizeable) {
            return true;
        }
    }
    return false;
}

CQuality CTextColumnQualityCalculator::RateBlackSeparator(const CQualifiedImageObject& separator,
                                                          const CColumnLineArray& lines,
                                                          const CTextColumnDocumentModelObject& column) const {
    if (!separator.IsVertical()) {
        return CQuality::Maximum;
    }
    const CSideCounts counts = CountSides(separator, lines, column);
    const int sideLines = std::min(counts.left, counts.right);
    const CQuality many = CQuality::CombineIndependent(
            CQualityRange<int>(fewLinesOnSide, manyLinesOnSide).FallingQuality(sideLines), separator.Quality());
    return RateBySideLines(counts, separator, CQuality::Maximum - many);
}

CQuality CTextColumnQualityCalculator::RateBySideLines(const CSideCounts& counts,
                                                       const CQualifiedImageObject& separator, CQuality manyLines) {
    const int sideLines = std::min(counts.left, counts.right);
    if (sideLines == 0) {
        return CQuality::Maximum;
    }
    if (sideLines == 1) {
        // Falls from the lines' mean text height to twice that.
        const int meanHeight = DivideRoundedAwayFromZero(counts.heightSum, counts.left + counts.right);
        return CQuality::Maximum - CQualityRange<int>(meanHeight, 2 * meanHeight).RisingQuality(separator.Height());
    }
    if (sideLines <= fewLinesOnSide) {
        return CQuality::Maximum -
               CQuality::Product(separator.Quality(), CQualityRange<int>(1, fewLinesOnSide).FallingQuality(sideLines));
    }
    return manyLines;
}

CQuality CTextColumnQualityCalculator::RateDottedSeparator(const CDottedSeparatorImageObject& separator,
                                                           const CColumnLineArray& lines,
                                                           const CTextColumnDocumentModelObject& column) const {
    if (!separator.IsVertical()) {
        return CQuality::Maximum;
    }
    const CSideCounts counts = CountSides(separator, lines, column);
    const int sideLines = std::min(counts.left, counts.right);
    if (sideLines == 0) {
        return CQuality::Maximum;
    }
    // Dots that sit inside the text band of their line are part of the text.
    bool allInText = true;
    for (const CConnectedComponentList::CNode* node = separator.Dots().First(); node != nullptr && allInText;
         node = node->next) {
        const CRectangularArea dot = node->payload->Rect();
        bool inText = false;
        for (const CLineDocumentModelObject* line : lines) {
            if (line->top < dot.bottom && dot.top < line->bottom) {
                inText = line->top <= dot.top && line->bottom >= dot.bottom;
                break;
            }
        }
        allInText = inText;
    }
    if (allInText) {
        return CQuality::Maximum;
    }
    return RateBySideLines(counts, separator, CQuality::Maximum - separator.Quality());
}

// White separators ----------------------------------------------------------------

CQuality CTextColumnQualityCalculator::RateWhiteSeparators(const CColumnLineArray& lines,
                                                           const CTextColumnDocumentModelObject& column) const {
    const int lineStep = column.TextHeight();
    CWhiteGapRecords records;
    for (const CImageObject* object = Objects().WhiteSeparators().First(); object != nullptr;
         object = CImageObjectList::Next(object)) {
        const auto* separator = dynamic_cast<const CQualifiedImageObject*>(object);
        if (separator == nullptr || !separator->Rect().Intersects(column.Rect())) {
            continue;
        }
        CWhiteGapRecord record;
        if (BuildWhiteGapRecord(*separator, lines, lineStep, record)) {
            InsertWhiteGapRecord(record, lines, records);
        }
    }
    // A gap counts only where it runs beside the text of a paragraph.
    int quality = CQuality::Maximum;
    for (const CWhiteGapRecord& record : records) {
        if (record.first < 0 || record.rect.IsEmpty()) {
            OX_INTERNAL_ERROR_AT(sourceName, 556);
            continue;
        }
        const bool besideText =
                std::any_of(column.Objects().begin(), column.Objects().end(), [&record](const CDocumentModelObject* o) {
                    return o->Kind() == DMOK_Paragraph && o->Intersects(record.rect) &&
                           static_cast<const CParagraphDocumentModelObject*>(o)->LeftEdge() < record.rect.right;
                });
        if (besideText) {
            quality = CQuality::Product(quality, CQuality::Maximum - record.quality);
        }
    }
    return quality;
}

bool CTextColumnQualityCalculator::BuildWhiteGapRecord(const CQualifiedImageObject& separator,
                                                       const CColumnLineArray& lines, int lineStep,
                                                       CWhiteGapRecord& record) const {
    // The lines that run through the gap, a pixel past both of its sides.
    CColumnLineArray spanning;
    int first = -1;
    int last = -1;
    int leftReach = 0;
    int rightReach = 0;
    for (int i = 0; i < lines.Size(); i++) {
        const CLineDocumentModelObject& line = *lines[i];
        if (line.UpperBound() < separator.bottom && line.LowerBound() > separator.top &&
            line.left <= separator.left - 1 && line.right >= separator.right + 1) {
            spanning.Add(lines[i]);
            first = first == -1 ? i : first;
            last = i;
            leftReach = std::max(leftReach, separator.left - line.left);
            rightReach = std::max(rightReach, line.right - separator.right);
        }
    }
    if (spanning.IsEmpty()) {
        return false;
    }
    const CQuality gap = RateWhiteGap(separator, spanning, lines.Size(), lineStep);
    if (gap == CQuality::Minimum) {
        return false;
    }
    // Lines that reach only a little past the gap may be columns' ends of their own.
    int extension = CQuality::Maximum;
    if (lineStep != -1) {
        if (leftReach < 1 || rightReach < 1) {
            OX_INTERNAL_ERROR_AT(sourceName, 474);
            return false;
        }
        extension = CQualityRange<int>(shortReachSteps * lineStep, longReachSteps * lineStep)
                            .RisingQuality(std::min(leftReach, rightReach));
        if (extension == CQuality::Minimum) {
            return false;
        }
    }
    record.rect = CRectangularArea(separator.left, 0, separator.right, 0);
    SetWhiteGapRange(record, first, last, lines);
    const int recordHeight = record.rect.Height();
    const int separatorHeight = separator.Height();
    const int spannedWeight = std::max(recordHeight, separatorHeight);
    const int unspannedWeight = std::max(0, separatorHeight - recordHeight);
    const CQuality weighted =
            spannedWeight > 0 ? CQuality::Combine(gap, spannedWeight, CQuality::Minimum, unspannedWeight) : gap;
    record.quality = CQuality::Product(weighted, extension);
    return true;
}

CQuality CTextColumnQualityCalculator::RateWhiteGap(const CQualifiedImageObject& separator,
                                                    const CColumnLineArray& spanning, int lineCount,
                                                    int lineStep) const {
    const CQuality separatorQuality = separator.Quality();
    if (separatorQuality < CQuality::Level(whiteGapLevel)) {
        return CQuality::Minimum;
    }
    // The spanning lines whose word gaps are as wide as the gap: there the gap is
    // only a space between words.
    const int width = separator.Width();
    int explained = 0;
    for (const CLineDocumentModelObject* line : spanning) {
        int wordGap = std::min(line->WordGap(), wordGapHeights * line->BandHeight());
        if (HasFewSuppliedWords(*line)) {
            wordGap /= 2;
        }
        if (wordGap <= width && width <= line->MaxWordGap()) {
            explained++;
        }
    }
    if (explained == 0) {
        return CQuality::Minimum;
    }
    int support = CQuality::Minimum;
    if (lineStep != -1 && lineStep < width) {
        const int few = lineCount / 3;
        const int many = std::max(few + 1, 4 * lineCount / 5);
        const int byCount = explained <= 3   ? CQuality::Minimum
                            : explained == 4 ? static_cast<int>(CQuality::Level(fourLinesSupportLevel))
                                             : CQuality::Maximum;
        support = CQuality::CombineIndependent(CQualityRange<int>(few, many).RisingQuality(explained), byCount);
    }
    int supported = CQuality::CombineIndependent(support, separatorQuality);
    if (supported < CQuality::Level(supportedGapLevel)) {
        return CQuality::Minimum;
    }
    if (lineStep != -1) {
        const CQuality wide = CQualityRange<int>(lineStep / 2, lineStep).RisingQuality(width);
        supported = CQuality::Product(supported, CQuality::CombineIndependent(CQuality::Level(narrowGapLevel), wide));
    }
    // Few explaining lines weigh the gap against the minimum.
    const bool many = explained > 3;
    const int strongWeight = many ? std::min(explained, spanningWeightLimit) : explained;
    const int weakWeight = !many                                    ? 4 - explained
                           : explained < spanningLinesForFullWeight ? explained - 4
                                                                    : spanningWeightLimit;
    return CQuality::Combine(CQuality::Product(supported, supported), strongWeight,
                             many ? CQuality(supported) : CQuality(CQuality::Minimum), weakWeight);
}

void CTextColumnQualityCalculator::SetWhiteGapRange(CWhiteGapRecord& record, int first, int last,
                                                    const CColumnLineArray& lines) {
    if (first < 0 || first > last || last >= lines.Size()) {
        OX_INTERNAL_ERROR_AT(sourceName, 503);
        return;
    }
    record.first = first;
    record.last = last;
    const int top = std::min(lines[first]->UpperBound(), lines[last]->UpperBound());
    const int bottom = std::max(lines[first]->LowerBound(), lines[last]->LowerBound());
    record.rect.top = static_cast<std::int16_t>(top);
    record.rect.bottom = static_cast<std::int16_t>(bottom);
}

bool CTextColumnQualityCalculator::CutWhiteGapRecord(CWhiteGapRecord& record, const CWhiteGapRecord& by,
                                                     const CColumnLineArray& lines, CWhiteGapRecords& pending) {
    if (record.last < by.first || record.first > by.last) {
        return true;
    }
    const CWhiteGapRecord old = record;
    const int oldHeight = old.rect.Height();
    // The part of the old record that remains keeps its quality for the height it
    // keeps; the height cut off counts as no gap.
    const auto rateRemainder = [&old, oldHeight](CWhiteGapRecord& part) {
        const int removed = std::max(0, oldHeight - part.rect.Height());
        part.quality =
                oldHeight > 0 ? CQuality::Combine(old.quality, oldHeight, CQuality::Minimum, removed) : old.quality;
    };
    if (old.first < by.first && old.last > by.last) {
        CWhiteGapRecord after = old;
        SetWhiteGapRange(after, by.last + 1, old.last, lines);
        rateRemainder(after);
        pending.Add(after);
        SetWhiteGapRange(record, old.first, by.first - 1, lines);
        rateRemainder(record);
        return true;
    }
    int first = old.first;
    int last = old.last;
    if (by.first <= first) {
        first = by.last + 1;
    }
    if (by.last >= last) {
        last = by.first - 1;
    }
    if (first > last) {
        return false;
    }
    SetWhiteGapRange(record, first, last, lines);
    rateRemainder(record);
    return true;
}

void CTextColumnQualityCalculator::InsertWhiteGapRecord(const CWhiteGapRecord& record, const CColumnLineArray& lines,
                                                        CWhiteGapRecords& records) {
    CWhiteGapRecords pending;
    pending.Add(record);
    while (!pending.IsEmpty()) {
        CWhiteGapRecord inserted = pending[0];
        pending.DeleteAt(0);
        bool remains = true;
        for (int k = records.Size() - 1; k >= 0 && remains; k--) {
            if (!inserted.rect.Intersects(records[k].rect)) {
                continue;
            }
            if (inserted.quality < records[k].quality) {
                remains = CutWhiteGapRecord(inserted, records[k], lines, pending);
            } else if (!CutWhiteGapRecord(records[k], inserted, lines, pending)) {
                records.DeleteAt(k);
            }
        }
        if (remains) {
            records.Add(inserted);
        }
    }
}
