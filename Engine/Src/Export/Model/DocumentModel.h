// The document the writers share: pages of sections, a section of columns
// side by side, a column of items (paragraphs, tables, pictures, barcodes) in
// reading order. Coordinates are page-image pixels at the page's resolution.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "OxObj/Geometry.h"

namespace Engine::Export {

struct CDocWord {
    std::u16string Text;
    OxObj::CRect Rect;               // empty when the recogniser gave no position
    std::vector<OxObj::CRect> Chars; // each character's ink, where the recogniser placed them
    bool Bold = false;               // set in a bold or italic face, as its font or its strokes show
    bool Italic = false;
    int InkHeight = 0; // its letters' ink measured on the page where the box is far taller, else 0
};

struct CDocLine {
    std::vector<CDocWord> Words;
    OxObj::CRect Rect;
    double FontSize = 0; // points measured from the line's letters, 0 when unknown

    std::u16string Text() const; // the words joined by spaces
};

enum class TDocAlignment { Left, Centre, Right, Justified };

// The kind of face a paragraph is set in: with serifs, without, of one width
// for every letter, or without serifs and condensed (letters about four
// fifths as wide as the plain face's).
enum class TDocFontFamily { Serif, Sans, Mono, Narrow };
constexpr int docFontFamilies = 4;

// The face the documents set a family in: Times New Roman, Arial, Courier New,
// Arial Narrow.
const char* FaceName(TDocFontFamily family);

// A paragraph of the page. Its place in its column is kept as indents and
// spacing, in pixels at the page's resolution.
struct CDocParagraph {
    std::vector<CDocLine> Lines;
    OxObj::CRect Rect;
    double FontSize = 10; // points
    TDocFontFamily Family = TDocFontFamily::Serif;
    bool FamilyFound = true; // false: its own letters do not tell the face, the page's other text does
    // Where the scan shows no foot of its stems to tell their serifs: how much
    // better its lines' widths fit a face with serifs than one without
    // (positive: with serifs); the page's such paragraphs are decided together.
    double SerifWidthLean = 0;
    // The width its words take on the page for their width in the plain face
    // without serifs (CFontFamilyFinder::CFace); 0 where not measured.
    double SansWidthShare = 0;
    bool Bold = false;
    bool Italic = false;
    TDocAlignment Alignment = TDocAlignment::Left;
    int LeftIndent = 0;      // from the column's left edge to the paragraph's lines
    int RightIndent = 0;     // from the paragraph's right edge to the column's
    int FirstLineIndent = 0; // of the first line beyond the left indent; negative: hanging
    int SpaceBefore = 0;     // white above the paragraph beyond its line spacing
    // Where it follows a picture or frame out of the flow that its column's
    // text goes on below: the white between that foot and the paragraph
    // (a reader that starts the text below the object and then adds the
    // white wants this one); -1 elsewhere.
    int SpaceBelowObjects = -1;
    // It goes on below a picture anchored in a section above its own, which RTF's readers too start it
    // below before they add SpaceBelowObjects.
    bool BelowPictureOfSectionAbove = false;
    // From one line's base line to the next one's, 0 when unknown; a run of
    // lines measures it to a fraction of a pixel, which counts over a page.
    double LinePitch = 0;
    // Not empty: the paragraph stands out of the text flow (a caption, a
    // side note), in a frame of this rectangle on the page; consecutive
    // paragraphs of one rectangle share the frame.
    OxObj::CRect Frame;
    // With a frame: its lines stay the page's lines and the frame is as wide
    // as the document's face sets the longest of them, so that a face that
    // sets wider than the page's widens the frame instead of wrapping a line
    // (a caption run onto a second line, pushing what is below it down).
    bool KeepsLines = false;
    // With a frame: the width the document gives it, in pixels; at least the
    // frame's own width and the widest line of the paragraphs that share the
    // frame as the document's face sets it at their sizes, so that the
    // document breaks no line that the page does not. 0 until the page is
    // placed, and for a frame that keeps its lines within its column's width
    // (the writers then take the frame's width, or the lines' own).
    int FrameWidth = 0;
    // Whether the text of its column passes beside such a frame; where the
    // column leaves too little room there, the text goes on below it.
    bool TextBeside = true;
    // A contents entry (a title, a leader of dots, its page number, on one
    // line): the x on the page where the page numbers end, and the right-
    // aligned tab stop there from the column's left edge, which the leader's
    // dots fill; 0 for other paragraphs.
    int LeaderRight = 0;
    int LeaderTab = 0;
    // An item of a bulleted list: its first word is the bullet the page shows.
    bool ListItem = false;
    // The caption of a picture (the layout marks it so, or it is a short
    // block close to its picture): the writers set it in the document's
    // caption style, its look still the page's.
    bool Caption = false;
    // A stamp the user placed on the page (in a frame of its rectangle that
    // keeps its lines): its text colour (0x00BBGGRR), and whether its text
    // is underlined and its box has a border. A border is also drawn around
    // the paragraphs of a box the page rules around its text (a side note).
    bool Stamp = false;
    // A header, footer or page number the layout found in the page's margin band: in a frame at its
    // place, yet of the page's text area, whose margins it keeps.
    bool RunningTitle = false;
    std::uint32_t Color = 0;
    bool Underline = false;
    bool Border = false;
    // A rule the page draws over (under) the paragraph, the first (last) of a block it sets off
    // between rules of its own (a pull quote): the white between the rule and the text in
    // pixels, -1 when there is none.
    int RuleAbove = -1;
    int RuleBelow = -1;
    // The shading the page lays under the paragraph's block (a tinted box) as "RRGGBB"; empty for
    // none.
    std::string Fill;

