/*
 * Turns text lines into paragraphs by trying several readings of their alignment and keeping the
 * best. BuildParagraphs measures the lines, cuts them into clusters at separators, failures and
 * spacing jumps, and combines alignment records of the whole text with records of each cluster
 * into hypotheses. A CParagraphMaker builds the paragraphs of a cluster; hypotheses are then rated
 * on copies, since they share clusters. TakeResult hands the winner to the caller's output and
 * replaces the lines. Drop caps that no paragraph carries end up as noise letters.
 */
#include "Stages/Paragraphs/ParagraphBuilder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

#include "OxObj/Exception.h"
#include "OxObj/QuickSort.h"
#include "Stages/Separators/SeparatorLineRelation.h"

namespace {

const char* const sourceName = "ParagraphBuilder";

// A gap wider than 5/3 of the text's line gap splits, and never more than five text heights.
const int gapNumerator = 5;
const int gapDenominator = 3;
const int maxGapHeights = 5;
// A category 0 paragraph whose edge lies 5/2 tolerances off the text's edge is indented.
const int indentedTolerancesNumerator = 5;
const int indentedTolerancesDenominator = 2;

// Lets the array forget its objects without deleting them (they have moved elsewhere).
template <class T>
void ReleaseAll(OxObj::CPointerArray<T>& array) {
    // The cast selects the Empty of the plain pointer array, which knows nothing of ownership.
    static_cast<OxObj::CArray<T*>&>(array).Empty();
}

void CheckCategory(int category) {
    if (category > 3) {
        OX_INTERNAL_ERROR_AT(sourceName, 3318);
    }
}

} // namespace

// One cluster read with one alignment record: the lines from first up to but not including end,
// and what the maker produced from them. Several hypotheses can point to the same object, so its
// results must not be altered for the sake of one of them.
struct CParagraphBuilder::CClusterHypothesis {
    int first = 0;
    int end = 0;
    CAlignmentHypothesis record;
    COwnedLineList lines;
    OxObj::CArray<CImageObject*> cutOff;
    CParagraphList paragraphs;
    bool made = false;

    // Compares only the inputs, as equal inputs are what allows one object to stand for both.
    bool IsSameAs(const CClusterHypothesis& other) const {
        return first == other.first && end == other.end && record.IsSameAs(other.record);
    }
};

// One reading of the whole text: the record of all lines and one cluster object for each line
// range, in text order. Copying it copies the pointers, not the clusters.
struct CParagraphBuilder::CParagraphsHypothesis {
    CAlignmentHypothesis record;
    std::vector<std::shared_ptr<CClusterHypothesis>> clusters;
};

// What one hypothesis would deliver. It has its own lines and paragraphs, so a losing result can
// be thrown away without touching the builder's arrays.
struct CParagraphBuilder::CHypothesisResult {
    COwnedLineList lines;
    OxObj::CArray<CImageObject*> cutOff;
    CParagraphList paragraphs;
};

// The third flag has two uses: it sets LooseTolerance for the line options and becomes finishFlag,
// which softens the spacing tests and is passed on to the maker and to Finish.
CParagraphBuilder::CParagraphBuilder(CLineArray& lines, CDropCapArray& dropCaps, OxObj::CArray<CImageObject*>& noise,
                                     const OxObj::CArray<CLineInterval>& failureIntervals,
                                     CExtractedImageObjects& objects, bool flag1, bool flag2, bool flag3)
    : lines(lines), dropCaps(dropCaps), noise(noise), failureIntervals(failureIntervals), objects(objects),
      finishFlag(flag3), resolution(objects.ExtractionResolution()) {
    lineOptions.UseWordQuality = true;
    lineOptions.WideTolerance = flag1;
    lineOptions.CJKText = flag2;
    lineOptions.LooseTolerance = flag3;
}

CParagraphBuilder::~CParagraphBuilder() = default;

