// The search for a business letter: the side column, the body lines and paragraphs,
// the letter statistics, the signatures, the main text blocks and the body columns,
// the overlap check and the instance.

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/Extraction/SignatureFinder.h"
#include "Core/Types/RectangleArrays.h"
#include "Export/RoundingDivisions.h"
#include "Models/Search/LayoutDocumentModelGenerator.h"
#include "Models/SingleColumn/ColumnExtractionServices.h"
#include "Models/SpecialPages/BusinessLetterDocumentModel.h"
#include "Models/SpecialPages/BusinessLetterRules.h"
#include "Page/Interpretation/WordQualities.h"
#include "Stages/Lines/LineExtractor.h"
#include "Stages/Paragraphs/BusinessLetterBodyBuilder.h"
#include "Stages/Paragraphs/ParagraphBuilder.h"
#include "Stages/Pictures/PictureObjectExtractor.h"
#include "UnSup/Histogram.h"

namespace {

// The most text entries a letter body holds, and the most text-like objects of a page
// without a signature.
constexpr int maxTextBlocks = 25;
constexpr int maxTextObjectsWithoutSignature = 800;
// A line inside a picture taller than this many letter heights of the letter is
// a shape of the picture (a logo's triangle read as "A"), not its text.
constexpr int tallestPictureTextInLetters = 3;

// Touching edges count as right: a left edge of 200 against a right edge of 200 gives true.
bool IsStrictlyRight(const CRectangularArea& a, const CRectangularArea& u) { return a.left >= u.right; }

} // namespace

// Both thresholds are 819, about four fifths of 1024, the unit CountTextObjects divides by. A line
// or paragraph exactly at the threshold counts as good.
CBusinessLetterDocumentModelGenerator::CBusinessLetterDocumentModelGenerator()
    : goodLineThreshold(CQuality::Level(819)), goodParagraphThreshold(CQuality::Level(819)) {}

CBusinessLetterDocumentModelGenerator::~CBusinessLetterDocumentModelGenerator() = default;

// Weakens a line whose widest word gap is large for its letters. The gap is judged over a range of
// 4 to 7 text heights, so with a text height of 20 the range runs from 80 to 140. ExtractBody uses
// the result to split the lines into good and bad ones.
CQuality CBusinessLetterDocumentModelGenerator::RateBodyLine(CQuality lineQuality, int textHeight, int largestGap) {
    const CQuality gap = FallingOver(largestGap, 4LL * textHeight, 7LL * textHeight);
    return LetterTimes(lineQuality, gap);
}

// A paragraph's line step holds a text height and a line gap about as high; a
// block of one line is measured by its text height alone, so it keeps half of
// that room. A handwritten line (a signature read as a word) has strokes that
// swing far above and below its letters and a text band twice the letter's.
bool CBusinessLetterDocumentModelGenerator::IsPrintedTextBlock(int height, bool oneLine, int h) {
    // The divisions drop the fraction: with h = 20 a single line passes up to 23 and a taller
    // block up to a line step of 46.
    return oneLine ? height <= h * 7 / 6 : height <= h * 7 / 3;
}

// Yields at most one instance per call and stops the generator on the way out, so the search isn't
// resumed for a second letter.
CDocumentModelInstancePtr CBusinessLetterDocumentModelGenerator::GenerateNextInstance() {
    CDocumentModelInstancePtr instance;
    const CDocumentModelContext& context = Context();
    // Stopped whatever the outcome, also when a missing store raises.
    struct CStopper {
        // The destructor does the stopping, so it also runs on an exception from the store or from
        // anywhere in FindLetter.
        CBusinessLetterDocumentModelGenerator& generator;
        ~CStopper() { generator.Stop(); }
    } const stopper{*this};
    if (context.Store != nullptr) {
        context.Store->GetExtractedObjects(); // no extracted objects: an internal error
    }
    if (context.Page != nullptr) {
        instance = FindLetter();
    }
    return instance;
}

