// The text tree: node links, leaf walking, table geometry and the
// statistics of recognised text.
#include "FrameTests/FrameTestSupport.h"
#include "Page/Results/LAText.h"

namespace {

OxObj::CPtr<IBlockPreprocessingParams> BlockParams() {
    return OxObj::CreateObject<IBlockPreprocessingParams>(u"BlockPreprocessingParams");
}

OxObj::CPtr<IRecognizerParams> TextParams() { return OxObj::CreateObject<IRecognizerParams>(u"RecognizerParams"); }

// Appends a word of one variant: its text, type, attributes and scores, each
// character with the confidence.
void AddWord(IRecognizedLine* line, const std::u16string& text, int type, DWORD attributes, int score, int confidence) {
    OxObj::CPtr<IRecognizedWord> word = line->AddWord();
    word->SetType(type);
    OxObj::CPtr<IRecognizedVariant> variant = word->AddVariant();
    variant->ModifyAttributes(0, attributes);
    // The three score slots get the same value, so a test result does not depend on which of them
    // is read.
    for (int i = 0; i < 3; i++) {
        variant->SetScore(i, score);
    }
    int x = 0;
    for (char16_t c : text) {
        CRecognizedChar character{};
        character.Code = c;
        character.Confidence = static_cast<int16_t>(confidence);
        // Character boxes are 10 wide and 20 high and start at x = 0 in each word, so "ab" covers
        // 0 to 20 and the words of one line overlap.
        character.Rect = OxObj::CRect(x, 0, x + 10, 20);
        variant->AddChar(character);
        x += 10;
    }
}

} // namespace

// A node found by analysis takes its found block first and its host block second. A node given
// from outside takes a recognition host block instead and refuses the later step.
TEST(TextTree, NodeLinksCheckTheirOrder) {
    CLATextBlock node;
    OxObj::CPtr<CFoundTextBlock> found(new CFoundTextBlock(Rgn::CRegion(OxObj::CRect(0, 0, 5, 5)), 0, false, false));
    OxObj::CPtr<ILATextBlock> host = OxObj::CreateObject<ILATextBlock>(u"LATextBlock");
    // Without a found block there is nothing for the host block to replace.
    EXPECT_EQ(InternalErrorSourceOf([&] { node.SetHostBlock(host); }), "LAText");
    node.SetFoundBlock(found);
    EXPECT_EQ(node.GetOrigin(), 1);
    EXPECT_EQ(InternalErrorSourceOf([&] { node.GetHostBlockText(); }), "LAText");
    // The host block takes the place of the found block, which is null from here on. That is why a
    // second call fails like the very first one did.
    node.SetHostBlock(host);
    EXPECT_EQ(node.GetFoundBlock(), nullptr);
    EXPECT_NE(node.GetHostBlockText(), nullptr);
    EXPECT_EQ(InternalErrorSourceOf([&] { node.SetHostBlock(host); }), "LAText");

    CLATextBlock given;
    // This route leaves the origin at 0, while a found block sets it to 1.
    given.SetRecognitionHostBlock(host);
    EXPECT_EQ(given.GetOrigin(), 0);
    EXPECT_EQ(InternalErrorSourceOf([&] { given.SetHostBlock(host); }), "LAText");
    EXPECT_EQ(given.GetRecognizedText()->GetMode(), 2);
}

TEST(TextTree, LeavesAreTextBlocksAndCells) {
    CTextTree root;
    EXPECT_EQ(root.GetFirstLeaf(), nullptr);
    CLATextTable* table = new CLATextTable;
    root.AddLast(table);
    CLATextTableCell* first = new CLATextTableCell(OxObj::CRect(0, 0, 1, 1), BlockParams(), TextParams());
    CLATextTableCell* second = new CLATextTableCell(OxObj::CRect(1, 0, 2, 1), BlockParams(), TextParams());
    table->AddLast(first);
    table->AddLast(second);
    CLATextBlock* block = new CLATextBlock;
    root.AddLast(block);
    // The walk goes down into the table, yields its cells in order and then moves on to the text
    // block beside it. The table itself is not a leaf, and the end of the tree gives null.
    CLeafTree* leaf = root.GetFirstLeaf();
    EXPECT_EQ(leaf, first);
    leaf = leaf->GetNextLeaf(&root);
    EXPECT_EQ(leaf, second);
    leaf = leaf->GetNextLeaf(&root);
    EXPECT_EQ(leaf, block);
    EXPECT_EQ(leaf->GetNextLeaf(&root), nullptr);
    // Walking on from a node that is not a leaf is an error rather than a search for the next one.
    EXPECT_EQ(InternalErrorSourceOf([&] { table->GetNextLeaf(&root); }), "LeafTree");
    EXPECT_EQ(InternalErrorSourceOf([] { CLATextTableCell cell(OxObj::CRect(), nullptr, TextParams()); }), "LAText");
}