void CParagraphBuilder::BuildParagraphs(CParagraphList& out) {
    out.Empty();
    const CLineStatistics statistics = ComputeLineStatistics(lines, 0, lines.Size(), 440, 2416);
    OxObj::CArray<CAlignmentHypothesis> records;
    MakeAlignmentRecords(lines, 0, lines.Size(), statistics, resolution, records);
    // The statistics and records above are taken from the uncut text. Splitting may also dissolve
    // drop caps, so it must run before a maker sees them.
    const std::vector<CLineRange> clusters = SplitIntoClusters(statistics);
    std::vector<std::shared_ptr<CParagraphsHypothesis>> hypotheses = BuildParagraphsHypotheses(records, clusters);
    // Must come before paragraphs are built: afterwards the made flag lets a shared cluster be
    // built once for all its hypotheses.
    ShareEqualClusters(hypotheses);

    if (hypotheses.size() == 1) {
        // One reading: the clusters take the lines over without copies.
        CHypothesisResult result;
        for (const std::shared_ptr<CClusterHypothesis>& cluster : hypotheses[0]->clusters) {
            for (int i = cluster->first; i < cluster->end; i++) {
                cluster->lines.Add(lines[i]);
            }
        }
        // The clusters now hold the same pointers. The builder must forget them here, or
        // TakeResult would delete lines that are still in use.
        ReleaseAll(lines);
        for (const std::shared_ptr<CClusterHypothesis>& cluster : hypotheses[0]->clusters) {
            MakeParagraphs(*cluster);
            // The clusters belong to a single hypothesis here, so their paragraphs can be adjusted
            // in place. With several hypotheses this is done on copies in
            // RateParagraphsHypothesis.
            AdjustCategories(cluster->paragraphs, hypotheses[0]->record);
            cluster->lines.MoveTo(result.lines);
            for (CImageObject* object : cluster->cutOff) {
                result.cutOff.Add(object);
            }
            cluster->paragraphs.MoveTo(result.paragraphs);
        }
        TakeResult(result.lines, result.cutOff, result.paragraphs, out);
        return;
    }

    std::unique_ptr<CHypothesisResult> best;
    CQuality bestQuality;
    for (const std::shared_ptr<CParagraphsHypothesis>& hypothesis : hypotheses) {
        for (const std::shared_ptr<CClusterHypothesis>& cluster : hypothesis->clusters) {
            if (cluster->made) {
                continue;
            }
            for (int i = cluster->first; i < cluster->end; i++) {
                // The originals stay in the builder's array because other hypotheses still need
                // them; TakeResult drops them at the end.
                cluster->lines.Add(lines[i]->Clone());
            }
            MakeParagraphs(*cluster);
        }
        auto result = std::make_unique<CHypothesisResult>();
        const CQuality quality = RateParagraphsHypothesis(*hypothesis, *result);
        // Only a strictly better quality replaces the best, so on a tie the earlier hypothesis
        // wins. The order made by BuildParagraphsHypotheses therefore matters.
        if (!best || quality > bestQuality) {
            best = std::move(result);
            bestQuality = quality;
        }
    }
    TakeResult(best->lines, best->cutOff, best->paragraphs, out);
}

// Puts the chosen reading in force: its lines replace the builder's, its cut off objects join the
// noise, and its paragraphs go to the output from top to bottom. Objects cut off by losing
// hypotheses never reach the noise.
void CParagraphBuilder::TakeResult(COwnedLineList& keptLines, OxObj::CArray<CImageObject*>& cutOff,
                                   CParagraphList& paragraphs, CParagraphList& out) {
    lines.Empty();
    keptLines.MoveTo(lines);
    for (CImageObject* object : cutOff) {
        noise.Add(object);
    }
    for (int i = dropCaps.Size() - 1; i >= 0; i--) {
        bool carried = false;
        for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
            // Drop caps are compared by pointer, which works because copied paragraphs keep the
            // pointer of the original. This check needs the paragraphs before they are moved to
            // the output.
            carried = carried || paragraph->DropCap() == dropCaps[i];
        }
        if (!carried) {
            DissolveDropCap(i);
        }
    }
    OxObj::QuickSort(paragraphs.Ptr(), paragraphs.Size(),
                     [](const CParagraphDocumentModelObject* a, const CParagraphDocumentModelObject* b) {
                         return CompareByTopEdge(a, b);
                     });
    paragraphs.MoveTo(out);
}