// Runs the search as a chain of filters, where an empty return means the page is not taken for a
// letter. The order matters: the steps pass results on through members such as bodyZone,
// statistics, signatures and bodyColumns, and BuildInstance finally moves the collected objects
// out of them.
CDocumentModelInstancePtr CBusinessLetterDocumentModelGenerator::FindLetter() {
    CDocumentModelContext& context = Context();
    contextRect = context.GetRegionRect();
    if (contextRect.IsEmpty()) {
        return {};
    }
    // The result can be ignored: without a side column bodyZone is the whole region and
    // sideColumnRect is empty, and the later steps test for that.
    FindSideColumn();

    // The objects the line extraction makes live as long as the body lines.
    CImageObjectList bodyObjects;
    // The drop caps the body paragraphs may carry live as long as the paragraphs.
    CDropCapArray bodyDropCaps;
    CLetterLineArray goodLines;
    CLetterLineArray badLines;
    CLetterParagraphArray paragraphs;
    if (!ExtractBody(bodyObjects, bodyDropCaps, goodLines, badLines, paragraphs)) {
        return {};
    }
    OxObj::CArray<CTextBlock> textBlocks;
    // The statistics have to be ready before FindSignatures, which takes its ink limit from the
    // density and its notion of printed text from the letter height.
    if (!CollectTextBlocks(paragraphs, textBlocks) || !ComputeStatistics(goodLines, textBlocks)) {
        return {};
    }
    FindSignatures(textBlocks);
    // Without a signature the page must be sparse: 800 text-like objects still pass, 801 do not.
    // With a signature the count isn't even taken.
    if (!Found() && CountTextObjects() > maxTextObjectsWithoutSignature) {
        return {};
    }
    CRectArray mainBlocks;
    if (!FindMainTextBlocks(goodLines, badLines, paragraphs, mainBlocks)) {
        return {};
    }

    const int h = H();
    CRectArray additionalBlocks;
    CRectArray nonText;
    FindAdditionalBlocks(mainBlocks, additionalBlocks, nonText);
    // Without a signature there must be at least one block outside the main text. With or without
    // one, 30 such blocks are accepted and 31 are not.
    if ((!Found() && additionalBlocks.IsEmpty()) || additionalBlocks.Size() > 30) {
        return {};
    }
    // The main text must cover at least as much as the non-text and at least half as much as the
    // additional blocks. A main area of 100000 thus allows up to 100000 of non-text and up to
    // 200000 of additional text; equality passes.
    const long long mainArea = TotalRectArea(mainBlocks);
    if (mainArea < TotalRectArea(nonText) || 2 * mainArea < TotalRectArea(additionalBlocks)) {
        return {};
    }
    if (!ExtractColumns(mainBlocks)) {
        return {};
    }
    BuildAdditionalParagraphs(additionalBlocks, nonText);
    // This comes before the line count below, so that paragraphs removed as collisions don't help
    // a page without a signature to qualify.
    RemoveCollidingParagraphs();
    if (!Found()) {
        int lines = 0;
        long long lineArea = 0;
        for (const CParagraphDocumentModelObject* paragraph : additionalParagraphs) {
            lines += paragraph->Lines().Size();
            for (const CLineDocumentModelObject* line : paragraph->Lines()) {
                lineArea += line->Area();
            }
        }
        // In place of a signature the additional paragraphs must hold at least four lines, with a
        // joint area of at least 16 * h * h. For h = 20 that is 6400 pixels.
        if (lines <= 3 || lineArea < 16LL * h * h) {
            return {};
        }
    }
    FindPictureRectangles(nonText);
    // The pictures found just above take no part in this check, which compares the objects of the
    // columns and the additional paragraphs.
    if (HasOverlappingObjects()) {
        return {};
    }
    const CQuality quality = CalculateLetterQuality();
    if (quality <= CQuality::Minimum) {
        return {};
    }
    return BuildInstance(quality);
}