TEST(TextTree, TableBoundariesNeverDecrease) {
    CLATextTable table;
    table.AddColumnBoundary(10);
    // An equal boundary is accepted and makes a column of no width.
    table.AddColumnBoundary(10);
    table.AddColumnBoundary(90);
    table.AddRowBoundary(5);
    table.AddRowBoundary(50);
    // 80 lies below the last boundary, 90, and is refused. The rectangle checked next still ends
    // at 90, so the refused value was not stored.
    EXPECT_EQ(InternalErrorSourceOf([&] { table.AddColumnBoundary(80); }), "LAText");
    EXPECT_EQ(table.GetRect(), OxObj::CRect(10, 5, 90, 50));
    // With column boundaries 10, 10 and 90, column 1 runs from 10 to 90 and column 0 is empty, so
    // this cell is as large as the table.
    EXPECT_EQ(table.GetCellRect(OxObj::CRect(1, 0, 2, 1)), OxObj::CRect(10, 5, 90, 50));
}

TEST(TextTree, LineStatisticsCountWordsAndSkipPunctuation) {
    CLATextTable table;
    CLATextTableCell* cell = new CLATextTableCell(OxObj::CRect(0, 0, 1, 1), BlockParams(), TextParams());
    table.AddLast(cell);
    OxObj::CPtr<IRecognizedLine> line = cell->GetRecognizedText()->InsertLine(0);
    // Two words are counted, with scores -2 and -4. The dashes carry a score of -50, which would
    // show in the sum at once if they were not skipped.
    AddWord(line, u"Word", 0, 0x10, -2, 60);
    AddWord(line, u"--", 12, 0, -50, 0); // punctuation alone: skipped
    AddWord(line, u"42", 4, 0x1, -4, 50);
    cell->CollectLineStatistics();
    const int* v = cell->GetStatistics().Values;
    EXPECT_EQ(v[0], -2 + -4); // one score per word
    // Four characters of "Word" and two of "42".
    EXPECT_EQ(v[3], 6);
    EXPECT_EQ(v[4], 1);
    EXPECT_EQ(v[5], 1);
    EXPECT_EQ(v[7], 1);
    EXPECT_EQ(v[9], 1);
    EXPECT_EQ(v[10], 2);
    // Letters outside the punctuation set: W, o, r, d, 4, 2.
    EXPECT_EQ(v[12], 6);
    // Each letter of confidence 60 adds 5 and each of confidence 50 takes 5 away, so the sum is 20
    // - 10 = 10.
    EXPECT_EQ(v[11], 4 * 5 + 2 * -5);
    EXPECT_EQ(v[13], 1);
    ASSERT_EQ(cell->GetLineStatistics().Size(), 1);
    // The table gathers the statistics of its own cells, so its value 10 becomes the cell's 2. A
    // cell that is not its child is refused.
    table.AddCellStatistics(*cell);
    EXPECT_EQ(table.GetStatistics().Values[10], 2);
    CLATextTableCell stranger(OxObj::CRect(0, 0, 1, 1), BlockParams(), TextParams());
    EXPECT_EQ(InternalErrorSourceOf([&] { table.AddCellStatistics(stranger); }), "LAText");
}

// The ratio r is value 0 over value 3, so -20 over 4 is -5. A value 13 of 10 lets r = -10 pass but
// not -12. A mean of value 11 over value 12, here -10 / 4 = -2.5, lets r = -5 pass but not -7.
TEST(TextTree, ReliabilityOfStatistics) {
    struct Case {
        int c0, c3, c10, c11, c12, c13;
        bool reliable;
    };
    const Case cases[] = {
            {-20, 4, 0, 0, 0, 0, false},   // r = -5: not above -3
            {-8, 4, 0, 0, 0, 0, true},     // r = -2
            {0, 0, 0, 0, 0, 0, false},     // no characters
            {-48, 4, 0, 0, 0, 10, false},  // r = -12
            {-40, 4, 0, 0, 0, 10, true},   // many long words
            {-20, 4, 0, -10, 4, 0, true},  // mean confidence above -6
            {-28, 4, 0, -10, 4, 0, false}, // r = -7
    };
    for (const Case& c : cases) {
        CTextStatistics statistics;
        statistics.Values[0] = c.c0;
        statistics.Values[3] = c.c3;
        statistics.Values[10] = c.c10;
        statistics.Values[11] = c.c11;
        statistics.Values[12] = c.c12;
        statistics.Values[13] = c.c13;
        // The two printed numbers tell which row of the table failed.
        EXPECT_EQ(statistics.IsReliable(), c.reliable) << c.c0 << "/" << c.c3;
    }
}

TEST(TextTree, WordRectLeavesOutSkippedCharacters) {
    OxObj::CPtr<IRecognizerText> text = OxObj::CreateObject<IRecognizerText>(u"RecognizerText");
    OxObj::CPtr<IRecognizedLine> line = text->InsertLine(0);
    AddWord(line, u"ab", 0, 0, 0, 60);
    EXPECT_EQ(GetRecognizedTextRect(line), OxObj::CRect(0, 0, 20, 20));
    // With this flag the second character no longer counts, so the right edge falls from 20 to 10.
    line->GetWord(0)->GetVariant(0)->GetChar(1)->Flags = 0x40;
    EXPECT_EQ(GetRecognizedWordRect(line->GetWord(0)), OxObj::CRect(0, 0, 10, 20));
}