    // The lines joined by spaces; a line that ends with a soft hyphen is
    // joined to the next without the hyphen, one that ends with a hyphen
    // keeps it and is joined without a space.
    std::u16string Text() const;
    // The text of each line, as the page broke them (a broken word keeps its
    // hyphen at the line's end).
    std::vector<std::u16string> LineTexts() const;
    // Whether the paragraph is written in a frame that keeps its lines.
    bool InFrameOfItsLines() const { return KeepsLines && !Frame.IsEmpty(); }
    // Of a list item: its text after the bullet.
    std::u16string ItemText() const;
    // A stretch of text set in one style.
    struct CSpan {
        std::u16string Text;
        bool Bold = false;
        bool Italic = false;
    };
    // Text() in stretches of one style: a word is bold (italic) when it or
    // the whole paragraph is, a space between two words takes the style both
    // share.
    std::vector<CSpan> TextSpans() const { return SpansFrom(0); }
    // ItemText() in such stretches.
    std::vector<CSpan> ItemSpans() const { return SpansFrom(Text().size() - ItemText().size()); }
    // Of a contents entry: the words before the leader, and the page number.
    std::u16string EntryTitle() const;
    std::u16string EntryNumber() const;

private:
    // The stretches of Text() from the character at start on.
    std::vector<CSpan> SpansFrom(size_t start) const;
};

// A colour 0x00BBGGRR as six hexadecimal digits red, green, blue ("1F4E79").
std::string RgbHex(std::uint32_t color);

// Whether the word is a list's bullet alone ("•", "▪", "◦", "●", "■").
bool IsBulletWord(const CDocWord& word);

// A word of leader dots: at least four full stops (an ellipsis counts three), nothing else.
bool IsLeaderWord(const CDocWord& word);

struct CDocCell {
    int Row = 0;
    int Column = 0;
    int RowSpan = 1;
    int ColumnSpan = 1;
    OxObj::CRect Rect;
    std::vector<CDocParagraph> Paragraphs;
    std::string Fill; // the page's shading of the cell as "RRGGBB"; empty for none