// Looks for a tall white strip that cuts a narrow column off the left or right of the region. The
// first separator that passes every test wins, so the order of the list decides between several
// candidates. On failure bodyZone stays the whole region and sideColumnRect stays empty.
bool CBusinessLetterDocumentModelGenerator::FindSideColumn() {
    CDocumentModelContext& context = Context();
    const CRectangularArea rect = context.GetRegionRect();
    const int w = rect.Width();
    const int hgt = rect.Height();
    const int resolution = GetResolution();
    bodyZone = rect;
    sideColumnRect = CRectangularArea();
    for (const CImageObject* separator = context.GetObjects().WhiteSeparators().First(); separator;
         separator = separator->Next()) {
        // The strip must reach at least a third of the region's height and be no wider than a
        // quarter of its width. In a region of 1600 by 2100 that means a height of 700 or more and
        // a width of 400 or less.
        if (separator->Height() < hgt / 3 || separator->Width() < PointsToPixels(9, resolution) ||
            separator->Width() > w / 4) {
            continue;
        }
        const int c = (separator->left + separator->right) / 2;
        // m is the width the side column would get, measured from the strip's centre to the nearer
        // edge. It must lie between an eighth and a third of the region: 200 to 533 for a width of
        // 1600.
        const int m = std::min(c - rect.left, rect.right - c);
        if (m < w / 8 || m > w / 3) {
            continue;
        }
        // The strip is stretched to cover at least the middle half of the region's height, so a
        // gap between two paragraphs isn't enough. In a region from 0 to 2100 a separator from 800
        // to 1500 is tested from 525 to 1575.
        const CRectangularArea zone(separator->left, std::min<int>(separator->top, rect.top + hgt / 4),
                                    separator->right, std::max<int>(separator->bottom, rect.bottom - hgt / 4));
        if (!HasLittleInk(zone, PointsToPixels(30, resolution))) {
            continue;
        }
        // The cut runs through the strip's centre. The body keeps the full height of the region,
        // while the side column gets just the height of the separator itself, not of the stretched
        // zone.
        if (c < (rect.left + rect.right) / 2) {
            bodyZone.left = static_cast<std::int16_t>(c);
            sideColumnRect = CRectangularArea(rect.left, separator->top, c, separator->bottom);
        } else {
            bodyZone.right = static_cast<std::int16_t>(c);
            sideColumnRect = CRectangularArea(c, separator->top, rect.right, separator->bottom);
        }
        return true;
    }
    return false;
}

// Measures ink as the sum of the heights of the objects that touch the zone, not as black pixels.
// An object counts with its whole height even if it barely reaches in. With a limit of 125, three
// objects of 40 pass and a fourth brings the sum to 160 and ends the scan.
bool CBusinessLetterDocumentModelGenerator::HasLittleInk(const CRectangularArea& zone, int limit) {
    CDocumentModelContext& context = Context();
    const CRectangularArea& rect = context.GetRegionRect();
    int sum = 0;
    for (const CImageObject* object = context.GetObjects().Objects().First(); object; object = object->Next()) {
        if (!RectsOverlap(*object, rect) || !RectsOverlap(*object, zone) ||
            !LiesInsideRegion(*object, context.Region)) {
            continue;
        }
        sum += object->Height();
        if (sum > limit) {
            return false;
        }
    }
    return true;
}

// Extracts the lines of the body zone, splits them by RateBodyLine and builds paragraphs from the
// good ones alone. The bad lines are kept for FindMainTextBlocks, which may still use them to fill
// gaps. The caller must keep made and dropCaps alive as long as the lines and paragraphs.
bool CBusinessLetterDocumentModelGenerator::ExtractBody(CImageObjectList& made, CDropCapArray& dropCaps,
                                                        CLetterLineArray& goodLines, CLetterLineArray& badLines,
                                                        CLetterParagraphArray& paragraphs) {
    CDocumentModelContext& context = Context();
    Rgn::CRegion area;
    // The region need not be a rectangle, so the body zone is cut with it instead of being used as
    // it stands.
    Rgn::Intersect(area, context.Region, Rgn::CRegion(bodyZone.ToRect()));
    if (area.IsEmpty()) {
        return false;
    }
    CExtractedImageObjects& objects = context.GetObjects();
    const OxObj::CArray<CLineInterval> excluded;
    CLetterLineArray lines;
    OxObj::CArray<CLineInterval> failures;
    OxObj::CArray<CImageObject*> noise;
    {
        CLineExtractor extractor(area, objects, excluded, LetterLineOptions(context));
        extractor.Extract(lines, dropCaps, failures, noise, made);
    }
    for (CLineDocumentModelObject* line : lines) {
        const CQuality q = RateBodyLine(line->Quality(), line->BandHeight(), line->MaxWordGap());
        (q >= goodLineThreshold ? goodLines : badLines).Add(line);
    }
    // The lines have been handed to goodLines and badLines. The array is emptied through its plain
    // pointer-array base to let go of them, so that no line stays in two line arrays.
    static_cast<OxObj::CArray<CLineDocumentModelObject*>&>(lines).Empty();
    if (!lines.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("BusinessLetterDocumentModelGenerator", 240);
        return false;
    }
    if (goodLines.IsEmpty()) {
        return false;
    }
    // The extractor's drop caps and failure intervals go to the paragraph builder with the good lines.
    CParagraphBuilder builder(goodLines, dropCaps, noise, failures, objects, context.HasMode(0x40),
                              context.HasMode(0x80), false);
    builder.BuildParagraphs(paragraphs);
    return true;
}

