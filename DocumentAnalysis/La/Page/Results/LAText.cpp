/*
 * Keeps recognised text with statistics that tell whether the reading can be relied on. Word
 * figures are summed into lines and lines into a block, and a table sums the figures of its cells;
 * the verdict is drawn from such sums. Blocks, tables and cells are tied either directly to a host
 * object or first to a found one, which a host object later replaces. Host text can be asked for
 * only once the host object is there and the found one is gone. The last functions compute the
 * rectangles of recognised lines and words.
 */
#include "Page/Results/LAText.h"

#include <algorithm>

#include "Page/Results/DocumentAnalysisResult.h"
#include "Core/Session/LAHeapManager.h"
#include "Lingotab/Unicode.h"
#include "Page/Results/OperationHelpers.h"
#include "OxObj/Rational.h"

namespace {

// The characters that say nothing about the quality of the reading:
// punctuation, brackets, quotation marks, dashes, signs, bullets and shapes,
// and the letters that look like strokes.
const char* const punctuationNames[] = {"!",
                                        "\"",
                                        "'",
                                        "(",
                                        ")",
                                        ",",
                                        "-",
                                        ".",
                                        ":",
                                        ";",
                                        "?",
                                        "[",
                                        "]",
                                        "%",
                                        "/",
                                        "_",
                                        "~",
                                        "`",
                                        "+",
                                        "<",
                                        ">",
                                        "*",
                                        "left_double_quotation_mark",
                                        "right_double_quotation_mark",
                                        "double_low_9_quotation_mark",
                                        "double_high_reversed_9_quotation_mark",
                                        "left_pointing_double_angle_quotation_mark",
                                        "right_pointing_double_angle_quotation_mark",
                                        "left_single_quotation_mark",
                                        "right_single_quotation_mark",
                                        "single_low_9_quotation_mark",
                                        "single_high_reversed_9_quotation_mark",
                                        "single_left_pointing_angle_quotation_mark",
                                        "single_right_pointing_angle_quotation_mark",
                                        "acute_accent",
                                        "hyphen",
                                        "non_breaking_hyphen",
                                        "figure_dash",
                                        "en_dash",
                                        "em_dash",
                                        "soft_hyphen",
                                        "minus_sign",
                                        "bl",
                                        "br",
                                        "dg",
                                        "dag",
                                        "ddag",
                                        "prm",
                                        "dprm",
                                        "blt",
                                        "middle_dot",
                                        "horizontal_ellipsis",
                                        "white_square",
                                        "black_square",
                                        "full_block",
                                        "lozenge",
                                        "bullseye",
                                        "black_up_pointing_triangle",
                                        "white_up_pointing_triangle",
                                        "black_right_pointing_triangle",
                                        "white_right_pointing_triangle",
                                        "black_down_pointing_triangle",
                                        "white_down_pointing_triangle",
                                        "black_left_pointing_triangle",
                                        "white_left_pointing_triangle",
                                        "l",
                                        "1",
                                        "|",
                                        "i",
                                        "I",
                                        "j",
                                        "_I",
                                        "_i"};
// The number is repeated in the call below, so a change to the list must update both places.
static_assert(sizeof(punctuationNames) / sizeof(punctuationNames[0]) == 73);

// The set is built on the first call and then shared. As a static inside the function, it is ready
// even if another initialiser asks for it before this file's own have run.
const OxObj::CUnicodeSet& PunctuationSet() {
    static const OxObj::CUnicodeSet set = Unicode::CreateSetFromNames(punctuationNames, 73);
    return set;
}

// Built at load, as the language library's sets are.
const bool punctuationBuilt = (PunctuationSet(), true);

// Indexes into the statistics array. Slots 0 to 2 take the variant's three scores, so the next
// name starts at 3. The reliability test uses these slots as plain numbers, so renumbering here
// must be matched there.
enum TStatistic {
    TS_Score0 = 0,
    TS_Characters = 3,
    TS_FirstKindWords = 4,
    TS_SecondKindWords = 5,
    TS_OtherKindWords = 6,
    TS_MarkedWords = 7,
    TS_LongMarkedWords = 8,
    TS_Attribute1Words = 9,
    TS_Words = 10,
    TS_ConfidenceSum = 11,
    TS_LetterCount = 12,
    TS_LongFirstKindWords = 13
};

bool IsOneOf(int value, std::initializer_list<int> values) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Adds one word to the sums, using its best variant only. "Letters" here are the characters
// outside the punctuation set, so in "list" only s and t count, since l and i are in the set.
void AddWordStatistics(IRecognizedWord* word, CTextStatistics& statistics) {
    IRecognizedVariant* variant = RecognizedWord::GetBestVariant(word);
    // A word without a best variant leaves all sums unchanged, the word count included.
    if (variant == nullptr) {
        return;
    }
    const int type = word->GetType();
    const int charCount = variant->GetCharCount();
    const OxObj::CUnicodeSet& punctuation = PunctuationSet();
    int letters = 0;
    int confidenceSum = 0;
    for (int i = 0; i < charCount; i++) {
        const CRecognizedChar* c = variant->GetChar(i);
        if (!punctuation.Has(c->Code)) {
            letters++;
            // Confidence is summed relative to 55, so weaker characters pull the sum down. Values
            // 60 and 40 add 5 and -15, which makes -10 over two letters.
            confidenceSum += c->Confidence - 55;
        }
    }
    // Words of punctuation alone say nothing about the reading.
    if ((type == 12 || type == 15) && letters == 0) {
        // Returning before any sum is touched keeps such a word out of the averages. Only types 12
        // and 15 are dropped this way; other types count even without letters.
        return;
    }
    int* v = statistics.Values;
    for (int i = 0; i < 3; i++) {
        v[TS_Score0 + i] += variant->GetScore(i);
    }
    v[TS_Characters] += charCount;
    const DWORD attributes = variant->GetAttributes();
    const bool firstKind = type == 0 || type == 1;
    if (firstKind) {
        v[TS_FirstKindWords]++;
    } else if (IsOneOf(type, {4, 5, 8, 11, 14})) {
        // This test comes before the exclusion list below, so types 5, 8, 11 and 14, which stand
        // in both lists, are counted here.
        v[TS_SecondKindWords]++;
    } else if (!IsOneOf(type, {2, 3, 5, 6, 7, 8, 10, 11, 12, 13, 14})) {
        // Reached by types such as 9 and 15. Types 2, 3, 6, 7, 10, 12 and 13 get no kind of their
        // own and enter only the general sums.
        v[TS_OtherKindWords]++;
    }
    // First-kind words may be marked even if they consist wholly of stroke-like characters; other
    // types need at least one real letter.
    const bool marked = (attributes & 0x10) != 0 && (firstKind || letters > 0);
    if (marked) {
        v[TS_MarkedWords]++;
        if (variant->GetFurtherValue() >= 4) {
            v[TS_LongMarkedWords]++;
        }
    }
    if ((attributes & 0x1) != 0) {
        v[TS_Attribute1Words]++;
    }
    v[TS_Words]++;
    v[TS_ConfidenceSum] += confidenceSum;
    v[TS_LetterCount] += letters;
    // A long first-kind word has four or more characters, punctuation included. It needs either
    // the 0x10 attribute or a third score that is not negative.
    if (firstKind && charCount >= 4 && ((attributes & 0x10) != 0 || variant->GetScore(2) >= 0)) {
        v[TS_LongFirstKindWords]++;
    }
}

// -1, 0 or 1 as a / b compares with c (b > 0).
bool FractionAbove(int a, int b, int c) { return static_cast<std::int64_t>(a) > static_cast<std::int64_t>(c) * b; }

} // namespace

