/*
 * Splits the lines of one column cluster into paragraphs, guided by a single alignment record for
 * the whole cluster. Detectors run from whole-cluster headers down to single lines; each takes
 * lines that are still free and marks them used, and what remains becomes paragraphs of no
 * alignment. Edge tests may cut specks off a line, but they work on a copy that replaces the line
 * just before its paragraph is created. The line list, the used flags and the drop-cap flags share
 * one index, so lines are replaced in place and never inserted or erased. At the end, drop caps
 * carried by several paragraphs are joined or dropped.
 */
#include "Stages/Paragraphs/ParagraphMaker.h"

#include <algorithm>
#include <cstdlib>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"

namespace {

const char* const sourceName = "ParagraphBuilder";

// Header lines are at least 15/16 of the body's text height; large ones 5/4.
bool IsHeaderHeight(int height, int bodyHeight) { return 16 * height >= 15 * bodyHeight; }
// For a body height of 32, a height of 30 passes the header test (480 against 480) and 40 passes
// this one (160 against 160).
bool IsLargeHeaderHeight(int height, int bodyHeight) { return 4 * height >= 5 * bodyHeight; }
// Indent stops of paragraph starts are tested at a 7-point tolerance.
const int paragraphStartPoints = 7;
// Specks cut off a line's ends are at most 2 points in both directions.
const int speckPoints = 2;
const int maxHeaderLines = 5;
// A drop capital of one letter is one object at most this many halves of its height
// wide (a broad "W" of three lines measures about 5/4); a picture the line building
// took for a cap beside a few lines is wider or in several pieces.
constexpr int capWidthPerHeightHalves = 3;

// Compares pointers, not contents. A line and its clone must therefore share the same word
// objects, because words found in a trimmed copy are looked up in the uncut line. Gives -1 when
// the word is absent.
int IndexOfWord(const CLineDocumentModelObject& line, const CImageObject* word) {
    const OxObj::CArray<CImageObject*>& words = line.Words();
    for (int i = 0; i < words.Size(); i++) {
        if (words[i] == word) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Tests vertical overlap alone, with strict bounds: for a cap from 100 to 160, a line whose upper
// bound is 160 is not beside it. The horizontal position plays no part.
bool IsBesideDropCap(const CLineDocumentModelObject& line, const CDropCapDocumentModelObject& dropCap) {
    return dropCap.top < line.LowerBound() && line.UpperBound() < dropCap.bottom;
}

CParagraphMaker::CParagraphMaker(int resolution, const CAlignmentHypothesis& record,
                                 const OxObj::CArray<CDropCapDocumentModelObject*>& dropCaps,
                                 const CLineRatingOptions& lineOptions, bool finishFlag, COwnedLineList& lines,
                                 OxObj::CArray<CImageObject*>& cutOff, CParagraphList& paragraphs)
    : resolution(resolution), record(record), dropCaps(dropCaps), lineOptions(lineOptions), finishFlag(finishFlag),
      lines(lines), cutOff(cutOff), paragraphs(paragraphs) {
    if (!record.IsValid()) {
        OX_INTERNAL_ERROR_AT(sourceName, 1214);
    }
    if (lines.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 1217);
    }
    // Both vectors are indexed by a line's place in the cluster. The drop-cap flags are computed
    // once, from the uncut lines, and are not renewed when a trimmed copy takes a line's place.
    besideDropCap.assign(lines.Size(), false);
    used.assign(lines.Size(), false);
    for (int i = 0; i < lines.Size(); i++) {
        for (const CDropCapDocumentModelObject* dropCap : dropCaps) {
            if (IsBesideDropCap(*lines[i], *dropCap)) {
                besideDropCap[i] = true;
            }
        }
    }
}

// The order matters. The whole-cluster header needs all lines free, the two-line and indented
// detectors work on what the main pass left, and the single header line is recognised by its
// neighbour being taken already. When the record is unusable the detectors are skipped and the
// lines go straight to the unmodelled step. Drop caps come last because sharing shows only once
// all paragraphs exist.
void CParagraphMaker::Run() {
    if (record.type != TA_None && !IsOutsideLines()) {
        SingleHeader();
        MainParagraphs();
        TwoLinesParagraphs();
        IndentedParagraphs();
        SingleLineParagraphs();
        SingleLineHeaderParagraph();
    }
    UnmodelParagraphs();
    UnshareDropCaps();
}

// Tells whether the record's edges miss the horizontal span of the lines altogether, in which case
// alignment tests against it would mean nothing. With lines spanning 100 to 500, a left record
// whose right edge is 90 is outside, and so is a right record whose left edge is 510.
bool CParagraphMaker::IsOutsideLines() const {
    int minLeft = lines[0]->left;
    int maxRight = lines[0]->right;
    for (const CLineDocumentModelObject* line : lines) {
        minLeft = std::min(minLeft, static_cast<int>(line->left));
        maxRight = std::max(maxRight, static_cast<int>(line->right));
    }
    const bool rightReachesLines = record.right >= minLeft;
    const bool leftReachesLines = record.left <= maxRight;
    switch (record.type) {
    case TA_Left:
    case TA_Justified:
        return !rightReachesLines;
    case TA_Right:
        return !leftReachesLines;
    default:
        return !(rightReachesLines && leftReachesLines);
    }
}

// Edge tests ---------------------------------------------------------------------

CParagraphMaker::CEdgeAnswer CParagraphMaker::FirstWordAtLeft(const CLineDocumentModelObject& line, int tolerance,
                                                              const CAlignmentHypothesis& against) const {
    // The answer has three forms: the edge fits, a speck is proposed for cutting, or neither,
    // which means the line fails. The line must have at least one word.
    const OxObj::CArray<CImageObject*>& words = line.Words();
    const CImageObject* first = words[0];
    const int distance = std::abs(first->left - against.left);
    CEdgeAnswer answer;
    // Within half the tolerance the word is accepted outright. Between half and full tolerance a
    // speck is looked for first: with a tolerance of 10, a distance of 4 fits at once, while at 7
    // an outlying speck is proposed for cutting and any other word still fits.
    if (2 * distance < tolerance) {
        answer.fits = true;
        return answer;
    }
    const int speck = PointsToPixels(speckPoints, resolution);
    // A speck is proposed only if it sticks out beyond the edge and the next word lies strictly
    // nearer to it, so a cut always brings the line closer. Requiring a second word keeps the line
    // from becoming empty.
    if (first->left < against.left && words.Size() > 1 && std::abs(words[1]->left - against.left) < distance &&
        first->Width() <= speck && first->Height() <= speck) {
        answer.candidate = words[0];
        return answer;
    }
    answer.fits = distance < tolerance;
    return answer;
}

CParagraphMaker::CEdgeAnswer CParagraphMaker::LastWordAtRight(const CLineDocumentModelObject& line, int tolerance,
                                                              const CAlignmentHypothesis& against) const {
    const OxObj::CArray<CImageObject*>& words = line.Words();
    // The word whose right edge is rightmost, and the one next to it by right edge.
    int last = 0;
    // The list's last word need not reach furthest right, so the right edge is searched for
    // instead of taken from the end of the list.
    for (int i = 1; i < words.Size(); i++) {
        if (words[i]->right > words[last]->right) {
            last = i;
        }
    }
    // Stays -1 for a one-word line, which then has no candidate to cut and is judged by its
    // distance alone.
    int next = -1;
    for (int i = 0; i < words.Size(); i++) {
        if (i != last && (next == -1 || words[i]->right > words[next]->right)) {
            next = i;
        }
    }
    const CImageObject* word = words[last];
    const int distance = std::abs(word->right - against.right);
    CEdgeAnswer answer;
    if (2 * distance < tolerance) {
        answer.fits = true;
        return answer;
    }
    const int speck = PointsToPixels(speckPoints, resolution);
    if (word->right > against.right && next != -1 && std::abs(words[next]->right - against.right) < distance &&
        word->Width() <= speck && word->Height() <= speck) {
        answer.candidate = words[last];
        return answer;
    }
    answer.fits = distance < tolerance;
    return answer;
}

// Leaves the copy unfinished; the caller must call Finish before measuring the line again.
void CParagraphMaker::RemoveWord(CLineDocumentModelObject& copy, CImageObject* word) const {
    const int index = IndexOfWord(copy, word);
    if (index < 0) {
        OX_INTERNAL_ERROR_AT(sourceName, 961);
        return;
    }
    copy.RemoveWordAt(index);
}

// Tests one edge, cutting one speck per round from a private copy until the edge fits or nothing
// more can be cut. The loop ends because each further round has one word fewer and a one-word line
// offers no candidate. The cluster's own line stays untouched; the caller decides whether to apply
// the edit.
bool CParagraphMaker::EdgeFits(int index, bool leftEdge, const CAlignmentHypothesis& against, CLineEdit& edit) const {
    const CLineDocumentModelObject* line = lines[index];
    // Taken from the uncut line and kept for all rounds, so that trimming cannot shift the measure
    // it is judged by.
    const int tolerance = Tolerance(TextHeightOf(*line));
    const CLineDocumentModelObject* current = line;
    for (;;) {
        const CEdgeAnswer answer = leftEdge ? FirstWordAtLeft(*current, tolerance, against)
                                            : LastWordAtRight(*current, tolerance, against);
        if (answer.fits) {
            return true;
        }
        if (answer.candidate == nullptr) {
            // Drops the cuts made so far, so a failed test never leaves a half-trimmed line to be
            // applied.
            edit = CLineEdit();
            return false;
        }
        if (IndexOfWord(*line, answer.candidate) < 0) {
            OX_INTERNAL_ERROR_AT(sourceName, 2167);
        }
        // Cloned at the first cut only; an edge that fits as it stands leaves the edit without a
        // copy.
        if (!edit.copy) {
            edit.copy.reset(line->Clone());
        }
        RemoveWord(*edit.copy, answer.candidate);
        edit.removed.push_back(answer.candidate);
        edit.copy->Finish(lineOptions);
        current = edit.copy.get();
    }
}

// Tests the two edges independently, each from the uncut line, and then merges their cuts into one
// edit. On failure the caller's edit is left as it was.
bool CParagraphMaker::BothEdgesFit(int index, CLineEdit& edit) const {
    CLineEdit leftEdit;
    CLineEdit rightEdit;
    if (!EdgeFits(index, true, record, leftEdit) || !EdgeFits(index, false, record, rightEdit)) {
        return false;
    }
    // With at most one side trimmed, that side's edit is already the whole result; if neither was,
    // an empty edit is passed on.
    if (!leftEdit.copy || !rightEdit.copy) {
        edit = std::move(leftEdit.copy ? leftEdit : rightEdit);
        return true;
    }
    // Both sides may have cut the same speck, which must be removed once only.
    std::vector<CImageObject*> removed = leftEdit.removed;
    for (CImageObject* word : rightEdit.removed) {
        if (std::find(removed.begin(), removed.end(), word) == removed.end()) {
            removed.push_back(word);
        }
    }
    const CLineDocumentModelObject& line = *lines[index];
    // Each side alone leaves a word standing, but together they may not: in a line of two specks
    // each side can cut the other's last word. Such a line is refused.
    if (static_cast<int>(removed.size()) >= line.Words().Size()) {
        return false;
    }
    std::vector<int> indexes;
    for (CImageObject* word : removed) {
        indexes.push_back(IndexOfWord(line, word));
    }
    // Removing from the highest index down keeps the remaining indexes valid. With 0 and 5, taking
    // 0 first would move the other word to 4.
    std::sort(indexes.rbegin(), indexes.rend());
    edit = CLineEdit();
    edit.copy.reset(line.Clone());
    for (int wordIndex : indexes) {
        edit.copy->RemoveWordAt(wordIndex);
        edit.copy->Finish(lineOptions);
    }
    edit.removed = removed;
    return true;
}

// Decides whether a line keeps to the record as an inner line of a paragraph, filling the edit
// with the cuts this needs. Beside a drop cap, left and centred records accept the line without a
// test.
bool CParagraphMaker::Continues(int index, CLineEdit& edit) const {
    const CLineDocumentModelObject& line = *lines[index];
    if (besideDropCap[index]) {
        // Lines beside a drop cap start right of it: only their right edge can keep to the record.
        return record.type == TA_Right || record.type == TA_Justified ? EdgeFits(index, false, record, edit) : true;
    }
    switch (record.type) {
    case TA_Left:
        return EdgeFits(index, true, record, edit);
    case TA_Right:
        return EdgeFits(index, false, record, edit);
    case TA_Justified:
        return BothEdgesFit(index, edit);
    case TA_Centred:
        // Centred lines are judged whole; no specks are cut, so the edit stays empty.
        return std::abs(CentreOf(line) - record.center) < Tolerance(TextHeightOf(line));
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 1913);
        return false;
    }
}

// Recognises a paragraph's indented first line. It needs a left or justified alignment with known
// indent stops, and a justified first line must also reach the right edge. The line is tested as
// it stands, without cutting specks.
bool CParagraphMaker::StartsParagraph(int index, const CAlignmentHypothesis& against) const {
    if ((against.type != TA_Left && against.type != TA_Justified) || against.indentStops.IsEmpty()) {
        return false;
    }
    const CLineDocumentModelObject& line = *lines[index];
    const int height = TextHeightOf(line);
    if (!LeftFits(line, AlignmentTolerance(height, resolution, paragraphStartPoints), against.left,
                  against.indentStops)) {
        return false;
    }
    return against.type != TA_Justified || std::abs(line.right - against.right) < Tolerance(height);
}

// Recognises the last line of a justified paragraph: it may end short by any amount but not stick
// out. With a right edge of 500 and a tolerance of 8, lines ending at 300 or 507 pass and one
// ending at 508 does not.
bool CParagraphMaker::EndsJustified(int index, const CAlignmentHypothesis& against, CLineEdit& edit) const {
    if (against.type != TA_Justified) {
        return false;
    }
    const CLineDocumentModelObject& line = *lines[index];
    if (line.right >= against.right + Tolerance(TextHeightOf(line))) {
        return false;
    }
    return EdgeFits(index, true, against, edit);
}

// Makes a tested edit real. It must run before CreateParagraph takes the line, because the old
// line object is deleted here and a paragraph holding it would be left with a dangling pointer.
void CParagraphMaker::ApplyEdit(int index, CLineEdit& edit) {
    if (edit.removed.empty()) {
        return;
    }
    for (const CImageObject* word : edit.removed) {
        // One removed word of this kind cancels the whole edit: the line keeps all its words,
        // although it was accepted on the strength of the trimmed copy.
        if (word->Kind() == IOK_XText) {
            return;
        }
    }
    if (!edit.copy) {
        OX_INTERNAL_ERROR_AT(sourceName, 2176);
        return;
    }
    // The list owns its lines, so the replaced one is deleted here and the copy's ownership moves
    // in. The cut words go on to cutOff and so must outlive the old line.
    delete lines[index];
    lines[index] = edit.copy.release();
    for (CImageObject* word : edit.removed) {
        cutOff.Add(word);
    }
    edit.removed.clear();
}

// Builds a paragraph from the lines first up to but not including end, and is the one place where
// lines are marked used. An empty range is an internal error, as is a line that is already used.
CParagraphDocumentModelObject* CParagraphMaker::CreateParagraph(int first, int end, int alignment, int category) {
    if (first >= end) {
        OX_INTERNAL_ERROR_AT(sourceName, 1839);
        return nullptr;
    }
    std::unique_ptr<CParagraphDocumentModelObject> paragraph(
            CParagraphDocumentModelObject::Create(alignment, category));
    for (int i = first; i < end; i++) {
        if (used[i]) {
            OX_INTERNAL_ERROR_AT(sourceName, 1845);
        }
        paragraph->AddLine(lines[i]);
    }
    paragraph->SetLightOnDark(lines[first]->IsLightOnDark());
    // The first line alone decides the drop cap, and the first matching cap in list order wins.
    // Two paragraphs starting beside the same cap both receive it here; UnshareDropCaps settles
    // that later.
    if (besideDropCap[first]) {
        CDropCapDocumentModelObject* beside = nullptr;
        for (CDropCapDocumentModelObject* dropCap : dropCaps) {
            if (IsBesideDropCap(*lines[first], *dropCap)) {
                beside = dropCap;
                break;
            }
        }
        if (beside == nullptr) {
            OX_INTERNAL_ERROR_AT(sourceName, 1855);
        }
        paragraph->SetDropCap(beside);
    }
    paragraph->Finish(finishFlag);
    for (int i = first; i < end; i++) {
        used[i] = true;
    }
    // The pointer is released only after the list has taken it, so the paragraph is still freed if
    // adding fails.
    paragraphs.Add(paragraph.get());
    return paragraph.release();
}

// Detectors ----------------------------------------------------------------------

void CParagraphMaker::SingleHeader() {
    // Tries to take the whole cluster as one header of category 2. It is all or nothing, so a long
    // cluster or one with a used line is left alone.
    const int count = lines.Size();
    if (count > maxHeaderLines || std::find(used.begin(), used.end(), true) != used.end()) {
        return;
    }
    // The smallest line decides, so one line of lesser height keeps the cluster from being a
    // header.
    int smallestHeight = TextHeightOf(*lines[0]);
    for (const CLineDocumentModelObject* line : lines) {
        smallestHeight = std::min(smallestHeight, TextHeightOf(*line));
    }
    if (!IsHeaderHeight(smallestHeight, record.textHeight)) {
        return;
    }
    const int t = Tolerance(record.textHeight);
    const bool keepsLeft = record.type == TA_Left || record.type == TA_Justified;
    const bool keepsRight = record.type == TA_Right || record.type == TA_Justified;
    // Centring is held to half the tolerance on all lines, while a single line off a kept edge is
    // enough to set offEdges. Lines that fill the full width are centred too, so centring alone
    // proves nothing.
    bool centred = true;
    bool offEdges = false;
    for (const CLineDocumentModelObject* line : lines) {
        centred = centred && std::abs(CentreOf(*line) - record.center) < t / 2;
        offEdges = offEdges || (keepsLeft && std::abs(line->left - record.left) >= t) ||
                   (keepsRight && std::abs(line->right - record.right) >= t);
    }
    // From three lines on, this replaces the edge result above: the lines count as off the edges
    // unless they keep together as justified text.
    if (count >= 3) {
        offEdges = !AllLinesKeep(record, TA_Justified, lines, resolution);
    }
    if (centred && offEdges) {
        CreateParagraph(0, count, TA_Centred, 2);
        return;
    }
    // Text near body height was accepted only on clear centring. The looser shapes below,
    // including the final fallback to the record's own alignment, require the larger height.
    if (!IsLargeHeaderHeight(smallestHeight, record.textHeight)) {
        return;
    }
    if (record.type == TA_Right) {
        bool flushRight = true;
        for (const CLineDocumentModelObject* line : lines) {
            flushRight = flushRight && std::abs(line->right - record.right) <= t;
        }
        if (flushRight) {
            CreateParagraph(0, count, TA_Right, 2);
            return;
        }
    } else if (AllLinesKeep(record, TA_Left, lines, resolution)) {
        CreateParagraph(0, count, TA_Left, 2);
        return;
    }
    if (count >= 2) {
        const int start = IndentedHeaderStart(t);
        bool followsStart = start >= 0;
        for (int i = 1; i < count && followsStart; i++) {
            followsStart = std::abs(lines[i]->left - start) <= t;
        }
        if (followsStart) {
            CreateParagraph(0, count, TA_Left, 2);
            return;
        }
    }
    CreateParagraph(0, count, record.type, 2);
}

// Looks for a wide gap between words within the first three text heights of the first line, and
// gives -1 when there is none. A text height of zero leaves no span to search.
int CParagraphMaker::IndentedHeaderStart(int tolerance) const {
    const CLineDocumentModelObject& line = *lines[0];
    const int start = line.left;
    const int end = start + 3 * TextHeightOf(line);
    if (end <= start) {
        return -1;
    }
    // One flag per pixel column, with words clipped to the span. Right edges are exclusive: a word
    // from 100 to 120 covers columns 100 to 119.
    std::vector<bool> covered(end - start, false);
    for (const CImageObject* word : line.Words()) {
        for (int x = std::max(static_cast<int>(word->left), start); x < std::min(static_cast<int>(word->right), end);
             x++) {
            covered[x - start] = true;
        }
    }
    int bestStart = -1;
    // Starting from half the tolerance filters out narrow gaps: with a tolerance of 8 a gap must
    // be at least 5 wide. Of equally wide gaps the leftmost is kept.
    int bestWidth = tolerance / 2;
    for (int x = 0; x < end - start;) {
        if (covered[x]) {
            x++;
            continue;
        }
        int runEnd = x;
        while (runEnd < end - start && !covered[runEnd]) {
            runEnd++;
        }
        if (runEnd - x > bestWidth) {
            bestWidth = runEnd - x;
            bestStart = x;
        }
        x = runEnd;
    }
    return bestStart < 0 ? -1 : start + bestStart;
}

// Grows runs of neighbouring free lines that keep to the record, then adds at most one indented
// line before and one short line after. The loops walk past the ends of the cluster and rely on
// IsFree being false there.
void CParagraphMaker::MainParagraphs() {
    const int count = lines.Size();
    for (int i = 0; i < count; i++) {
        if (used[i]) {
            continue;
        }
        // Edits are collected per seed line and applied only once the run is accepted, so a
        // rejected run changes nothing.
        std::vector<CLineEdit> edits(count);
        if (!Continues(i, edits[i])) {
            continue;
        }
        int first = i;
        for (int j = i - 1; IsFree(j); j--) {
            if (!Continues(j, edits[j])) {
                break;
            }
            first = j;
        }
        if (IsFree(first - 1) && StartsParagraph(first - 1, record)) {
            // The opening line was accepted untrimmed, so cuts left from an earlier test must not
            // be applied to it.
            edits[first - 1] = CLineEdit();
            first--;
        }
        int last = i;
        for (int k = i + 1; IsFree(k); k++) {
            if (!Continues(k, edits[k])) {
                break;
            }
            last = k;
        }
        if (IsFree(last + 1)) {
            edits[last + 1] = CLineEdit();
            if (EndsJustified(last + 1, record, edits[last + 1])) {
                last++;
            }
        }
        // A lone line is not enough evidence here; it stays free for the later detectors.
        if (last == first) {
            continue;
        }
        for (int k = first; k <= last; k++) {
            ApplyEdit(k, edits[k]);
        }
        CParagraphDocumentModelObject* paragraph = CreateParagraph(first, last + 1, record.type, 0);
        // A first line that starts left of the paragraph's edge gives a negative indent and
        // changes the category.
        if (paragraph->FirstLineIndent() < 0) {
            paragraph->SetCategory(1);
        }
    }
}

// Covers the justified paragraph that has an indented first line and a short last one. Neither
// keeps to both edges, so the main pass finds no line to start from.
void CParagraphMaker::TwoLinesParagraphs() {
    if (record.type != TA_Justified) {
        return;
    }
    for (int i = 0; i + 1 < lines.Size(); i++) {
        if (!IsFree(i) || !IsFree(i + 1) || !StartsParagraph(i, record)) {
            continue;
        }
        CLineEdit edit;
        if (EndsJustified(i + 1, record, edit)) {
            ApplyEdit(i + 1, edit);
            CreateParagraph(i, i + 2, TA_Justified, 0);
            i++;
        }
    }
}

void CParagraphMaker::IndentedParagraphs() {
    const int t = Tolerance(record.textHeight);
    // The first pass gathers runs set in from the left edge, the second those ending short of the
    // right one. With edges 100 and 900 and a tolerance of 10, these are lines starting at 111 or
    // later, then lines ending at 889 or earlier. Lines refused in the first pass can be tried
    // again in the second.
    for (int pass = 0; pass < 2; pass++) {
        std::vector<std::pair<int, int>> runs;
        for (int i = 0; i < lines.Size();) {
            const auto inside = [&](int k) {
                return IsFree(k) && (pass == 0 ? lines[k]->left > record.left + t : lines[k]->right < record.right - t);
            };
            if (!inside(i)) {
                i++;
                continue;
            }
            int end = i;
            while (end < lines.Size() && inside(end)) {
                end++;
            }
            runs.push_back({i, end});
            i = end;
        }
        for (const auto& run : runs) {
            IndentedRun(run.first, run.second);
        }
    }
}

// Gives the run an alignment of its own and divides it into paragraphs by it. All checks come
// before the first change, so one unsuitable line leaves the whole run free.
void CParagraphMaker::IndentedRun(int first, int end) {
    if (end - first < 2) {
        return;
    }
    const CAlignmentHypothesis run = ChooseAlignment(lines, first, end, resolution);
    const int t = AlignmentTolerance(run.textHeight, resolution);
    if (run.type == TA_Right || run.type == TA_Centred) {
        for (int i = first; i < end; i++) {
            const int offset = run.type == TA_Right ? lines[i]->right - run.right : CentreOf(*lines[i]) - run.center;
            if (std::abs(offset) >= t) {
                return;
            }
        }
        CreateParagraph(first, end, run.type, 1);
        return;
    }
    if (run.type == TA_None) {
        return;
    }
    // Paragraph borders are line indexes: a first line adds its own index, a short last line the
    // index after it.
    std::vector<int> boundaries = {first, end};
    std::vector<CLineEdit> edits(lines.Size());
    // Starts at -2 because -1 would count as the line before index 0.
    int previousStart = -2;
    int previousLast = -2;
    for (int i = first; i < end; i++) {
        const CLineDocumentModelObject& line = *lines[i];
        if (std::abs(line.left - run.left) > t) {
            // An indented line must be followed by a line of its own paragraph, so two in a row or
            // one at the very end refuse the run.
            if (!StartsParagraph(i, run) || previousStart == i - 1 || i == end - 1) {
                return;
            }
            boundaries.push_back(i);
            previousStart = i;
        } else if (run.type == TA_Justified && std::abs(line.right - run.right) >= t) {
            if (!EndsJustified(i, run, edits[i]) || i == first || previousLast == i - 1) {
                return;
            }
            boundaries.push_back(i + 1);
            previousLast = i;
        }
    }
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    for (int i = first; i < end; i++) {
        ApplyEdit(i, edits[i]);
    }
    for (size_t k = 0; k + 1 < boundaries.size(); k++) {
        CreateParagraph(boundaries[k], boundaries[k + 1], run.type, 1);
    }
}

// Takes the remaining free lines one by one if they start at the record's left edge or an indent
// stop. A justified line may end short but not stick out; a left-aligned one must reach at least
// one text height beyond the left edge.
void CParagraphMaker::SingleLineParagraphs() {
    if ((record.type != TA_Left && record.type != TA_Justified) || record.indentStops.IsEmpty()) {
        return;
    }
    for (int i = 0; i < lines.Size(); i++) {
        if (!IsFree(i)) {
            continue;
        }
        const CLineDocumentModelObject& line = *lines[i];
        const int height = TextHeightOf(line);
        const int t = Tolerance(height);
        if (!LeftFits(line, t, record.left, record.indentStops)) {
            continue;
        }
        const bool endsWell = record.type == TA_Justified
                                      ? line.right <= record.right || std::abs(line.right - record.right) < t
                                      : line.right >= record.left + height;
        if (!endsWell) {
            continue;
        }
        CParagraphDocumentModelObject* paragraph = CreateParagraph(i, i + 1, record.type, 0);
        // Offsets below one text height count as no indent. With a height of 20 and a left edge of
        // 100, a line at 115 gets 0 and a line at 130 gets 30.
        const int indent = std::abs(line.left - record.left) < height ? 0 : line.left - record.left;
        // One line cannot show its paragraph's edges, so the record's are set over those found by
        // Finish. This has to follow CreateParagraph, which calls Finish.
        paragraph->SetIndentAndEdges(indent, record.left, (record.left + record.right) / 2, record.right);
    }
}

// Takes the cluster's first line as a centred header when it was left over directly above a line
// already placed. It therefore has to run after the other detectors.
void CParagraphMaker::SingleLineHeaderParagraph() {
    if (lines.Size() < 2 || !IsFree(0) || IsFree(1)) {
        return;
    }
    const CLineDocumentModelObject& line = *lines[0];
    if (IsHeaderHeight(TextHeightOf(line), record.textHeight) &&
        std::abs(CentreOf(line) - record.center) < Tolerance(record.textHeight) / 2) {
        CreateParagraph(0, 1, TA_Centred, 2);
    }
}

void CParagraphMaker::UnmodelParagraphs() {
    // Without an alignment no detector has run, so all lines are still free and form one
    // paragraph.
    if (record.type == TA_None) {
        CreateParagraph(0, lines.Size(), TA_None, 0);
        return;
    }
    for (int i = 0; i < lines.Size();) {
        if (!IsFree(i)) {
            i++;
            continue;
        }
        // Each unbroken stretch of free lines becomes one paragraph, after which no line of the
        // cluster is left without one.
        int end = i;
        while (IsFree(end)) {
            end++;
        }
        CreateParagraph(i, end, TA_None, 3);
        i = end;
    }
}

// Merges the paragraphs that carry one cap into a single paragraph. All checks precede the first
// change, so a false result means the paragraphs are untouched.
bool CParagraphMaker::JoinBesideDropCap(CDropCapDocumentModelObject* dropCap) {
    // The carriers' lines, by their place in the cluster.
    std::vector<int> carriers;
    std::vector<int> places;
    for (int p = 0; p < paragraphs.Size(); p++) {
        if (paragraphs[p]->DropCap() != dropCap) {
            continue;
        }
        carriers.push_back(p);
        for (const CLineDocumentModelObject* line : paragraphs[p]->Lines()) {
            const auto at = std::find(lines.begin(), lines.end(), line);
            // A carrier with a line from outside this cluster cannot be placed in the run, so
            // nothing is joined.
            if (at == lines.end()) {
                return false;
            }
            places.push_back(static_cast<int>(at - lines.begin()));
        }
    }
    // Sorted places make the gap test simple: 3, 4, 5 span three places for three lines, while 3
    // and 5 span three for two and are refused.
    std::sort(places.begin(), places.end());
    // One run of lines, from a line beside the cap on, with no other paragraph's line in
    // it, and the cap one letter over a few of them: one object, no wider than a letter
    // (a picture at the column's edge taken for a cap is no paragraph's letter).
    if (carriers.size() < 2 || places.size() < 2 ||
        places.back() - places.front() + 1 != static_cast<int>(places.size()) ||
        !besideDropCap[static_cast<size_t>(places.front())]) {
        return false;
    }
    // The mean distance between neighbouring lower bounds; the check above for two places keeps
    // the divisor from being zero.
    const int lineStep = (lines[places.back()]->LowerBound() - lines[places.front()]->LowerBound()) /
                         (static_cast<int>(places.size()) - 1);
    // For a cap 60 high, a width of 90 is still accepted (180 against 180) and 91 is not.
    if (dropCap->Letters().Size() != 1 || !dropCap->IsLetterSized(lineStep) ||
        2 * dropCap->Width() > capWidthPerHeightHalves * dropCap->Height()) {
        return false;
    }
    // The carrier holding the first line takes the others' lines.
    int opener = carriers.front();
    for (const int p : carriers) {
        if (paragraphs[p]->Lines()[0] == lines[places.front()]) {
            opener = p;
        }
    }
    CParagraphDocumentModelObject* joined = paragraphs[opener];
    // Going from the back, a deletion does not shift the carrier indexes still to be visited.
    for (int k = static_cast<int>(carriers.size()) - 1; k >= 0; k--) {
        const int p = carriers[static_cast<size_t>(k)];
        if (p == opener) {
            continue;
        }
        // The pointers are copied out first because the paragraph holding them is deleted right
        // after the move.
        OxObj::CArray<CLineDocumentModelObject*> moved;
        for (CLineDocumentModelObject* line : paragraphs[p]->Lines()) {
            moved.Add(line);
        }
        joined->AddLines(moved);
        paragraphs.DeleteAt(p);
        // Deleting a paragraph before the opener moves the opener down by one place.
        if (p < opener) {
            opener--;
            joined = paragraphs[opener];
        }
    }
    joined->Finish(finishFlag);
    return true;
}

// Ensures that no cap is carried by more than one paragraph. Carriers are joined where possible;
// otherwise all of them lose the cap, since none has a better claim.
void CParagraphMaker::UnshareDropCaps() {
    for (int p = 0; p < paragraphs.Size(); p++) {
        CParagraphDocumentModelObject* paragraph = paragraphs[p];
        CDropCapDocumentModelObject* dropCap = paragraph->DropCap();
        if (dropCap == nullptr) {
            continue;
        }
        // The lines beside one cap that the detectors parted (a speck before the first
        // line's first word made the next look indented) are the paragraph it opens.
        if (JoinBesideDropCap(dropCap)) {
            // The join deleted paragraphs and shifted the indexes, so the scan starts again. It
            // comes to an end because each join leaves fewer paragraphs.
            p = -1;
            continue;
        }
        int carriers = 0;
        for (const CParagraphDocumentModelObject* other : paragraphs) {
            carriers += other->DropCap() == dropCap ? 1 : 0;
        }
        if (carriers < 2) {
            continue;
        }
        for (CParagraphDocumentModelObject* other : paragraphs) {
            if (other->DropCap() != dropCap) {
                continue;
            }
            // Finish must run again without the cap and works out the geometry anew, so the indent
            // and edges are saved before it and put back after it.
            const int indent = other->FirstLineIndent();
            const int leftEdge = other->LeftEdge();
            const int centre = other->Centre();
            const int rightEdge = other->RightEdge();
            other->SetDropCap(nullptr);
            other->Finish(finishFlag);
            other->SetIndentAndEdges(indent, leftEdge, centre, rightEdge);
        }
    }
}