// Turns a good paragraph into one block and a weak one into a separate block for each line, since
// its grouping can't be relied on. The limit is tested after each paragraph: 25 blocks pass, 26
// end the search.
bool CBusinessLetterDocumentModelGenerator::CollectTextBlocks(const CLetterParagraphArray& paragraphs,
                                                              OxObj::CArray<CTextBlock>& blocks) const {
    for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
        if (paragraph->Quality() >= goodParagraphThreshold) {
            blocks.Add(CTextBlock{paragraph->Rect(), paragraph->LineStep(), paragraph->Lines().Size() == 1});
        } else {
            for (const CLineDocumentModelObject* line : paragraph->Lines()) {
                blocks.Add(CTextBlock{line->Rect(), line->BandHeight(), true});
            }
        }
        if (blocks.Size() > maxTextBlocks) {
            return false;
        }
    }
    return true;
}

// Derives three measures of the letter: the median band height of the good lines, the main left
// edge and the median ink density of the words. Later size limits are multiples of the text
// height, so a height of zero or less is an error here.
bool CBusinessLetterDocumentModelGenerator::ComputeStatistics(const CLetterLineArray& goodLines,
                                                              OxObj::CArray<CTextBlock>& blocks) {
    OxObj::CArray<int> heights;
    for (const CLineDocumentModelObject* line : goodLines) {
        heights.Add(line->BandHeight());
    }
    statistics.TextHeight = GetMedianValue(heights);
    if (statistics.TextHeight <= 0) {
        OX_INTERNAL_ERROR_AT("BusinessLetterDocumentModelGenerator", 280);
        return false;
    }
    OxObj::CArray<CHistogramEntry> lefts;
    for (const CTextBlock& block : blocks) {
        // Each left edge is weighted by the height of its block, so the long body text outweighs
        // short lines. One block of height 600 at 200 beats two of height 40 at 900, and MainLeft
        // becomes 200.
        lefts.Add(CHistogramEntry{block.Rect.left, block.Rect.Height()});
    }
    statistics.MainLeft = lefts.IsEmpty() ? 0 : CHistogram::GetMedian(lefts);
    if (statistics.MainLeft < 0) {
        OX_INTERNAL_ERROR_AT("BusinessLetterDocumentModelGenerator", 290);
        return false;
    }
    OxObj::CArray<int> densities;
    for (const CLineDocumentModelObject* line : goodLines) {
        for (const CImageObject* word : line->Words()) {
            // Skipping words without area also keeps the division below from dividing by zero.
            if (word->Kind() == IOK_XText || word->Area() <= 0) {
                continue;
            }
            const auto* simple = dynamic_cast<const CSimpleImageObject*>(word);
            if (simple == nullptr) {
                continue;
            }
            // Density is in 1024ths of the word's area: 3000 black pixels in an area of 10000 give
            // 307. The product is formed in 64 bits so that large words don't overflow.
            densities.Add(
                    DivideRounded(static_cast<std::int64_t>(simple->Statistics().blackPixels) * 1024, word->Area()));
        }
    }
    // If no word could be measured, half ink is assumed.
    statistics.InkDensity = densities.IsEmpty() ? 512 : GetMedianValue(densities);
    return true;
}