void CTextStatistics::Copy(const CTextStatistics& other) {
    for (int i = 0; i < Count; i++) {
        Values[i] = other.Values[i];
    }
}

// Plain sums are kept rather than averages, so that lines of different length can be merged with
// the right weight; ratios are taken only in the reliability test.
void CTextStatistics::Add(const CTextStatistics& other) {
    for (int i = 0; i < Count; i++) {
        Values[i] += other.Values[i];
    }
}

// Judges the average first score per character, helped by long first-kind words and letter
// confidence. For a score of -100 over 20 characters the average is -5: it passes the limits -12
// and -6, but fails the last limit of -3 unless the word or confidence test accepts it first.
bool CTextStatistics::IsReliable() const {
    const int* c = Values;
    // With no characters there is no average to compare, so an empty text is not reliable.
    if (c[3] == 0) {
        return false;
    }
    // r = c0 / c3, compared exactly.
    if (!FractionAbove(c[0], c[3], -12)) {
        return false;
    }
    // Ten long first-kind words are enough in any text; fewer must exceed a fifth of all words.
    // The division is integral: among 9 words the limit is 1, so two are needed, while among 4
    // words it is 0 and one suffices.
    if (c[13] >= 10 || c[13] > c[10] / 5) {
        return true;
    }
    if (!FractionAbove(c[0], c[3], -6)) {
        return false;
    }
    // The letter count is checked first, because a text made only of punctuation-set characters
    // has no average confidence. With the offset of 55, an average above -6 means a mean
    // confidence above 49.
    if (c[12] > 0 && FractionAbove(c[11], c[12], -6)) {
        return true;
    }
    return FractionAbove(c[0], c[3], -3);
}

