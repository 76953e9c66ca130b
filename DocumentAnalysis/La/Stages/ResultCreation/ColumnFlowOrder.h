// The reading order of a page's found blocks mended where a page model reads
// across an interruption of its columns. A photograph, a table or a pull quote
// set into one or more columns breaks each of them into a part above and a part
// below it; a model that cuts the page into bands then reads the tops of all the
// columns, the interruption and the bottoms, where the reader follows each
// column down to its foot. Here each column part is followed by the part that
// goes on below the interruption at the same left and right edges, and what
// stands in the interruption comes right after the first column part it
// interrupts; a heading of the column over the part below (the term of a
// glossary's next entry, the next question of a list) lets the column go on, so
// entries that line up in rows across the columns are read down each column; a caption right under a picture comes right after it. A title or a byline comes right before the block below it that
// starts at its left edge (the first column it heads). A text block across every column beside it (a headline over the
// next story) ends the columns above it and is left where it is, as are blocks
// of a column that does not go on. A band of blocks above all the others (a
// running header, a title over the whole page) comes first, and a band below all
// the others (a footer and the page number) comes last, unless two or more of
// its blocks go on down their columns (a row of entries). A horizontal rule across a
// column part's width in the white under it parts two stories (unless it sets
// off text between itself and another rule, as round a pull quote): the column
// ends there, and what stands under such a rule is read after the text that
// starts higher (the story it ends and those beside it). Titles side by side at
// the head of the page's body, each over columns of its own (two stories side by
// side), part the page into stories: each story, its title and its columns, is
// read whole before the one right of it, down to a block across two of them or a
// rule across columns.
#pragma once

#include <vector>

#include "OxObj/Geometry.h"
#include "Page/Results/DocumentAnalysisResult.h"

class CColumnFlowOrder {
public:
    struct CItem {
        OxObj::CRect Rect;
        bool Text = false;         // a text block; the others (pictures, tables, barcodes) only interrupt columns
        bool RunningTitle = false; // a text block the page's running titles (header, footer) are read as
        int Lines = 0;             // a text block's lines of ink, 0 when not known
        int LineStep = 0; // the distance from one of those lines to the next (one line: a little more than its height)
        bool Table = false; // a table block (of the others)
    };

    // The items' indexes in the mended order (a permutation of 0..size-1); rules are the page's
    // horizontal rules.
    static std::vector<int> Order(const std::vector<CItem>& items, const std::vector<OxObj::CRect>& rules = {});
    // Puts the result's blocks in the mended order; words are the rectangles of the page's words and letters,
    // from which each text block's lines are counted.
    static void Apply(CDocumentAnalysisResult& result, const std::vector<OxObj::CRect>& rules = {},
                      const std::vector<OxObj::CRect>& words = {});
    // Counts the lines of the words whose middles lie in the block (words whose heights overlap run on one
    // line) into the item's Lines and LineStep.
    static void CountLines(CItem& item, const std::vector<OxObj::CRect>& words);

private:
    // The order of the items down their columns, with or without a header band first and a footer band last.
    static std::vector<int> FlowOrder(const std::vector<CItem>& items, const std::vector<OxObj::CRect>& rules,
                                      bool outerBands);
    // Where titles side by side head stories of their own (two or more titles in one band at the head of
    // the page's body, each over the columns under it): the parts read one after the other (the header
    // band, each story from left to right, what stands under the stories, the footer band), each part's
    // items in their given order; none elsewhere. header is the band taken as the page's header.
    static std::vector<std::vector<int>>
    Stories(const std::vector<CItem>& items, const std::vector<OxObj::CRect>& rules, const std::vector<int>& header);
    // Whether a band above all the others is a row of titles: two or more text blocks, none a running
    // title, each over text at least the headed factor times as tall, no more than a little wider than
    // itself (its column).
    static bool IsTitleRow(const std::vector<CItem>& items, const std::vector<int>& band);
    // The index of the column part that goes on below item `upper`, or -1.
    static int FindContinuation(const std::vector<CItem>& items, const std::vector<OxObj::CRect>& rules, int upper);
    // Whether the blocks between items upper and lower (over upper's width) let the column go on.
    static bool InterruptionLetsColumnGoOn(const std::vector<CItem>& items, int upper, int lower);
    // Whether a rule in the white between items upper and lower parts two stories there.
    static bool RuleEndsColumn(const std::vector<CItem>& items, const std::vector<OxObj::CRect>& rules, int upper,
                               int lower);
    // The items inside the white between upper and lower over upper's width.
    static std::vector<int> InterruptionOf(const std::vector<CItem>& items, int upper, int lower);
    // The text block right below the text block `title` whose left edge is the title's, or -1.
    static int FindHeadedBlock(const std::vector<CItem>& items, int title);
    // Whether the title heads the byline under it, no taller than the title, that
    // heads a block at least as much taller than the title as a title's text is.
    static bool HeadsThroughByline(const std::vector<CItem>& items, int title, int byline);
    // For each item, the picture whose caption it is (a text block of no column chain, lower than the
    // picture, right under it within its width, nothing between them, no like block on its row beyond the
    // picture's width nor elsewhere as near to the picture), or -1. A caption of one or two lines may stand
    // a few of its line steps under the picture.
    static std::vector<int> CaptionsOf(const std::vector<CItem>& items, const std::vector<int>& next,
                                       const std::vector<int>& previous);
    // The items of a band above (top) or below all the others, in their order.
    static std::vector<int> OuterBand(const std::vector<CItem>& items, bool top);
};