// Searches for signatures outside the side column and the printed text, in one pass or two. Blocks
// too tall for IsPrintedTextBlock stay open to the finder, because they may be handwriting.
// ComputeStatistics must have run before.
void CBusinessLetterDocumentModelGenerator::FindSignatures(const OxObj::CArray<CTextBlock>& blocks) {
    CDocumentModelContext& context = Context();
    const int h = H();
    Rgn::CRegion side;
    if (!sideColumnRect.IsEmpty()) {
        side.AddRect(sideColumnRect.ToRect());
    }
    // The text of the body is no signature: its objects are never taken.
    auto findAll = [&](const OxObj::CArray<CTextBlock>& text) {
        // Despite its name this region holds what the finder must keep away from. It starts afresh
        // from the side column on each run, so blocks opened for the second pass don't linger from
        // the first.
        Rgn::CRegion free = side;
        for (const CTextBlock& block : text) {
            if (IsPrintedTextBlock(block.Height, block.OneLine, h)) {
                free.AddRect(block.Rect.ToRect());
            }
        }
        // The limit is four fifths of the text's own density: a density of 320 gives 1280 / 5120,
        // which is a quarter.
        const OxObj::rational limit(4 * statistics.InkDensity, 5 * 1024);
        CSignatureFinder finder(context.Store->ExtractedObjects.Get(), h, limit, context.GetRegionRect(), free);
        finder.Find(signatures);
    };
    findAll(blocks);
    // A line that stands in a signature's band right beside it is most often a
    // part of the signature the line extraction read as a word (the first name
    // written in a script hand): the search runs again with that line open to it,
    // and the signature finder decides whether its strokes belong.
    OxObj::CArray<CTextBlock> lines;
    bool opened = false;
    for (const CTextBlock& block : blocks) {
        if (IsInSignatureBand(block.Rect, 2 * h)) {
            opened = true;
        } else {
            lines.Add(block);
        }
    }
    if (opened) {
        findAll(lines);
    }
}

// A rectangle is in the band if at least half of its height is shared with the signature and the
// horizontal distance is below gap on either side. A line from 100 to 140 beside a signature from
// 120 to 200 shares 20 of its 40 and passes. Rectangles that overlap sideways pass the distance
// test as well.
bool CBusinessLetterDocumentModelGenerator::IsInSignatureBand(const CRectangularArea& rect, int gap) const {
    for (const CImageObject* signature = signatures.First(); signature; signature = signature->Next()) {
        const int common = std::min<int>(rect.bottom, signature->bottom) - std::max<int>(rect.top, signature->top);
        if (2 * common >= rect.Height() && rect.left < signature->right + gap && signature->left < rect.right + gap) {
            return true;
        }
    }
    return false;
}

// Adds up text qualities instead of counting objects, so doubtful specks weigh little. Qualities
// of 1024, 512 and 256 sum to 1792, or 1.75, and are rounded to 2.
int CBusinessLetterDocumentModelGenerator::CountTextObjects() {
    long long sum = 0;
    for (const CImageObject* object = Context().GetObjects().Objects().First(); object; object = object->Next()) {
        if (object->Kind() == IOK_Simple || object->Kind() == IOK_XText) {
            sum += GetTextQuality(*object);
        }
    }
    return static_cast<int>((sum + 512) / 1024);
}