    std::u16string Text() const; // the paragraphs joined by line breaks
};

struct CDocTable {
    int LeftIndent = 0;  // from the column's left edge
    int SpaceBefore = 0; // white above the table
    int Rows = 0;
    int Columns = 0;
    std::vector<int> RowEdges;    // Rows + 1 positions (y)
    std::vector<int> ColumnEdges; // Columns + 1 positions (x)
    // Whether the page draws a rule along each row and column edge; empty
    // when that is not known (every edge is then ruled).
    std::vector<bool> RuledRows;
    std::vector<bool> RuledColumns;
    std::vector<CDocCell> Cells; // row by row; a spanned cell appears once
    OxObj::CRect Rect;

    const CDocCell* CellAt(int row, int column) const;       // the cell that starts there, or null
    bool IsCovered(int row, int column) const;               // inside a span but not its start
    const CDocCell* CoveringCell(int row, int column) const; // the cell whose span holds the place, or null
    bool IsRowRuled(int edge) const;                         // the edge above row `edge` (Rows: the bottom)
    bool IsColumnRuled(int edge) const;                      // the edge left of column `edge` (Columns: the right)
    int RowHeight(int row) const; // the row's height on the page, 0 where the row edges are not known
    // The rows at the top that head the columns: the leading rows without
    // figures (years standing as column heads aside) over rows of figures,
    // at most as many as the rows under them; 0 when the table shows none.
    int HeaderRowCount() const;
};

struct CDocPicture {
    OxObj::CRect Rect;
    bool Anchored = false; // placed at Rect on the page with the text around it, not in the text flow
    bool InFlow = false;   // though anchored, written in the flow at its place (see StandsInTheFlow)
    int LeftIndent = 0;    // from the column's left edge
    int SpaceBefore = 0;   // white above the picture
    std::string Png;       // the picture's pixels; empty when pictures are left out
    // The text the picture shows (its lines joined by spaces), kept as its
    // alternative text where it is not written beside the picture.
    std::u16string Text;
    int Width = 0; // pixels of Png
    int Height = 0;
    // Though its column leaves room beside it, no text passes beside it: one with no text beside it
    // on the page (across the columns, or a signature in its column), which the text passes above
    // and below.
    bool ClearBeside = false;
    // Where text passes beside it: the white the page keeps between the picture and the text round
    // it on each side (pixels), so that the document's text keeps off the picture by as much; 0 on a
    // side with no text close to it. The white above is not kept by the documents: the text over the
    // picture comes down to it by its own lines, and one that a document's face sets a little lower
    // than the page would be caught in that white and squeezed beside the picture. A line within it
    // is read as one beside the picture, which the document's text may wrap round it.
    int GapLeft = 0;
    int GapRight = 0;
    int GapTop = 0;
    int GapBottom = 0;
    // Where no text passes beside it: the white over it (pixels) that the document keeps clear of the
    // text, so that a line that follows the picture does not rise into the white between it and the
    // text over it. A little of that white is left to the text over it, which a document's face may
    // set a little longer than the page.
    int WhiteKeptAbove = 0;
};

struct CDocBarcode {
    std::u16string Text;
    OxObj::CRect Rect;
};

using CDocItem = std::variant<CDocParagraph, CDocTable, CDocPicture, CDocBarcode>;

struct CDocColumn {
    OxObj::CRect Rect;
    std::vector<CDocItem> Items;
};

struct CDocSection {
    OxObj::CRect Rect;
    // Where the section's columns start on the page when it is placed: the foot of the section
    // above, the text area's top for the first one.
    int Top = 0;
    std::vector<CDocColumn> Columns; // left to right
};

struct CDocPage {
    int Width = 0; // pixels
    int Height = 0;
    OxObj::CRect Body; // the page's text area: the page less its margins (empty: no content)
    int Resolution = 300;
    bool OwnText = false; // the words are the page's own (born-digital), not recognised
    std::vector<CDocSection> Sections;

    // Every line of the page with its words that have a position, in
    // reading order (tables cell by cell); a line without such words is left out.
    std::vector<CDocLine> PositionedLines() const;
    bool IsEmpty() const;
};

struct CDocument {
    std::vector<CDocPage> Pages;
};

// Points of a length in pixels at a resolution.
inline double PixelsToPoints(double pixels, int resolution) { return pixels * 72.0 / resolution; }

} // namespace Engine::Export