void CParagraphBuilder::MakeParagraphs(CClusterHypothesis& cluster) {
    CParagraphMaker maker(resolution, cluster.record, dropCaps, lineOptions, finishFlag, cluster.lines, cluster.cutOff,
                          cluster.paragraphs);
    maker.Run();
    // Marks the results as present, so that a later hypothesis sharing this cluster does not run
    // the maker on the same lines again.
    cluster.made = true;
}

// Clusters -----------------------------------------------------------------------

std::vector<CParagraphBuilder::CLineRange> CParagraphBuilder::SplitIntoClusters(const CLineStatistics& statistics) {
    if (lines.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 3002);
    }
    // The cuts are applied after each kind of split, so the next kind looks only at lines that
    // still belong together. The ranges stay contiguous and cover all lines.
    std::vector<CLineRange> ranges = {{0, lines.Size()}};
    std::vector<int> positions;
    AddSeparatorSplits(ranges, positions);
    CutRanges(ranges, positions);
    positions.clear();
    AddFailureSplits(ranges, positions);
    CutRanges(ranges, positions);
    positions.clear();
    AddSpacingSplits(ranges, statistics, positions);
    CutRanges(ranges, positions);

    // A drop cap beside the lines of two clusters belongs to neither; the first line
    // beside a remaining drop cap starts a cluster.
    DissolveDropCapsAtCuts(ranges);
    positions.clear();
    for (const CDropCapDocumentModelObject* dropCap : dropCaps) {
        for (const CLineRange& range : ranges) {
            bool inGap = false;
            // The result lies inside the range or at one of its ends. CutRanges ignores the ends,
            // so a drop cap outside a range does not cut it.
            positions.push_back(LocateRow(range, dropCap->top, inGap));
        }
    }
    CutRanges(ranges, positions);
    // The new cuts can run through the lines beside another drop cap, so the check is repeated.
    DissolveDropCapsAtCuts(ranges);
    return ranges;
}

// Cuts each range at the positions strictly inside it. The range 0 to 10 with positions 7, 4, 4
// and 10 becomes 0 to 4, 4 to 7 and 7 to 10. Positions may come unsorted and repeated.
void CParagraphBuilder::CutRanges(std::vector<CLineRange>& ranges, std::vector<int> positions) const {
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    std::vector<CLineRange> cut;
    for (const CLineRange& range : ranges) {
        int start = range.first;
        for (int position : positions) {
            if (position > start && position < range.end) {
                cut.push_back({start, position});
                start = position;
            }
        }
        cut.push_back({start, range.end});
    }
    for (const CLineRange& range : cut) {
        // An empty range would break callers that read its first and last line, so it is an
        // internal error.
        if (range.first >= range.end) {
            OX_INTERNAL_ERROR_AT(sourceName, 3002);
        }
    }
    ranges = cut;
}

// Finds the first line that reaches down to row y. For lines spanning 10 to 20 and 30 to 40, y =
// 25 gives the second line with the gap flag, y = 35 the second line without it, and y = 50 the
// range's end without it. Before the first line the flag is set too.
int CParagraphBuilder::LocateRow(const CLineRange& range, int y, bool& inGapBefore) const {
    inGapBefore = false;
    for (int p = range.first; p < range.end; p++) {
        if (lines[p]->LowerBound() >= y) {
            inGapBefore = y < lines[p]->UpperBound();
            return p;
        }
    }
    return range.end;
}