// Gathers good paragraphs, then uncovered lines, merges them into blocks and keeps those that look
// like the letter's body. Afterwards it deletes signatures that don't fit the body found, so the
// set of signatures can shrink here.
bool CBusinessLetterDocumentModelGenerator::FindMainTextBlocks(const CLetterLineArray& goodLines,
                                                               const CLetterLineArray& badLines,
                                                               const CLetterParagraphArray& paragraphs,
                                                               CRectArray& mainBlocks) {
    const int h = H();
    std::vector<CBusinessLetterBodyObject*> made;
    Rgn::CRegion covered;
    // The covered region grows with every object taken, so the order of the three loops is a
    // ranking: paragraphs first, then good lines, then bad ones.
    auto cover = [&](CBusinessLetterBodyObject* object) {
        made.push_back(object);
        covered.AddRect(object->ToRect());
    };
    for (const CParagraphDocumentModelObject* paragraph : paragraphs) {
        if (paragraph->Quality() >= goodParagraphThreshold) {
            cover(new CBusinessLetterBodyObject(*paragraph));
        }
    }
    for (const CLineDocumentModelObject* line : goodLines) {
        // A good line is left out just when it is wholly covered, while a bad line further down is
        // left out as soon as it touches anything taken.
        if (!line->IsEmpty() && !covered.ContainsRect(line->ToRect())) {
            cover(new CBusinessLetterBodyObject(*line, true));
        }
    }
    for (const CLineDocumentModelObject* line : badLines) {
        if (!line->IsEmpty() && !covered.IntersectsRect(line->ToRect())) {
            cover(new CBusinessLetterBodyObject(*line, false));
        }
    }
    // The builder receives the objects from top to bottom and, at equal tops, from left to right.
    std::stable_sort(made.begin(), made.end(),
                     [](const CBusinessLetterBodyObject* a, const CBusinessLetterBodyObject* b) {
                         return a->top != b->top ? a->top < b->top : a->left < b->left;
                     });
    OxObj::CList<CBusinessLetterBodyObject> items;
    for (CBusinessLetterBodyObject* object : made) {
        items.AddLast(object);
    }
    CRectArray barriers;
    // The signatures go to the builder as barriers for the merging.
    for (const CImageObject* signature = signatures.First(); signature; signature = signature->Next()) {
        barriers.Add(signature->Rect());
    }
    CBusinessLetterBodyBuilder(items, barriers).MergeAll();

    // Blocks of five lines or more are taken at once. Shorter ones are held back until the width
    // of the sure blocks is known.
    OxObj::CArray<const CBusinessLetterBodyObject*> sure;
    OxObj::CArray<const CBusinessLetterBodyObject*> possible;
    for (const CBusinessLetterBodyObject* item = items.First(); item; item = item->Next()) {
        // Blocks whose left edge is more than 16 * h away from the main left edge are dropped: 320
        // pixels for h = 20.
        if (!item->IsBody() || std::abs(item->left - statistics.MainLeft) > 16 * h) {
            continue;
        }
        (item->LineCount() > 4 ? sure : possible).Add(item);
    }
    long long weighted = 0;
    long long heights = 0;
    for (const CBusinessLetterBodyObject* item : sure) {
        mainBlocks.Add(*item);
        weighted += static_cast<long long>(item->Height()) * item->Width();
        heights += item->Height();
    }
    // With no sure block there is no width to compare with, so the short ones are not accepted
    // either and the search fails below.
    if (heights > 0) {
        // w is the mean width weighted by height and rounded. Blocks of 1000 by 600 and 800 by 200
        // give 760000 / 800 = 950. With h = 20 a short block then needs the larger of 712 and 790,
        // so 790.
        const long long w = (2 * weighted + heights) / (2 * heights);
        const long long least = std::max(w * 3 / 4, w - 8LL * h);
        for (const CBusinessLetterBodyObject* item : possible) {
            if (item->Width() >= least) {
                mainBlocks.Add(*item);
            }
        }
    }
    if (mainBlocks.IsEmpty()) {
        return false;
    }
    CRectangularArea u;
    for (const CRectangularArea& block : mainBlocks) {
        u.Union(u, block);
    }
    for (CImageObject* signature = signatures.First(); signature;) {
        // The successor is fetched first, because Delete may leave the signature's own link
        // unusable.
        CImageObject* next = signature->Next();
        // A signature survives if it doesn't start above the main text and overlaps it sideways;
        // merely touching an edge is not enough.
        if (signature->top < u.top || IsStrictlyRight(*signature, u) || u.left >= signature->right) {
            signature->Delete();
        }
        signature = next;
    }
    return true;
}

// Extracts one column from the part of the region inside rect. A null result has two meanings:
// with failed unchanged there was no column to take, with failed set the whole letter must be
// given up. The column's objects and images go to the caller's collections.
CTextColumnDocumentModelObject* CBusinessLetterDocumentModelGenerator::ExtractColumn(const CRectangularArea& rect,
                                                                                     CModelObjectArray& objects,
                                                                                     CImageObjectList& images,
                                                                                     bool& failed) {
    // The region is narrowed on a copy, so the generator's own context keeps the full region for
    // the next column.
    CDocumentModelContext area = Context();
    Rgn::CRegion region;
    Rgn::Intersect(region, Context().Region, Rgn::CRegion(rect.ToRect()));
    if (region.IsEmpty()) {
        return nullptr;
    }
    area.SetRegion(region);
    // The column models' flags, with the letter's own switches: tables and pictures
    // are sought, paragraphs and contents are not corrected or searched.
    CColumnExtractorSettings settings = ColumnExtractorSettingsOf(area);
    const bool switches[7] = {false, false, true, true, true, false, area.HasMode(0x200)};
    std::copy(std::begin(switches), std::end(switches), std::begin(settings.Switches));
    CTextColumnExtractor extractor = MakeColumnExtractor(area, settings);
    CTextColumnIncutArray incuts;
    CTextColumnDocumentModelObject* column = extractor.ExtractColumn(*area.Page, incuts, objects, images);
    // A letter column may have no incuts. The column isn't handed out in that case, so it is
    // deleted here.
    if (!incuts.IsEmpty()) {
        OX_INTERNAL_ERROR_AT("BusinessLetterDocumentModelGenerator", 420);
        delete column;
        failed = true;
        return nullptr;
    }
    return column;
}