// Words without a usable variant add nothing, so an empty line gives statistics that count as not
// reliable.
CTextStatistics CollectRecognizedLineStatistics(IRecognizedLine* line) {
    CTextStatistics statistics;
    const int count = line->GetWordCount();
    for (int i = 0; i < count; i++) {
        AddWordStatistics(line->GetWord(i), statistics);
    }
    return statistics;
}

// Follows first children downwards. A node without children returns null rather than itself, so
// callers must treat a lone leaf separately.
CLeafTree* CLeafTree::GetFirstLeaf() {
    if (!HasChildren()) {
        return nullptr;
    }
    CLeafTree* node = First();
    while (node->HasChildren()) {
        node = node->First();
    }
    return node;
}

// Steps to the next leaf in document order, and may be called only on a leaf. It climbs until a
// node has a following sibling, then goes down to that sibling's first leaf. The stop node is the
// root of the walked subtree: reaching it ends the walk, so its own siblings are not visited.
CLeafTree* CLeafTree::GetNextLeaf(CLeafTree* stop) {
    if (HasChildren()) {
        OX_INTERNAL_ERROR_AT("LeafTree", 35);
        return nullptr;
    }
    CLeafTree* node = this;
    while (node != stop && node != nullptr && node->Next() == nullptr) {
        node = node->Parent();
    }
    if (node == stop || node == nullptr) {
        return nullptr;
    }
    CLeafTree* sibling = node->Next();
    // The first-leaf search returns null for a childless node, so a sibling that is itself a leaf
    // is returned directly.
    return sibling->HasChildren() ? sibling->GetFirstLeaf() : sibling;
}

CLATextBlockBase::CLATextBlockBase() {
    // Must be declared before the text is created, so that the creation below runs while the scope
    // is in force.
    CCallerMemoryScope callerMemory;
    recognizedText = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
    if (recognizedText.IsNull()) {
        OX_INTERNAL_ERROR();
        return;
    }
    recognizedText->SetMode(2);
}