void CParagraphBuilder::AddSeparatorSplits(const std::vector<CLineRange>& ranges, std::vector<int>& positions) const {
    std::vector<const CImageObject*> separators;
    for (CImageObjectList* list : {&static_cast<CImageObjectList&>(objects.BlackSeparators()),
                                   &static_cast<CImageObjectList&>(objects.DottedSeparators())}) {
        for (const CImageObject* separator = list->First(); separator != nullptr;
             separator = CImageObjectList::Next(separator)) {
            // Only separators that are not vertical can divide lines standing one above the other.
            if (!separator->IsVertical()) {
                separators.push_back(separator);
            }
        }
    }
    std::stable_sort(separators.begin(), separators.end(),
                     [](const CImageObject* a, const CImageObject* b) { return a->top < b->top; });
    const CSeparatorLineRelation relation(objects);
    const auto overlaps = [](const CImageObject& separator, const CLineDocumentModelObject& line) {
        // The line is widened by its word gap on both sides, so a separator starting just past the
        // text still counts. A negative gap counts as 0.
        const int widening = std::max(0, line.WordGap());
        return separator.left < line.right + widening && line.left - widening < separator.right;
    };
    for (const CImageObject* separator : separators) {
        const int middle = (separator->top + separator->bottom) / 2;
        for (const CLineRange& range : ranges) {
            bool inGap = false;
            const int p = LocateRow(range, middle, inGap);
            // The separator's middle row must fall between two lines of the same range; at the
            // range's ends there is nothing left to cut.
            if (!inGap || p <= range.first || p >= range.end) {
                continue;
            }
            const CLineDocumentModelObject& upper = *lines[p - 1];
            const CLineDocumentModelObject& lower = *lines[p];
            if (!overlaps(*separator, upper) && !overlaps(*separator, lower)) {
                continue;
            }
            // An underline of the line above does not split.
            const CModelTextLine above = {upper.UpperBound(), upper.LowerBound(), &upper.Words()};
            if (!relation.IsRelated(*separator, above)) {
                positions.push_back(p);
            }
        }
    }
}

// Cuts where the middle of a failed interval falls between two lines. A middle inside a line's
// rows is ignored, and one above a range yields its first line, which CutRanges skips.
void CParagraphBuilder::AddFailureSplits(const std::vector<CLineRange>& ranges, std::vector<int>& positions) const {
    for (const CLineInterval& interval : failureIntervals) {
        const int middle = (interval.start + interval.end) / 2;
        for (const CLineRange& range : ranges) {
            bool inGap = false;
            const int p = LocateRow(range, middle, inGap);
            if (inGap) {
                positions.push_back(p);
            }
        }
    }
}

void CParagraphBuilder::AddSpacingSplits(const std::vector<CLineRange>& ranges, const CLineStatistics& statistics,
                                         std::vector<int>& positions) const {
    for (const CLineRange& range : ranges) {
        for (int i = range.first + 1; i < range.end; i++) {
            if (IsSpacingSplit(*lines[i - 1], *lines[i], statistics)) {
                positions.push_back(i);
            }
        }
    }
}