// Extracts a column for each main block and then the side column, if there is one. A block without
// a column is passed over, but at least one body column must remain.
bool CBusinessLetterDocumentModelGenerator::ExtractColumns(const CRectArray& mainBlocks) {
    bool failed = false;
    for (const CRectangularArea& block : mainBlocks) {
        CTextColumnDocumentModelObject* column =
                ExtractColumn(block, bodyColumnObjects, bodyColumnImageObjects, failed);
        if (failed) {
            return false;
        }
        if (column != nullptr) {
            bodyColumns.Add(column);
        }
    }
    if (bodyColumns.IsEmpty()) {
        return false;
    }
    OxObj::QuickSort(bodyColumns.Ptr(), bodyColumns.Size(),
                     [](const CTextColumnDocumentModelObject* a, const CTextColumnDocumentModelObject* b) {
                         return a->top < b->top;
                     });
    if (sideColumnRect.IsEmpty()) {
        return true;
    }
    sideColumn.reset(ExtractColumn(sideColumnRect, sideColumnObjects, sideColumnImageObjects, failed));
    if (failed) {
        return false;
    }
    if (sideColumn) {
        CRectangularArea u =
                UnionOfRects(static_cast<const OxObj::CArray<CTextColumnDocumentModelObject*>&>(bodyColumns));
        // The body columns together must be at least twice as wide as the side column: a side
        // column of 400 needs a body of 800.
        if (u.Width() < 2 * sideColumn->Width()) {
            return false;
        }
    }
    return true;
}

// Compares the objects of certain kinds in the columns and the additional paragraphs pair by pair,
// allowing a small overlap.
bool CBusinessLetterDocumentModelGenerator::HasOverlappingObjects() const {
    std::vector<CRectangularArea> rects;
    auto collect = [&rects](const CTextColumnDocumentModelObject& column) {
        for (const CDocumentModelObject* object : column.Objects()) {
            const int kind = object->Kind();
            if (kind == 0 || kind == 2 || kind == 3 || kind == 5 || kind == 6) {
                rects.push_back(object->Rect());
            }
        }
    };
    for (const CTextColumnDocumentModelObject* column : bodyColumns) {
        collect(*column);
    }
    if (sideColumn) {
        collect(*sideColumn);
    }
    for (const CParagraphDocumentModelObject* paragraph : additionalParagraphs) {
        rects.push_back(paragraph->Rect());
    }
    // The order by top lets the inner loop stop at the first rectangle that starts at or below the
    // bottom of the current one.
    std::stable_sort(rects.begin(), rects.end(),
                     [](const CRectangularArea& a, const CRectangularArea& b) { return a.top < b.top; });
    // The tolerance is four points and one pixel: at 144 pixels per inch 8 + 1 = 9.
    const int p = PointsToPixels(4, GetResolution()) + 1;
    for (size_t i = 0; i < rects.size(); i++) {
        for (size_t j = i + 1; j < rects.size() && rects[j].top < rects[i].bottom; j++) {
            const CRectangularArea& a = rects[i];
            const CRectangularArea& b = rects[j];
            const int vertical = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            const int horizontal = std::min(a.right, b.right) - std::max(a.left, b.left);
            // Both overlaps must exceed the tolerance. For an object no larger than p in one
            // direction the limit is its own size, which an overlap can't exceed, so a thin object
            // doesn't count as a collision.
            if (vertical > std::min(p, std::min(a.Height(), b.Height())) &&
                horizontal > std::min(p, std::min(a.Width(), b.Width()))) {
                return true;
            }
        }
    }
    return false;
}