// Starts from empty sums, so it can be called again after the text has changed without counting
// lines twice. The statistics of line i are stored at index i.
void CLATextBlockBase::CollectLineStatistics() {
    lineStatistics.Empty();
    statistics = CTextStatistics();
    const int count = recognizedText->GetLineCount();
    for (int i = 0; i < count; i++) {
        const CTextStatistics line = CollectRecognizedLineStatistics(recognizedText->GetLine(i));
        lineStatistics.Add(line);
        statistics.Add(line);
    }
    if (lineStatistics.Size() != recognizedText->GetLineCount()) {
        OX_INTERNAL_ERROR_AT("LAText", 358);
    }
}

// Ties the block directly to a host block, with origin 0. Both links must still be empty, so this
// and the found-block setter are alternative starting points.
void CLATextBlock::SetRecognitionHostBlock(ILATextBlock* block) {
    if (!hostBlock.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 410);
    }
    if (!foundBlock.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 411);
    }
    if (block == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 412);
    }
    hostBlock = block;
    origin = 0;
}

// The other starting point: origin 1 records that the block came from a found one, and a host
// block is expected to replace it later.
void CLATextBlock::SetFoundBlock(CFoundTextBlock* block) {
    if (!hostBlock.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 420);
    }
    if (!foundBlock.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 421);
    }
    if (block == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 422);
    }
    foundBlock = block;
    origin = 1;
}

// Swaps the found block for the host block made from it. This is valid once, after the found block
// was set. The origin stays 1, so it still tells where the block came from after the found link is
// released.
void CLATextBlock::SetHostBlock(ILATextBlock* block) {
    if (!hostBlock.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 399);
    }
    if (foundBlock.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 400);
    }
    if (block == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 401);
    }
    if (origin != 1) {
        OX_INTERNAL_ERROR_AT("LAText", 402);
    }
    hostBlock = block;
    foundBlock.Release();
}

// Valid once the block has settled on its host block; while a found block is still attached, the
// swap has not happened yet.
IHostText* CLATextBlock::GetHostBlockText() const {
    if (hostBlock.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 430);
    }
    if (!foundBlock.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 431);
    }
    return hostBlock->GetText();
}

// Tables follow the same two routes as text blocks: straight to a host table here, or through a
// found table that is swapped later.
void CLATextTable::SetRecognitionHostTable(ILATableBlock* table) {
    if (!hostTable.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 457);
    }
    if (!foundTable.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 458);
    }
    if (table == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 459);
    }
    hostTable = table;
    origin = 0;
}

void CLATextTable::SetFoundTable(CFoundTableBlock* table) {
    if (!hostTable.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 467);
    }
    if (!foundTable.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 468);
    }
    if (table == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 469);
    }
    foundTable = table;
    origin = 1;
}

// The host table is stored before the found one is released, and the origin keeps the value 1.
void CLATextTable::SetHostTable(ILATableBlock* table) {
    if (!hostTable.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 446);
    }
    if (foundTable.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 447);
    }
    if (table == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 448);
    }
    if (origin != 1) {
        OX_INTERNAL_ERROR_AT("LAText", 449);
    }
    hostTable = table;
    foundTable.Release();
}

// Boundaries must arrive from left to right, as cells refer to them by index and the table's
// rectangle is taken from the first and last. Equal positions are accepted; a smaller one is
// reported and not added.
void CLATextTable::AddColumnBoundary(int x) {
    if (columns.Size() > 0 && x < columns[columns.Size() - 1]) {
        OX_INTERNAL_ERROR_AT("LAText", 478);
        return;
    }
    columns.Add(x);
}

void CLATextTable::AddRowBoundary(int y) {
    if (rows.Size() > 0 && y < rows[rows.Size() - 1]) {
        OX_INTERNAL_ERROR_AT("LAText", 486);
        return;
    }
    rows.Add(y);
}

// Needs at least one column and one row boundary. The outer edges are stored among the boundaries
// here, so the first and last entries give the table's extent.
OxObj::CRect CLATextTable::GetRect() const {
    return OxObj::CRect(columns[0], rows[0], columns[columns.Size() - 1], rows[rows.Size() - 1]);
}