// Decides whether two neighbouring lines must go to different clusters: on a change of polarity,
// on too wide a gap, or on text of clearly different size.
bool CParagraphBuilder::IsSpacingSplit(const CLineDocumentModelObject& upper, const CLineDocumentModelObject& lower,
                                       const CLineStatistics& statistics) const {
    if (upper.IsLightOnDark() != lower.IsLightOnDark()) {
        return true;
    }
    const int upperHeight = TextHeightOf(upper);
    const int lowerHeight = TextHeightOf(lower);
    const int larger = std::max(upperHeight, lowerHeight);
    // With a line gap of 12 the limit is 20. If the common text height is 20 and the larger line's
    // is 30, it grows to 30, below the cap of 150. The products are formed in 64 bits so that they
    // cannot overflow an int.
    std::int64_t gap = static_cast<std::int64_t>(statistics.lineGap) * gapNumerator / gapDenominator;
    if (larger > statistics.textHeight && statistics.textHeight > 0) {
        gap = gap * larger / statistics.textHeight;
    }
    gap = std::min<std::int64_t>(gap, static_cast<std::int64_t>(maxGapHeights) * larger);
    if (CLineDocumentModelObject::GetLineSpan(&upper, &lower) > gap) {
        // Even when the span between the text is too wide, rectangles within a third of the limit
        // of each other hold the lines together if finishFlag is set. The size test below still
        // applies.
        const bool closeRects = lower.bottom > upper.top - gap / 3 && upper.bottom + gap / 3 > lower.top;
        if (!(finishFlag && closeRects)) {
            return true;
        }
    }
    const int heightFactor = finishFlag ? 1 : 4;
    // Both the text heights and the rectangle heights must differ. Text heights 20 and 26 give 24
    // > 20; rectangles 24 and 32 give 32 > 24, a split. With finishFlag the second test is 8 > 24,
    // so the lines stay together.
    return 4 * std::abs(upperHeight - lowerHeight) > std::min(upperHeight, lowerHeight) &&
           heightFactor * std::abs(upper.Height() - lower.Height()) > std::min(upper.Height(), lower.Height());
}

void CParagraphBuilder::DissolveDropCapsAtCuts(const std::vector<CLineRange>& ranges) {
    for (int i = dropCaps.Size() - 1; i >= 0; i--) {
        for (size_t k = 1; k < ranges.size(); k++) {
            // Compares the last line before each cut with the first line after it. If both stand
            // beside the drop cap, the cut runs through its text.
            if (IsBesideDropCap(*lines[ranges[k - 1].end - 1], *dropCaps[i]) &&
                IsBesideDropCap(*lines[ranges[k].first], *dropCaps[i])) {
                DissolveDropCap(i);
                // The index names another drop cap, or none, once this one is dissolved.
                break;
            }
        }
    }
}

void CParagraphBuilder::DissolveDropCap(int index) {
    // The letters are passed to the noise before the drop cap goes, so they are not lost to later
    // steps.
    for (CImageObject* letter : dropCaps[index]->Letters()) {
        noise.Add(letter);
    }
    dropCaps.DeleteAt(index);
}

// Hypotheses ---------------------------------------------------------------------