// Extracts the pictures and moves all collected objects into the parts of the new instance. It
// empties the generator's collections, so it has to be the last step, after every check that could
// still reject the letter.
CDocumentModelInstancePtr CBusinessLetterDocumentModelGenerator::BuildInstance(CQuality quality) {
    CDocumentModelContext& context = Context();
    CExtractedImageObjects& objects = context.GetObjects();
    OxObj::CArray<CImageObject*> sources;
    for (CExtractedImageObjectList* list : {&objects.Objects(), &objects.WhiteObjects()}) {
        for (CImageObject* object = list->First(); object; object = object->Next()) {
            if (LiesInsideRegion(*object, context.Region)) {
                sources.Add(object);
            }
        }
    }
    // The strokes the extraction set aside as noise are parts of the pictures too:
    // a signature drawn on its line lies there whole.
    for (CImageObject* object = objects.Noise().First(); object; object = CImageObjectList::Next(object)) {
        if (LiesInsideRegion(*object, context.Region)) {
            sources.Add(object);
        }
    }
    CBusinessLetterParts parts;
    CModelObjectArray pictureObjects;
    CImageObjectList pictureImages;
    for (const CRectangularArea& rect : pictureRects) {
        Rgn::CRegion area;
        Rgn::Intersect(area, context.Region, Rgn::CRegion(rect.ToRect()));
        if (area.IsEmpty()) {
            continue;
        }
        const CParagraphArray noParagraphs;
        const CPictureExtractionParams params{area,
                                              objects,
                                              noParagraphs,
                                              sources,
                                              context.HasMode(0x40),
                                              context.HasMode(0x80),
                                              context.IsCJK(),
                                              context.HasMode(0x100)};
        CPictureObjectExtractor extractor(params);
        CLineArray lines;
        COwnedParagraphArray paragraphs;
        CImageObjectList noise(objects.ExtractionResolution());
        CPictureDocumentModelObject* picture = extractor.Extract(lines, paragraphs, noise);
        if (picture == nullptr) {
            continue;
        }
        // This must come before the picture is added, because the call may delete it and return a
        // replacement.
        picture = WithoutShapesReadAsText(picture);
        parts.Pictures.Add(picture);
        // Lines, paragraphs and noise are local to this pass of the loop. They are moved out so
        // that they outlive it along with the picture that was built from them.
        MoveModelObjects(lines, pictureObjects);
        MoveModelObjects(paragraphs, pictureObjects);
        pictureImages.AddListLast(noise);
    }
    bodyColumnObjects.MoveTo(parts.Objects);
    sideColumnObjects.MoveTo(parts.Objects);
    MoveModelObjects(additionalLines, parts.Objects);
    additionalDropCaps.MoveTo(parts.Objects);
    pictureObjects.MoveTo(parts.Objects);
    parts.ImageObjects.AddListLast(bodyColumnImageObjects);
    parts.ImageObjects.AddListLast(sideColumnImageObjects);
    parts.ImageObjects.AddListLast(additionalBlockImageObjects);
    parts.ImageObjects.AddListLast(pictureImages);
    bodyColumns.MoveTo(parts.BodyColumns);
    parts.SideColumn = std::move(sideColumn);
    additionalParagraphs.MoveTo(parts.AdditionalParagraphs);
    return new CBusinessLetterModelInstance(context.Region, context.Store, parts, quality);
}

// Drops inner lines taller than three text heights: with a text height of 20 a band of 60 stays
// and one of 61 goes. If nothing is dropped the same picture comes back; otherwise the old one is
// deleted, so the caller must go on with the returned pointer.
CPictureDocumentModelObject*
CBusinessLetterDocumentModelGenerator::WithoutShapesReadAsText(CPictureDocumentModelObject* picture) const {
    const int tallest = tallestPictureTextInLetters * statistics.TextHeight;
    OxObj::CArray<CLineDocumentModelObject*> kept;
    for (CLineDocumentModelObject* line : picture->InnerLines()) {
        if (line->BandHeight() <= tallest) {
            kept.Add(line);
        }
    }
    if (kept.Size() == picture->InnerLines().Size()) {
        return picture;
    }
    CPictureDocumentModelObject* plain = CPictureDocumentModelObject::Create(
            picture->Region(), picture->PictureQuality(), picture->FrameSeparators(), kept);
    // This refers into the old picture, which therefore may be deleted only after the captions
    // have been carried over.
    const CCaptionParagraphs& captions = picture->Captions();
    plain->SetHeaderParagraphs(captions.HeaderParagraphs);
    plain->SetFooterParagraphs(captions.FooterParagraphs);
    plain->SetLeftCaptions(captions.LeftCaptions);
    plain->SetRightCaptions(captions.RightCaptions);
    plain->Finish();
    delete picture;
    return plain;
}

// Registers a factory, not a generator. Each call of it makes a new object, so the state kept in
// members during a search isn't shared between generators.
void RegisterBusinessLetterDocumentModel() {
    RegisterDocumentModelGenerator(
            BusinessLetter, []() -> CDocumentModelGenerator* { return new CBusinessLetterDocumentModelGenerator; });
}