// The grid rectangle holds boundary indexes, not coordinates. With columns at 0, 50 and 120, a
// grid left of 1 and right of 2 give a cell from 50 to 120. The right and bottom indexes must
// exist too.
OxObj::CRect CLATextTable::GetCellRect(const OxObj::CRect& grid) const {
    return OxObj::CRect(columns[grid.left], rows[grid.top], columns[grid.right], rows[grid.bottom]);
}

// The parent check keeps another table's cell out of the sums. Adding the same cell twice would
// count it twice, as nothing records which cells were added.
void CLATextTable::AddCellStatistics(const CLATextTableCell& cell) {
    if (cell.Parent() != this) {
        OX_INTERNAL_ERROR_AT("LAText", 508);
        return;
    }
    statistics.Add(cell.GetStatistics());
}

CLATextTableCell::CLATextTableCell(const OxObj::CRect& gridRect, IBlockPreprocessingParams* cellParams,
                                   IRecognizerParams* pageTextParams)
    : textParams(pageTextParams), blockParams(cellParams), grid(gridRect) {
    if (pageTextParams == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 256);
    }
    if (cellParams == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 258);
    }
}

// Cells keep no origin, so only the two links tell which route was taken. Both must be empty here.
void CLATextTableCell::SetRecognitionHostCell(ITableCell* cell) {
    if (!hostCell.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 565);
    }
    if (!foundCell.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 566);
    }
    if (cell == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 567);
    }
    hostCell = cell;
}

void CLATextTableCell::SetFoundCell(CFoundTableCell* cell) {
    if (!hostCell.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 574);
    }
    if (!foundCell.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 575);
    }
    if (cell == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 576);
    }
    foundCell = cell;
}

// Requires a found cell and releases it after the host cell is stored, so from then on only the
// host link is set.
void CLATextTableCell::SetHostCell(ITableCell* cell) {
    if (!hostCell.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 555);
    }
    if (foundCell.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 556);
    }
    if (cell == nullptr) {
        OX_INTERNAL_ERROR_AT("LAText", 557);
    }
    hostCell = cell;
    foundCell.Release();
}

IHostText* CLATextTableCell::GetHostCellText() const {
    if (hostCell.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 583);
    }
    if (!foundCell.IsNull()) {
        OX_INTERNAL_ERROR_AT("LAText", 584);
    }
    return hostCell->GetText();
}

// Joins the rectangles of the line's words. The line must have at least one word, otherwise there
// is nothing to enclose.
OxObj::CRect GetRecognizedTextRect(IRecognizedLine* line) {
    const int count = line->GetWordCount();
    if (count == 0) {
        OX_INTERNAL_ERROR_AT("LAText", 270);
    }
    OxObj::CRect rect;
    for (int i = 0; i < count; i++) {
        rect.Union(rect, GetRecognizedWordRect(line->GetWord(i)));
    }
    return rect;
}

// Encloses the characters of the best variant. Without a variant the result is a default
// rectangle, while a variant without characters is an internal error.
OxObj::CRect GetRecognizedWordRect(IRecognizedWord* word) {
    IRecognizedVariant* variant = RecognizedWord::GetBestVariant(word);
    if (variant == nullptr) {
        return OxObj::CRect();
    }
    const int count = variant->GetCharCount();
    if (count == 0) {
        OX_INTERNAL_ERROR_AT("LAText", 282);
    }
    OxObj::CRect rect;
    for (int i = 0; i < count; i++) {
        const CRecognizedChar* c = variant->GetChar(i);
        // Characters with flag 0x40 are passed over before the empty check, so they may lack a
        // rectangle and do not widen the word. If all are flagged, the rectangle keeps its default
        // value.
        if ((c->Flags & 0x40) != 0) {
            continue;
        }
        if (c->Rect.IsEmpty()) {
            OX_INTERNAL_ERROR_AT("LAText", 286);
        }
        rect.Union(rect, c->Rect);
    }
    return rect;
}