std::vector<std::shared_ptr<CParagraphBuilder::CParagraphsHypothesis>>
CParagraphBuilder::BuildParagraphsHypotheses(const OxObj::CArray<CAlignmentHypothesis>& records,
                                             const std::vector<CLineRange>& clusters) {
    // Forms every combination of one whole text record with one choice per cluster. Two clusters
    // with 2 and 3 records give 6 hypotheses for each whole text record, so the number grows as a
    // product.
    std::vector<std::shared_ptr<CParagraphsHypothesis>> all;
    for (const CAlignmentHypothesis& whole : records) {
        std::vector<std::shared_ptr<CParagraphsHypothesis>> list;
        list.push_back(std::make_shared<CParagraphsHypothesis>());
        list[0]->record = whole;
        for (const CLineRange& range : clusters) {
            std::vector<std::shared_ptr<CClusterHypothesis>> choices;
            const auto addChoice = [&](const CAlignmentHypothesis& record) {
                auto cluster = std::make_shared<CClusterHypothesis>();
                cluster->first = range.first;
                cluster->end = range.end;
                cluster->record = record;
                choices.push_back(cluster);
            };
            // One or two lines get no records of their own and follow the whole text.
            if (range.end - range.first > 2) {
                const CLineStatistics statistics = ComputeLineStatistics(lines, range.first, range.end, 3422, 3422);
                OxObj::CArray<CAlignmentHypothesis> rangeRecords;
                MakeAlignmentRecords(lines, range.first, range.end, statistics, resolution, rangeRecords);
                for (CAlignmentHypothesis& record : rangeRecords) {
                    MergeWithWholeText(record, whole, range);
                    addChoice(record);
                }
            } else {
                addChoice(whole);
            }
            // The hypotheses so far with the first choice, then copies of them for the
            // last choice, the one before it, ... down to the second.
            const std::vector<std::shared_ptr<CParagraphsHypothesis>> base = list;
            std::vector<std::shared_ptr<CParagraphsHypothesis>> copies;
            for (size_t k = choices.size() - 1; k >= 1; k--) {
                for (const std::shared_ptr<CParagraphsHypothesis>& hypothesis : base) {
                    // The copy shares the earlier clusters and adds its own choice. It must be
                    // taken before the first choice is appended to the originals below, or it
                    // would hold two choices for this range.
                    auto copy = std::make_shared<CParagraphsHypothesis>(*hypothesis);
                    copy->clusters.push_back(choices[k]);
                    copies.push_back(copy);
                }
            }
            for (const std::shared_ptr<CParagraphsHypothesis>& hypothesis : base) {
                hypothesis->clusters.push_back(choices[0]);
            }
            // For choices A, B and C the list now runs A, C, B. This order settles ties in
            // BuildParagraphs.
            list.insert(list.end(), copies.begin(), copies.end());
        }
        all.insert(all.end(), list.begin(), list.end());
    }
    if (all.empty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 3073);
    }
    return all;
}

// Fills the gaps in a cluster's record from the record of the whole text, provided that each line
// of the cluster fits the whole text's alignment. Otherwise the record stays as it was.
void CParagraphBuilder::MergeWithWholeText(CAlignmentHypothesis& record, const CAlignmentHypothesis& whole,
                                           const CLineRange& range) const {
    if (whole.type == TA_None) {
        return;
    }
    // A cluster that clearly follows an edge is not forced into a centred text.
    if (whole.type == TA_Centred &&
        (record.type == TA_Left || record.type == TA_Right || record.type == TA_Justified)) {
        return;
    }
    const int tolerance = Tolerance(whole.textHeight);
    for (int i = range.first; i < range.end; i++) {
        if (!FitsAlignment(*lines[i], whole, tolerance)) {
            return;
        }
    }
    const auto take = [](int& value, int wholeValue) {
        // The value -1 means not set; values found in the cluster itself are kept.
        if (value == -1) {
            value = wholeValue;
        }
    };
    take(record.textHeight, whole.textHeight);
    take(record.lineGap, whole.lineGap);
    take(record.left, whole.left);
    take(record.right, whole.right);
    take(record.center, whole.center);
    if (record.type == TA_None) {
        record.type = whole.type;
    }
    // Must be read before the shift is added, which would make the list look filled.
    const bool hadStops = !record.indentStops.IsEmpty();
    // Indent stops are relative to the record's left edge. With whole.left at 100 and record.left
    // at 130 the shift is -30, and the whole text's edge itself becomes a stop at -30. It is 0
    // when the left edge was just taken over.
    const int shift = whole.left - record.left;
    if (shift != 0) {
        record.indentStops.Add(shift);
    }
    if (!hadStops) {
        for (int stop : whole.indentStops) {
            // At a shift of -30 a stop of 50 in the whole text becomes 20 here, while a stop of 30
            // falls on the edge itself and is left out.
            if (stop + shift != 0) {
                record.indentStops.Add(stop + shift);
            }
        }
    }
    FilterIndentStops(record.right, record.left, record.textHeight, record.indentStops);
}

// Replaces clusters with the same range and record by the first such object, so that hypotheses
// differing elsewhere share its paragraphs.
void CParagraphBuilder::ShareEqualClusters(std::vector<std::shared_ptr<CParagraphsHypothesis>>& hypotheses) const {
    std::vector<std::shared_ptr<CClusterHypothesis>> distinct;
    for (const std::shared_ptr<CParagraphsHypothesis>& hypothesis : hypotheses) {
        for (std::shared_ptr<CClusterHypothesis>& cluster : hypothesis->clusters) {
            bool replaced = false;
            for (const std::shared_ptr<CClusterHypothesis>& known : distinct) {
                // Copied hypotheses already share pointers, so this cheap test comes before the
                // comparison of records.
                if (known == cluster) {
                    replaced = true;
                    break;
                }
                if (known->IsSameAs(*cluster)) {
                    cluster = known;
                    replaced = true;
                    break;
                }
            }
            if (!replaced) {
                distinct.push_back(cluster);
            }
        }
    }
}

// Switches paragraphs between categories 0 and 1 according to their place in the whole text;
// categories 2 and 3 stay. With a tolerance of 12, category 0 needs an offset above 30 to become
// 1, and category 1 one below 4 to become 0. In between the category is kept. A whole text of type
// TA_None changes nothing.
void CParagraphBuilder::AdjustCategories(const CParagraphList& paragraphs, const CAlignmentHypothesis& whole) const {
    const int t = Tolerance(whole.textHeight);
    const int far = indentedTolerancesNumerator * t / indentedTolerancesDenominator;
    const int near = t / 3;
    for (CParagraphDocumentModelObject* paragraph : paragraphs) {
        CheckCategory(paragraph->Category());
        const int left = paragraph->LeftEdge();
        const int right = paragraph->RightEdge();
        const int centre = paragraph->Centre();
        if (paragraph->Category() == 0) {
            const bool leftIndented = whole.left + far < left;
            // A single line often ends short of the right edge, so the right side counts only from
            // two lines on.
            const bool rightIndented = paragraph->Lines().Size() >= 2 && right < whole.right - far;
            const bool indented = (whole.type == TA_Left && leftIndented) ||
                                  (whole.type == TA_Right && rightIndented) ||
                                  (whole.type == TA_Justified && (leftIndented || rightIndented)) ||
                                  (whole.type == TA_Centred && std::abs(centre - whole.center) > far);
            if (indented) {
                paragraph->SetCategory(1);
            }
        } else if (paragraph->Category() == 1) {
            const bool leftKept = std::abs(left - whole.left) < near;
            const bool rightKept = std::abs(right - whole.right) < near;
            const bool kept = (whole.type == TA_Left && leftKept) || (whole.type == TA_Right && rightKept) ||
                              (whole.type == TA_Justified && leftKept && rightKept) ||
                              (whole.type == TA_Centred && std::abs(centre - whole.center) < near);
            if (kept) {
                paragraph->SetCategory(0);
            }
        }
    }
}

// Copies the hypothesis's clusters into result and rates the copies. The quality is the product of
// three parts: the paragraphs' own qualities, the number of lines per paragraph, and how well
// category 0 lines stay within the whole text's edges.
CQuality CParagraphBuilder::RateParagraphsHypothesis(const CParagraphsHypothesis& hypothesis,
                                                     CHypothesisResult& result) const {
    for (const std::shared_ptr<CClusterHypothesis>& cluster : hypothesis.clusters) {
        // Maps each cluster line to its copy, so that the copied paragraphs refer to lines owned
        // by the result and not by the shared cluster.
        std::unordered_map<const CLineDocumentModelObject*, CLineDocumentModelObject*> copies;
        for (const CLineDocumentModelObject* line : cluster->lines) {
            CLineDocumentModelObject* copy = line->Clone();
            result.lines.Add(copy);
            copies[line] = copy;
        }
        for (const CParagraphDocumentModelObject* paragraph : cluster->paragraphs) {
            std::unique_ptr<CParagraphDocumentModelObject> copy(
                    CParagraphDocumentModelObject::Create(paragraph->Alignment(), paragraph->Category()));
            copy->SetLightOnDark(paragraph->IsLightOnDark());
            copy->SetDropCap(paragraph->DropCap());
            for (const CLineDocumentModelObject* line : paragraph->Lines()) {
                const auto found = copies.find(line);
                if (found == copies.end()) {
                    // A paragraph may hold only lines from its cluster's own list; a line from
                    // elsewhere has no copy.
                    OX_INTERNAL_ERROR_AT("Map", 258);
                    return CQuality::Minimum;
                }
                copy->AddLine(found->second);
            }
            copy->Finish(finishFlag);
            // The values found by the maker are carried over, since AdjustCategories and the
            // overflow sum below read them.
            copy->SetIndentAndEdges(paragraph->FirstLineIndent(), paragraph->LeftEdge(), paragraph->Centre(),
                                    paragraph->RightEdge());
            result.paragraphs.Add(copy.release());
        }
        for (CImageObject* object : cluster->cutOff) {
            result.cutOff.Add(object);
        }
    }
    // Done after copying, because the same cluster can lie in texts with different edges and get
    // other categories there.
    AdjustCategories(result.paragraphs, hypothesis.record);
    if (result.paragraphs.IsEmpty()) {
        return CQuality::Minimum;
    }

    const CAlignmentHypothesis& whole = hypothesis.record;
    std::int64_t totalWidth = 0;
    std::int64_t overflow = 0;
    std::int64_t modelledParagraphs = 0;
    std::int64_t modelledLines = 0;
    OxObj::CArray<CWeightedQuality> pairs;
    for (const CParagraphDocumentModelObject* paragraph : result.paragraphs) {
        int width = 0;
        const OxObj::CArray<CLineDocumentModelObject*>& paragraphLines = paragraph->Lines();
        for (int i = 0; i < paragraphLines.Size(); i++) {
            const CLineDocumentModelObject& line = *paragraphLines[i];
            width += line.Width();
            if (paragraph->Category() == 0) {
                const int indent = i == 0 ? paragraph->FirstLineIndent() : 0;
                // Sums how far lines stick out on either side; the first line is measured from its
                // indent. For edges 100 and 500, a line from 90 to 510 without indent adds 20.
                // Lines that end short add nothing.
                overflow += std::max(0, indent + whole.left - line.left) + std::max(0, line.right - whole.right);
            }
        }
        totalWidth += width;
        // Weighting by line width makes long paragraphs count more than short ones.
        AddWeightedQuality(pairs, paragraph->Quality(), width);
        if (paragraph->Category() != 3) {
            modelledParagraphs++;
            modelledLines += paragraphLines.Size();
        }
    }
    // The sums are kept in 64 bits, and this check covers the values narrowed to int below.
    if (4 * modelledLines > INT32_MAX || totalWidth < 0 || totalWidth > INT32_MAX) {
        OX_INTERNAL_ERROR_AT("Quality", 512);
    }
    const CQuality widthsMean = CQuality::WeightedMean(pairs);
    // Paragraphs of one line each model little: the more lines per modelled paragraph the better.
    const CQuality modelled = modelledParagraphs == 0
                                      ? CQuality(CQuality::Maximum)
                                      : CQuality::FromRatio(static_cast<int>(4 * modelledLines - modelledParagraphs),
                                                            static_cast<int>(4 * modelledLines));
    CQuality kept = CQuality::Maximum;
    // With a total width of 1000 and an overflow of 100 the factor is 9/10; an overflow as large
    // as the text itself gives the minimum.
    if (overflow >= totalWidth && totalWidth > 0) {
        kept = CQuality::Minimum;
    } else if (overflow > 0) {
        kept = CQuality::FromRatio(static_cast<int>(totalWidth - overflow), static_cast<int>(totalWidth));
    }
    return CQuality::Product(CQuality::Product(widthsMean, modelled), kept);
}
