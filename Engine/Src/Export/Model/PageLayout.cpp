#include "PageLayout.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "FontSizeMeter.h"
#include "ParagraphFinder.h"
#include "PictureWrap.h"
#include "TextWidthMeter.h"

namespace Engine::Export {

namespace {

bool IsFramed(const CDocItem& item) {
    const auto* paragraph = std::get_if<CDocParagraph>(&item);
    return paragraph != nullptr && !paragraph->Frame.IsEmpty();
}

// Room the bottom margin leaves for lengths a document rounds (sizes to
// half points, spacing to twips), as a share of an inch.
constexpr int roundingRoomPerInch = 10;

// Where an item stands in a document: a paragraph from where the box of its
// first line starts to where that of its last line ends, which may reach
// beyond its ink.
OxObj::CRect WrittenRectOf(const CDocItem& item, int resolution) {
    OxObj::CRect rect = CPageLayout::RectOf(item);
    if (const auto* paragraph = std::get_if<CDocParagraph>(&item); paragraph && !rect.IsEmpty()) {
        rect.top = std::min(rect.top, CParagraphFinder::BoxTop(*paragraph, resolution));
        rect.bottom = std::max(rect.bottom, CParagraphFinder::BoxBottom(*paragraph, resolution));
    }
    return rect;
}

// The union of the page's items in the text flow and its running titles (of
// all its items when it has only framed ones). The bottom margin leaves room for where the
// document's line boxes end: the top line's box starts at the top margin, so
// the text stands lower than on the page by what that box reaches above the
// ink, and the last line's box may reach below the ink. It leaves room for
// rounding, so that a page whose text fills it stays one page, and is no
// larger than the top margin, so that a page whose text ends high has the
// top margin below it too, with room for text that a document's fonts set a
// little taller.
OxObj::CRect BodyOf(const CDocPage& page) {
    OxObj::CRect body;
    OxObj::CRect framed;
    OxObj::CRect written;
    OxObj::CRect writtenFramed;
    for (const CDocSection& section : page.Sections) {
        for (const CDocColumn& column : section.Columns) {
            for (const CDocItem& item : column.Items) {
                const auto* paragraph = std::get_if<CDocParagraph>(&item);
                const bool isFramed = IsFramed(item) && !(paragraph != nullptr && paragraph->RunningTitle);
                OxObj::CRect& into = isFramed ? framed : body;
                into.Union(into, CPageLayout::RectOf(item));
                OxObj::CRect& boxes = isFramed ? writtenFramed : written;
                boxes.Union(boxes, WrittenRectOf(item, page.Resolution));
            }
        }
    }
    if (body.IsEmpty()) {
        body = framed;
        written = writtenFramed;
    }
    if (body.IsEmpty()) {
        return body;
    }
    body.Intersect(body, OxObj::CRect(0, 0, page.Width, page.Height));
    const int end = std::max(body.bottom, written.bottom + std::max(0, body.top - written.top));
    const int bottomMargin = std::min(page.Height - end - page.Resolution / roundingRoomPerInch, body.top);
    body.bottom = page.Height - std::max(0, bottomMargin);
    return body;
}

// The white a column widened for its lines leaves at least to the next
// column or the page's edge, as a share of an inch.
constexpr int leastGutterParts = 12;
// A column widened for its lines takes at most this part of the white before
// the next column (1/gutterPartsTaken).
constexpr int gutterPartsTaken = 4;

// Where the widest line of the column's text, set in the document's face at
// its paragraph's size, ends on the page (0 without text), with the slack of a
// reader's rounding of each letter: the layout's column ends where the page's
// ink does, and a line set a little wider than on the page (a size rounded to
// half points) would push its last word onto a line of its own.
int SetRightOf(const CDocColumn& column, int resolution) {
    int right = 0;
    for (const CDocItem& item : column.Items) {
        const auto* paragraph = std::get_if<CDocParagraph>(&item);
        if (paragraph == nullptr || !paragraph->Frame.IsEmpty()) {
            continue;
        }
        std::vector<std::u16string> texts;
        for (const CDocLine& line : paragraph->Lines) {
            texts.push_back(line.Text());
        }
        const std::vector<int> rooms = CTextWidthMeter::LineRooms(texts, *paragraph, resolution);
        for (size_t i = 0; i < rooms.size(); i++) {
            if (rooms[i] > 0) {
                right = std::max(right, paragraph->Lines[i].Rect.left + rooms[i]);
            }
        }
    }
    return right;
}

// The page's text reaches on to the right as far as the lines of the last
// column of its sections need, and each other column as far as its own do,
// short of the next column: the document's columns hold their lines as they
// break on the page.
void KeepRoomForColumnLines(CDocPage& page) {
    const int gutter = page.Resolution / leastGutterParts;
    for (const CDocSection& section : page.Sections) {
        if (!section.Columns.empty()) {
            const int right = std::min(SetRightOf(section.Columns.back(), page.Resolution), page.Width - gutter);
            page.Body.right = std::max(page.Body.right, right);
        }
    }
}

// Each column but the last reaches on to the right as far as its lines need,
// into the white before the next column by no more than a share of it: the
// document keeps the page's gutters, and the lines the slack of their
// letters' rounding.
void WidenColumnsForLines(CDocSection& section, int resolution) {
    const int gutter = resolution / leastGutterParts;
    for (size_t c = 0; c + 1 < section.Columns.size(); c++) {
        OxObj::CRect& rect = section.Columns[c].Rect;
        const int next = section.Columns[c + 1].Rect.left;
        const int kept = std::max(gutter, next - rect.right - (next - rect.right) / gutterPartsTaken);
        rect.right = std::max(rect.right, std::min(SetRightOf(section.Columns[c], resolution), next - kept));
    }
}

void SetFrames(CDocSection& section, const OxObj::CRect& body) {
    std::vector<CDocColumn>& columns = section.Columns;
    for (size_t c = 0; c < columns.size(); c++) {
        OxObj::CRect& frame = columns[c].Rect;
        if (c == 0) {
            frame.left = body.left;
        }
        if (c + 1 == columns.size()) {
            frame.right = body.right;
        }
    }
    for (size_t c = 0; c + 1 < columns.size(); c++) {
        OxObj::CRect& left = columns[c].Rect;
        OxObj::CRect& right = columns[c + 1].Rect;
        if (left.right > right.left) {
            // Neighbours that overlap meet in the middle of their overlap, but each keeps at least half
            // of its own width: a column reaching past the middle of the next one (a middle column
            // overlapped from both sides) would leave the next with its right edge left of its left.
            const int leftMiddle = (left.left + left.right) / 2;
            const int rightMiddle = (right.left + right.right) / 2;
            const int middle = std::min(std::max((left.right + right.left) / 2, leftMiddle), rightMiddle);
            left.right = middle;
            right.left = middle;
        }
    }
}


// Whether an item of the page whose rectangle placedAt gives (empty for an item
// that does not count) stands beside the frame, within its rows.
template <typename TPlacedAt>
bool BesideInRows(const CDocPage& page, const OxObj::CRect& frame, TPlacedAt placedAt) {
    for (const CDocSection& section : page.Sections) {
        for (const CDocColumn& column : section.Columns) {
            for (const CDocItem& item : column.Items) {
                const OxObj::CRect rect = placedAt(item);
                if (!rect.IsEmpty() && std::min(rect.bottom, frame.bottom) > std::max(rect.top, frame.top) &&
                    (rect.right <= frame.left || rect.left >= frame.right)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// Whether a picture anchored on the page stands beside the frame, within its rows.
bool BesidePicture(const CDocPage& page, const OxObj::CRect& frame) {
    return BesideInRows(page, frame, [](const CDocItem& item) {
        const auto* picture = std::get_if<CDocPicture>(&item);
        return picture != nullptr && picture->Anchored ? picture->Rect : OxObj::CRect();
    });
}

// Whether a running title (a header in the page's margin band, framed at its
// place) stands beside the frame, within its rows: a masthead's title beside
// its logo.
bool BesideRunningTitle(const CDocPage& page, const OxObj::CRect& frame) {
    return BesideInRows(page, frame, [](const CDocItem& item) {
        const auto* paragraph = std::get_if<CDocParagraph>(&item);
        return paragraph != nullptr && paragraph->RunningTitle ? paragraph->Frame : OxObj::CRect();
    });
}

// Each run of consecutive paragraphs of one frame gets the frame's width in the
// document: the frame's own, widened to the widest of their lines set in the
// document's face, but not past the page's right edge. A frame that keeps its
// lines takes a width only where that is wider than its column: a reader
// gives a frame without a width its lines' width but no more than the column
// it is anchored in, so a title over two columns would wrap onto a second
// line there and push what is below it down. A frame of several kept lines
// always takes a width, and so does one after which its column holds no text
// of the flow where another column follows (`columnAfter`): it is anchored
// in that column's text.
void SizeFrames(CDocColumn& column, const CDocPage& page, bool columnAfter) {
    const int pageWidth = page.Width;
    const int resolution = page.Resolution;
    for (size_t first = 0; first < column.Items.size();) {
        const auto* head = std::get_if<CDocParagraph>(&column.Items[first]);
        if (head == nullptr || head->Frame.IsEmpty()) {
            first++;
            continue;
        }
        const OxObj::CRect frame = head->Frame;
        const bool keepsLines = head->InFrameOfItsLines();
        size_t end = first;
        int width = frame.Width();
        size_t lines = 0;
        for (; end < column.Items.size(); end++) {
            const auto* paragraph = std::get_if<CDocParagraph>(&column.Items[end]);
            if (paragraph == nullptr || !(paragraph->Frame == frame)) {
                break;
            }
            const int set = CTextWidthMeter::WidestLine(*paragraph, resolution);
            width = std::max(width, set + set / CTextWidthMeter::slackParts);
            lines += paragraph->Lines.size();
        }
        width = std::max(frame.Width(), std::min(width, pageWidth - frame.left));
        // A reader sizes a frame without a width of several kept lines by
        // fewer than all of them and wraps the wider ones: such a frame gets one.
        // So does one beside a picture, which a reader squeezes into what
        // room it leaves the frame's line there, and one with no text of
        // its column's flow after it (a caption under a photograph that
        // fills its column) where a column follows: it stands with the next
        // column's text, and a reader sizes it by that column's width.
        const bool anchoredInColumn =
                !columnAfter || std::any_of(column.Items.begin() + static_cast<std::ptrdiff_t>(end), column.Items.end(),
                                            [](const CDocItem& item) {
                                                const auto* paragraph = std::get_if<CDocParagraph>(&item);
                                                return paragraph != nullptr && paragraph->Frame.IsEmpty();
                                            });
        if (keepsLines && width <= column.Rect.Width() && lines <= 1 && !BesidePicture(page, frame) &&
            anchoredInColumn) {
            width = 0;
        }
        for (size_t i = first; i < end; i++) {
            std::get<CDocParagraph>(column.Items[i]).FrameWidth = width;
        }
        first = end;
    }
}

// The column's paragraphs of short lines set one under the other (a list, an
// address) keep the page's line breaks: each line a paragraph of its own, as
// running text would join them into lines of the column's width. Their lines
// count as short against the room they have: a picture or a frame beside
// them (a title of two lines beside a photograph) ends that room short of the
// column's edge.
void KeepShortLinesApart(CDocColumn& column, const CDocPage& page) {
    std::vector<OxObj::CRect> beside;
    for (const CDocSection& section : page.Sections) {
        for (const CDocColumn& each : section.Columns) {
            for (const CDocItem& item : each.Items) {
                if (const auto* picture = std::get_if<CDocPicture>(&item)) {
                    beside.push_back(picture->Rect);
                } else if (const auto* framed = std::get_if<CDocParagraph>(&item); framed && !framed->Frame.IsEmpty()) {
                    beside.push_back(framed->Frame);
                }
            }
        }
    }
    std::vector<CDocItem> items;
    for (CDocItem& item : column.Items) {
        auto* paragraph = std::get_if<CDocParagraph>(&item);
        int right = column.Rect.right;
        for (const OxObj::CRect& rect : beside) {
            if (paragraph != nullptr && rect.left >= paragraph->Rect.right && rect.top < paragraph->Rect.bottom &&
                rect.bottom > paragraph->Rect.top) {
                right = std::min(right, rect.left);
            }
        }
        if (paragraph == nullptr || !paragraph->Frame.IsEmpty() ||
            !CParagraphFinder::KeepsLineBreaks(*paragraph, column.Rect.left, right, page.Resolution)) {
            items.push_back(std::move(item));
            continue;
        }
        for (CDocParagraph& line : CParagraphFinder::OnePerLine({std::move(*paragraph)})) {
            items.emplace_back(std::move(line));
        }
    }
    column.Items = std::move(items);
}

// A paragraph indented from its column's right edge (justified lines that
// end short of it) keeps room for each of its lines as the document's face
// sets them: the indent is where the widest line's ink ends on the page, and
// a face that sets a line a little wider than the page's (a size rounded to
// half points, a misread letter) would push a word onto a line of its own.
void KeepRoomForLines(CDocParagraph& paragraph, const OxObj::CRect& column, int resolution) {
    if (paragraph.RightIndent <= 0) {
        return;
    }
    const std::vector<int> rooms = CTextWidthMeter::LineRooms(paragraph.LineTexts(), paragraph, resolution);
    int needed = 0;
    for (size_t i = 0; i < rooms.size(); i++) {
        const int start = paragraph.LeftIndent + (i == 0 ? std::max(0, paragraph.FirstLineIndent) : 0);
        needed = std::max(needed, start + rooms[i]);
    }
    paragraph.RightIndent = std::clamp(column.Width() - needed, 0, paragraph.RightIndent);
}

// A paragraph of the column's flow that runs on across the gutter past the next column's left edge
// (a pull quote set across two columns, read down the first): it keeps its lines at their width on
// the page, its right indent reaching past its column's edge into the white the next column leaves
// at its height. Wrapped at its column's width, it would set more lines than the page and push the
// column's text down.
void KeepWidthAcrossGutter(CDocParagraph& paragraph, const CDocSection& section, const CDocColumn& column,
                           int resolution) {
    const auto at = std::find_if(section.Columns.begin(), section.Columns.end(),
                                 [&column](const CDocColumn& each) { return &each == &column; });
    if (at == section.Columns.end() || at + 1 == section.Columns.end() || paragraph.Rect.IsEmpty() ||
        paragraph.Rect.right <= (at + 1)->Rect.left || paragraph.Rect.left >= column.Rect.right) {
        return;
    }
    const int right = paragraph.Rect.right;
    CParagraphFinder::Place(paragraph, column.Rect.left, right, resolution);
    paragraph.RightIndent -= right - column.Rect.right;
}

// A paragraph of several lines that stand beside a picture anchored in a later section of the page,
// the picture right of their ends (a title over the first columns beside a photograph at the head of
// the others): its lines end short of the picture. The readers do not wrap a paragraph round a picture
// anchored after it, so it would run on to the column's edge under the picture, set on fewer lines
// than on the page and cut where the picture lies over it.
void KeepOffPicturesOfLaterSections(CDocParagraph& paragraph, const CDocPage& page, const CDocSection& section,
                                    const OxObj::CRect& column) {
    if (paragraph.Lines.size() < 2 || paragraph.Rect.IsEmpty()) {
        return;
    }
    int linesRight = 0;
    for (const CDocLine& line : paragraph.Lines) {
        linesRight = std::max(linesRight, line.Rect.right);
    }
    bool later = false;
    for (const CDocSection& each : page.Sections) {
        later = later || &each == &section;
        if (!later || &each == &section) {
            continue;
        }
        for (const CDocColumn& holder : each.Columns) {
            for (const CDocItem& item : holder.Items) {
                const auto* picture = std::get_if<CDocPicture>(&item);
                if (picture == nullptr || !picture->Anchored || picture->InFlow || picture->Rect.left < linesRight ||
                    picture->Rect.left >= column.right ||
                    std::min(picture->Rect.bottom, paragraph.Rect.bottom) <=
                            std::max(picture->Rect.top, paragraph.Rect.top)) {
                    continue;
                }
                paragraph.RightIndent = std::max(paragraph.RightIndent, column.right - picture->Rect.left);
            }
        }
    }
}

// Bordered paragraphs one after the other in the column's flow (a ruled box's)
// take one pair of side indents, the smallest of theirs, each first line kept
// where it stands: the documents' readers draw one box around bordered
// paragraphs of the same indents, and a box of its own around each else.
void ShareBoxIndents(CDocColumn& column) {
    auto bordered = [&column](size_t i) {
        const auto* paragraph = std::get_if<CDocParagraph>(&column.Items[i]);
        return paragraph != nullptr && paragraph->Border && paragraph->Frame.IsEmpty() ? paragraph : nullptr;
    };
    for (size_t first = 0; first < column.Items.size();) {
        size_t end = first;
        int left = 0, right = 0;
        for (; end < column.Items.size() && bordered(end) != nullptr; end++) {
            left = end == first ? bordered(end)->LeftIndent : std::min(left, bordered(end)->LeftIndent);
            right = end == first ? bordered(end)->RightIndent : std::min(right, bordered(end)->RightIndent);
        }
        for (size_t i = first; i < end; i++) {
            auto& paragraph = std::get<CDocParagraph>(column.Items[i]);
            paragraph.FirstLineIndent += paragraph.LeftIndent - left;
            paragraph.LeftIndent = left;
            paragraph.RightIndent = right;
        }
        first = std::max(end, first + 1);
    }
}

void PlaceCells(CDocTable& table, int resolution) {
    for (CDocCell& cell : table.Cells) {
        for (CDocParagraph& paragraph : cell.Paragraphs) {
            // A cell keeps only the alignment: its margins are the document's.
            CParagraphFinder::Place(paragraph, cell.Rect.left, cell.Rect.right, resolution);
            paragraph.LeftIndent = 0;
            paragraph.RightIndent = 0;
            paragraph.FirstLineIndent = 0;
            paragraph.LinePitch = 0;
        }
    }
}

// The white under a picture, in parts of an inch, that a frame below it
// needs for the picture to stand in the flow: the flow's lines may come a
// few points lower than on the page.
constexpr int clearFrameParts = 8;
// The room a box's border takes on each side of its text: the white of two
// points inside it and its rule of a point and a half.
int BorderRoom(int resolution) { return static_cast<int>(std::lround(resolution * 3.5 / 72)); }

// Where an item of a column stands out of the flow that the text of other columns has to pass: an
// anchored picture, and a frame that keeps its lines with no text beside it (a pull quote across
// two columns), as wide as the document gives the frame; empty for other items.
OxObj::CRect AcrossColumnsRect(const CDocItem& item) {
    if (const auto* picture = std::get_if<CDocPicture>(&item); picture && picture->Anchored) {
        return picture->Rect;
    }
    const auto* paragraph = std::get_if<CDocParagraph>(&item);
    if (paragraph == nullptr || !paragraph->InFrameOfItsLines() || paragraph->TextBeside) {
        return {};
    }
    OxObj::CRect frame = paragraph->Frame;
    frame.right = std::max<int>(frame.right, frame.left + paragraph->FrameWidth);
    return frame;
}

// Where the readers end an item that AcrossColumnsRect gives (across): a frame's foot is its lines'
// boxes from its top as the document sets them, which reach past its ink where the face's ascent
// and descent do (a title in a large size). The text they push starts under that foot.
int SetFootOf(const CDocItem& item, const OxObj::CRect& across, int resolution) {
    const auto* paragraph = std::get_if<CDocParagraph>(&item);
    if (paragraph == nullptr || across.IsEmpty()) {
        return across.bottom;
    }
    return std::max(across.bottom, across.top + CParagraphFinder::BoxBottom(*paragraph, resolution) -
                                           CParagraphFinder::BoxTop(*paragraph, resolution));
}

// The share of an inch that the empty paragraphs ending a section (the anchor of its pictures, its
// break) take at its foot in a document.
constexpr int sectionTailParts = 12;

// The room a reader needs to set a paragraph's first line: its ink and half as much again. A first
// line taller than the paragraph's middle line (a drop capital's box beside the first lines, the
// letter set in the line's own size) needs no more room than that one.
int FirstLineRoom(const CDocParagraph& paragraph) {
    if (paragraph.Lines.empty()) {
        return 0;
    }
    std::vector<int> heights;
    for (const CDocLine& line : paragraph.Lines) {
        heights.push_back(line.Rect.Height());
    }
    return std::min(paragraph.Lines.front().Rect.Height(), Median(std::move(heights))) * 3 / 2;
}

// Where the column's text starts at the section's head in the readers: below the frames of the other
// columns there that reach across it (a title framed across the columns) and end over top, which
// the readers set it under. A frame lower than the room of the column's first line (lineRoom) under
// the section's top leaves the white over it to that line.
int TextStartUnderHeadFrames(const CDocSection& section, const CDocColumn& column, int sectionTop, int lineRoom,
                             int top, int resolution) {
    int start = sectionTop;
    for (const CDocColumn& other : section.Columns) {
        for (const CDocItem& item : other.Items) {
            const OxObj::CRect across = AcrossColumnsRect(item);
            if (&other != &column && std::holds_alternative<CDocParagraph>(item) && !across.IsEmpty() &&
                across.top - sectionTop < lineRoom && across.bottom <= top &&
                std::min(across.right, column.Rect.right) > std::max(across.left, column.Rect.left)) {
                start = std::max(start, SetFootOf(item, across, resolution));
            }
        }
    }
    return start;
}

// A picture anchored in another column of the section that reaches across this column (a photograph
// across the columns, read with the first of them), or such a frame (a pull quote), pushes this column's text below it too: a paragraph
// below it goes on below it, with the white from the picture's foot. So does one that reaches into the
// section from above (a photograph beside the title over the other columns) for the column's first
// paragraph, and so does one anchored in a section above this one that reaches down into it (a
// photograph under the headline, beside the tops of the other columns). Returns whether one of those
// from above did: every reader starts the text at its foot and then adds the white.
// A frame of a section above that starts lower than this section's top (a caption in the white beside
// a photograph, over the first column) pushes nothing: the readers run the column's text from the
// section's top into the white above it, beside nothing, and on below the frame, so that the caption
// stood inside the column's text. The paragraph keeps its white from the section's top instead, which
// sets its first line (boxTop, as the document sets it) below the frame where that line stands below
// the frame's foot. A picture there does push the paragraph, white and all, below its foot.
// Nor does a picture of another column of the section push the column's first paragraph where the
// white between where the column's text starts (the section's top, or the foot of a title framed
// across the columns there) and the white the picture keeps clear above it holds a line of the
// paragraph (lineRoom: a photograph across the columns under a title over the first of them). Where
// it holds none, the readers start the paragraph at the picture's foot and then add its white, which
// counts from there, so that the picture's height is not counted twice. Elsewhere they set the first
// lines in that white, over the picture. The paragraph keeps its white from the section's top,
// which sets it below the picture where its ink stands below the picture's foot (a first line whose
// box reaches a few pixels over the foot is pushed under it by the readers). So too for a frame there
// with no text beside it (a title over the columns, framed well below the section's top).
bool PassPicturesAcross(const CDocPage& page, const CDocSection& section, const CDocColumn& column, int top, int boxTop,
                        int above, int sectionTop, int lineRoom, int& below, int& belowInk) {
    bool fromEarlierSection = false;
    const int textStart = TextStartUnderHeadFrames(section, column, sectionTop, lineRoom, top, page.Resolution);
    auto pass = [&](const CDocColumn& other, bool fromAbove) {
        for (const CDocItem& item : other.Items) {
            const OxObj::CRect across = AcrossColumnsRect(item);
            if (fromAbove && above == sectionTop && std::holds_alternative<CDocParagraph>(item) && !across.IsEmpty() &&
                across.top >= sectionTop + page.Resolution / sectionTailParts &&
                WrittenRectOf(item, page.Resolution).bottom <= boxTop) {
                continue;
            }
            const auto* over = std::get_if<CDocPicture>(&item);
            const int freeTop = over != nullptr ? textStart + over->WhiteKeptAbove : sectionTop;
            if (!fromAbove && above == sectionTop && textStart == sectionTop && lineRoom > 0 && !across.IsEmpty() &&
                across.top - freeTop >= lineRoom && across.bottom <= top) {
                continue;
            }
            // A frame with no text beside it keeps every column's text off its band, however little of
            // the column it covers, and so does it for text that the document's face sets lower than
            // the page did (a line above the frame's top on the page goes under its foot).
            const bool frame = std::holds_alternative<CDocParagraph>(item);
            const auto* picture = std::get_if<CDocPicture>(&item);
            const bool clear = frame || (picture != nullptr && !TextPassesBeside(*picture, column.Rect)) ||
                               (picture == nullptr && !LeavesRoomBeside(across, column.Rect));
            // A picture of another column that the column's text passes beside, where the flow
            // before the paragraph ends beside it: the readers, who wrap the paragraph's first line
            // round it, start the paragraph below it, and its white counts from there.
            const bool flowEndsBeside =
                    !fromAbove && picture != nullptr && !clear && across.top < above && above < across.bottom;
            if (!across.IsEmpty() && (clear || flowEndsBeside) &&
                std::min(across.right, column.Rect.right) > std::max(across.left, column.Rect.left) &&
                ((!fromAbove && (across.top >= above || (frame && across.bottom > above) || flowEndsBeside)) ||
                 (above == sectionTop && across.bottom > above)) &&
                across.bottom <= top) {
                // The readers wrap that text round the picture's white under it too.
                below = std::max(below,
                                 SetFootOf(item, across, page.Resolution) + (flowEndsBeside ? picture->GapBottom : 0));
                belowInk = std::max(belowInk, across.bottom);
                fromEarlierSection = fromEarlierSection || fromAbove;
            }
        }
    };
    for (const CDocSection& earlier : page.Sections) {
        if (&earlier == &section) {
            break;
        }
        for (const CDocColumn& other : earlier.Columns) {
            pass(other, true);
        }
    }
    for (const CDocColumn& other : section.Columns) {
        if (&other != &column) {
            pass(other, false);
        }
    }
    return fromEarlierSection;
}

// Whether text of the page's flow (a paragraph or a table out of any frame) stands beside the frame on
// the page, within its height, in any column: a frame the text may not pass beside keeps the text of
// every column off its band. Where none does (a caption under a photograph across the columns, the
// columns below it), the document keeps the flow off the band too: a face that sets the text a little
// lower than the page would otherwise run the next lines up beside the frame, or under it.
// With ownColumns, only the text of the columns the frame meets counts, where it meets any: a
// caption under a photograph across the first two of three columns has the third column's text
// level with it, which passes beside nothing of the caption's own columns.
bool FlowBeside(const CDocPage& page, const OxObj::CRect& frame, bool ownColumns = false) {
    const auto beside = [&frame](const CDocItem& item) {
        const bool text = std::holds_alternative<CDocParagraph>(item) || std::holds_alternative<CDocTable>(item);
        const OxObj::CRect rect = CPageLayout::RectOf(item);
        // A line beside the frame shares its rows whole; one that only touches
        // its edge (a name under a signature, whose image's white reaches its
        // top) shares less than half of its height and stands under it.
        int slack = 0;
        if (const auto* paragraph = std::get_if<CDocParagraph>(&item)) {
            for (const CDocLine& line : paragraph->Lines) {
                slack = slack == 0 ? line.Rect.Height() / 2 : std::min(slack, line.Rect.Height() / 2);
            }
        }
        return text && !IsFramed(item) && !rect.IsEmpty() &&
               std::min(rect.bottom, frame.bottom) - std::max(rect.top, frame.top) > slack;
    };
    bool metAny = false;
    if (ownColumns) {
        for (const CDocSection& section : page.Sections) {
            metAny = metAny || std::any_of(section.Columns.begin(), section.Columns.end(),
                                           [&frame](const CDocColumn& each) { return MeetsColumn(frame, each.Rect); });
        }
    }
    for (const CDocSection& section : page.Sections) {
        for (const CDocColumn& column : section.Columns) {
            if ((!metAny || MeetsColumn(frame, column.Rect)) &&
                std::any_of(column.Items.begin(), column.Items.end(), beside)) {
                return true;
            }
        }
    }
    return false;
}

// Whether the frame stands under all of the page but other frames (a page number under the columns):
// some text of the flow stands above it, and nothing out of a frame, text or picture, reaches below
// its top. Nothing of the flow comes after it to run up beside it, and a column that a document's
// face sets a little longer than the page, its last lines reaching down level with the frame, passes
// beside it: kept off the frame's band, those lines would go on to the next column and push the text
// after them onto another page.
bool UnderAllOfThePage(const CDocPage& page, const OxObj::CRect& frame) {
    bool textAbove = false;
    for (const CDocSection& section : page.Sections) {
        for (const CDocColumn& column : section.Columns) {
            for (const CDocItem& item : column.Items) {
                const OxObj::CRect rect = CPageLayout::RectOf(item);
                if (IsFramed(item) || rect.IsEmpty()) {
                    continue;
                }
                if (rect.bottom > frame.top) {
                    return false;
                }
                textAbove = textAbove || std::holds_alternative<CDocParagraph>(item) ||
                            std::holds_alternative<CDocTable>(item);
            }
        }
    }
    return textAbove;
}

// An anchored picture with no text beside it on the page lets no text pass beside it: the white
// beside it on the page is no room for the lines. So for a photograph across the columns, in every
// column, and for one inside its column (a signature under a letter's closing line): the lines
// after it, which a document's face may set a little higher than the page, would otherwise come up
// beside it.
void ClearBesideLonePictures(CDocPage& page) {
    for (CDocSection& section : page.Sections) {
        for (CDocColumn& column : section.Columns) {
            for (CDocItem& item : column.Items) {
                auto* picture = std::get_if<CDocPicture>(&item);
                if (picture == nullptr || !picture->Anchored || column.Rect.IsEmpty()) {
                    continue;
                }
                picture->ClearBeside = !FlowBeside(page, picture->Rect);
            }
        }
    }
}

// Places a paragraph of the column's flow. Where its lines pass beside a picture anchored in the
// column, or in another column of the section and reaching into this one (a photograph across the
// gutter), those lines start (or end) at the picture's side as the document's wrap sets them: its
// indents are read from the room beside the picture for them, not from the column's edge, so that
// the lines beside a picture set left make no first-line indent of the picture's width, nor a ragged
// left edge of a justified paragraph.
void PlaceBesidePictures(CDocParagraph& paragraph, const CDocSection& section, const CDocColumn& column,
                         int resolution) {
    std::vector<OxObj::CRect> pictures;
    for (const CDocColumn& holder : section.Columns) {
        for (const CDocItem& item : holder.Items) {
            const auto* picture = std::get_if<CDocPicture>(&item);
            if (picture != nullptr && picture->Anchored && !picture->InFlow &&
                TextPassesBeside(*picture, holder.Rect) &&
                (&holder == &column ||
                 std::min(picture->Rect.right, column.Rect.right) > std::max(picture->Rect.left, column.Rect.left))) {
                // The lines in the white over and under it that the text keeps from it pass beside it too.
                pictures.emplace_back(picture->Rect.left, picture->Rect.top - picture->GapTop, picture->Rect.right,
                                      picture->Rect.bottom + picture->GapBottom);
            }
        }
    }
    if (pictures.empty()) {
        // No picture the text passes beside: the paragraph places as it stands, without a copy.
        CParagraphFinder::Place(paragraph, column.Rect.left, column.Rect.right, resolution);
        return;
    }
    CDocParagraph placed = paragraph;
    // The lines right of a picture and left of one, and where their text starts and ends there.
    std::vector<size_t> rightOf;
    std::vector<size_t> leftOf;
    for (size_t i = 0; i < placed.Lines.size(); i++) {
        const OxObj::CRect& line = placed.Lines[i].Rect;
        for (const OxObj::CRect& picture : pictures) {
            // Beside the picture: half the line's height within the picture's rows.
            if ((std::min(line.bottom, picture.bottom) - std::max(line.top, picture.top)) * 2 <= line.Height()) {
                continue;
            }
            if (line.left >= picture.right) {
                rightOf.push_back(i);
                break;
            }
            if (line.right <= picture.left) {
                leftOf.push_back(i);
                break;
            }
        }
    }
    // The lines under those beside a picture that the page sets as short, ending (or starting) where
    // they do (beside the white under the picture and its caption), are set beside it too. Lines left
    // of a picture end where their words do in the narrow room: those that stay within it go on there.
    std::optional<int> besideRight;
    for (size_t i : leftOf) {
        besideRight = std::max(besideRight.value_or(placed.Lines[i].Rect.right), placed.Lines[i].Rect.right);
    }
    for (std::vector<size_t>* beside : {&rightOf, &leftOf}) {
        const bool right = beside == &rightOf;
        for (size_t k = 0; k < beside->size(); k++) {
            const size_t i = (*beside)[k];
            if (i + 1 >= placed.Lines.size() || (k + 1 < beside->size() && (*beside)[k + 1] == i + 1) ||
                std::find(rightOf.begin(), rightOf.end(), i + 1) != rightOf.end() ||
                std::find(leftOf.begin(), leftOf.end(), i + 1) != leftOf.end()) {
                continue;
            }
            const OxObj::CRect& line = placed.Lines[i].Rect;
            const OxObj::CRect& next = placed.Lines[i + 1].Rect;
            const bool within = right ? std::abs(next.left - line.left) * 2 <= line.Height()
                                      : std::abs(next.right - line.right) * 2 <= line.Height() ||
                                                (next.right - *besideRight) * 2 <= line.Height();
            if (i + 2 < placed.Lines.size() && within) {
                beside->insert(beside->begin() + static_cast<std::ptrdiff_t>(k) + 1, i + 1);
            }
        }
    }
    // The edge the paragraph's own lines away from the pictures reach on that side (its first line's
    // start aside, which may be indented, and its last line's end, which may end short), within the
    // column; the column's edge where none does. A column is a little wider than its text, so that
    // lines beside a picture carried to the column's edge would stand out past the paragraph's other
    // lines (a justified paragraph with an indented first line would read as centred).
    std::vector<bool> besidePicture(placed.Lines.size(), false);
    for (const std::vector<size_t>* lines : {&rightOf, &leftOf}) {
        for (size_t i : *lines) {
            besidePicture[i] = true;
        }
    }
    const auto ownEdge = [&](bool right) {
        std::optional<int> edge;
        for (size_t i = right ? 1 : 0; i + (right ? 0 : 1) < placed.Lines.size(); i++) {
            const OxObj::CRect& line = placed.Lines[i].Rect;
            if (!besidePicture[i]) {
                edge = right ? std::min(edge.value_or(line.left), line.left)
                             : std::max(edge.value_or(line.right), line.right);
            }
        }
        return right ? std::max(column.Rect.left, edge.value_or(column.Rect.left))
                     : std::min(column.Rect.right, edge.value_or(column.Rect.right));
    };
    // The first line may be indented: the others tell where the text beside the picture starts (or
    // ends). A paragraph with no other line there (a lone line beside the picture) places as it stands.
    const auto shiftBeside = [&placed](const std::vector<size_t>& lines, bool right, int ownEdge, int columnEdge) {
        std::optional<int> edge;
        for (size_t i : lines) {
            const OxObj::CRect& line = placed.Lines[i].Rect;
            if (i > 0) {
                edge = right ? std::min(edge.value_or(line.left), line.left)
                             : std::max(edge.value_or(line.right), line.right);
            }
        }
        if (!edge) {
            return;
        }
        // The lines beside the picture are carried away from it, never towards it.
        const int to = (right ? ownEdge <= *edge : ownEdge >= *edge) ? ownEdge : columnEdge;
        for (size_t i : lines) {
            CDocLine& line = placed.Lines[i];
            (right ? line.Rect.left : line.Rect.right) += to - *edge;
            // A line's end is told by its last word's ink (a justified edge): it goes with the line.
            const auto last = std::find_if(line.Words.rbegin(), line.Words.rend(),
                                           [](const CDocWord& word) { return !word.Rect.IsEmpty(); });
            if (!right && last != line.Words.rend()) {
                last->Rect.right += to - *edge;
            }
        }
    };
    shiftBeside(rightOf, true, ownEdge(true), column.Rect.left);
    shiftBeside(leftOf, false, ownEdge(false), column.Rect.right);
    // In the narrow room beside a picture a justified paragraph's line of a word or two ends short where
    // the next line's first word would not have fitted after it: its right edge is the paragraph's, so
    // that these lines do not read as a ragged edge. The paragraph is justified where two thirds of
    // its lines away from the picture (all, where none is; its last line aside) end level: ragged type
    // ends its lines short everywhere and stays so.
    int rightEdge = 0;
    for (size_t i = 0; i + 1 < placed.Lines.size(); i++) {
        rightEdge = std::max(rightEdge, placed.Lines[i].Rect.right);
    }
    bool away = false;
    for (size_t i = 0; i + 1 < placed.Lines.size(); i++) {
        away = away || !besidePicture[i];
    }
    size_t level = 0;
    size_t counted = 0;
    for (size_t i = 0; i + 1 < placed.Lines.size(); i++) {
        if (!away || !besidePicture[i]) {
            counted++;
            level += (rightEdge - placed.Lines[i].Rect.right) * 2 <= placed.Lines[i].Rect.Height() ? 1 : 0;
        }
    }
    const bool justified = counted > 0 && 3 * level >= 2 * counted;
    for (size_t i = 0; justified && i + 1 < placed.Lines.size(); i++) {
        CDocLine& line = placed.Lines[i];
        const CDocLine& next = placed.Lines[i + 1];
        if (besidePicture[i] && line.Rect.right < rightEdge && !next.Words.empty() &&
            !FitsInRoom(next.Words.front(), rightEdge - line.Rect.right, std::max(1, line.Rect.Height()))) {
            const auto last = std::find_if(line.Words.rbegin(), line.Words.rend(),
                                           [](const CDocWord& word) { return !word.Rect.IsEmpty(); });
            if (last != line.Words.rend()) {
                last->Rect.right += rightEdge - line.Rect.right;
            }
            line.Rect.right = rightEdge;
        }
    }
    CParagraphFinder::Place(placed, column.Rect.left, column.Rect.right, resolution);
    paragraph.Alignment = placed.Alignment;
    paragraph.LeftIndent = placed.LeftIndent;
    paragraph.RightIndent = placed.RightIndent;
    paragraph.FirstLineIndent = placed.FirstLineIndent;
    paragraph.LeaderTab = placed.LeaderTab;
}

// The share of an inch beyond which white between a picture and text is no longer the white the text
// keeps off the picture where it wraps round it (the text stands apart from it, across a gutter).
constexpr int wrapGapParts = 4;

// The white the page keeps between an anchored picture that text passes beside and the lines of the
// page's flow round it: on the left and right from the lines beside it (within its rows by half their
// height), above and below from the lines over and under it (within its width); each the narrowest
// such white, no wider than a wrap's gap.
void MeasureWrapGaps(CDocPicture& picture, const CDocPage& page) {
    const int reach = page.Resolution / wrapGapParts;
    const OxObj::CRect& rect = picture.Rect;
    std::optional<int> left, right, top, bottom;
    const auto narrowest = [](std::optional<int>& gap, int white) { gap = std::min(gap.value_or(white), white); };
    for (const CDocSection& section : page.Sections) {
        for (const CDocColumn& column : section.Columns) {
            for (const CDocItem& item : column.Items) {
                const auto* paragraph = std::get_if<CDocParagraph>(&item);
                if (paragraph == nullptr || !paragraph->Frame.IsEmpty()) {
                    continue;
                }
                for (const CDocLine& line : paragraph->Lines) {
                    const OxObj::CRect& box = line.Rect;
                    if (box.IsEmpty()) {
                        continue;
                    }
                    if ((std::min(box.bottom, rect.bottom) - std::max(box.top, rect.top)) * 2 > box.Height()) {
                        if (box.left >= rect.right) {
                            narrowest(right, box.left - rect.right);
                        } else if (box.right <= rect.left) {
                            narrowest(left, rect.left - box.right);
                        }
                    } else if (std::min(box.right, rect.right) > std::max(box.left, rect.left)) {
                        if (box.bottom <= rect.top) {
                            narrowest(top, rect.top - box.bottom);
                        } else if (box.top >= rect.bottom) {
                            narrowest(bottom, box.top - rect.bottom);
                        }
                    }
                }
            }
        }
    }
    picture.GapLeft = std::min(left.value_or(0), reach);
    picture.GapRight = std::min(right.value_or(0), reach);
    picture.GapTop = std::min(top.value_or(0), reach);
    picture.GapBottom = std::min(bottom.value_or(0), reach);
}


// The white over an anchored picture that no text passes beside which the document keeps clear of
// the text: from where the nearest text over it within its width ends (a line's box as the document
// sets it, a frame, a table or another picture) to its top, less half that line's height. The
// readers set a line of the text that follows the picture (the first under it in its column, or in
// another column it meets) in that white wherever the line fits there, over the picture. The half
// line left is room for the text over the picture, which a document's face may set a little longer
// than the page; a line of text needs more than that to be set there.
// A line of the flow is set in the document from its start to its column's right edge (the text
// area's in the section's last column): a short line whose ink ends left of the picture (a byline
// over the first column, in a section of its own above the columns the picture stands over) is
// over it all the same, and a white reaching up past it would push it, and the sections under it,
// below the picture.
void KeepWhiteOverClearPicture(CDocPicture& picture, const CDocPage& page) {
    const OxObj::CRect& rect = picture.Rect;
    std::optional<int> kept;
    const auto over = [&rect](const OxObj::CRect& box) {
        return !box.IsEmpty() && box.bottom <= rect.top &&
               std::min(box.right, rect.right) > std::max(box.left, rect.left);
    };
    const auto nearest = [&kept, &rect](int bottom, int leftToText) {
        kept = std::min(kept.value_or(rect.top), std::max(0, rect.top - bottom - leftToText));
    };
    for (const CDocSection& section : page.Sections) {
        for (const CDocColumn& column : section.Columns) {
            const int setRight = &column == &section.Columns.back() ? page.Body.right : column.Rect.right;
            for (const CDocItem& item : column.Items) {
                const auto* paragraph = std::get_if<CDocParagraph>(&item);
                if (paragraph != nullptr && paragraph->Frame.IsEmpty()) {
                    for (size_t i = 0; i < paragraph->Lines.size(); i++) {
                        const OxObj::CRect& line = paragraph->Lines[i].Rect;
                        if (!line.IsEmpty() &&
                            over(OxObj::CRect(line.left, line.top, std::max(line.right, setRight), line.bottom))) {
                            nearest(std::max(line.bottom,
                                             CParagraphFinder::LineBoxBottom(*paragraph, i, page.Resolution)),
                                    line.Height() / 2);
                        }
                    }
                    continue;
                }
                const OxObj::CRect box = paragraph != nullptr ? paragraph->Frame : CPageLayout::RectOf(item);
                if (std::get_if<CDocPicture>(&item) != &picture && over(box)) {
                    nearest(box.bottom, 0);
                }
            }
        }
    }
    picture.WhiteKeptAbove = kept.value_or(0);
}

// The paragraph after the picture at column.Items[i] where it is the picture's caption framed under
// it, or null.
const CDocParagraph* CaptionFramedUnder(const CDocColumn& column, size_t i) {
    const auto* next = i + 1 < column.Items.size() ? std::get_if<CDocParagraph>(&column.Items[i + 1]) : nullptr;
    const OxObj::CRect picture = CPageLayout::RectOf(column.Items[i]);
    return next != nullptr && next->Caption && !next->Frame.IsEmpty() && next->Frame.top >= picture.bottom ? next
                                                                                                           : nullptr;
}

// Whether the picture anchored at column.Items[i], which no text of its column passes beside, goes in
// the column's flow, in the white from the flow's foot down to its top, rather than at its place.
bool GoesInTheFlow(const CDocPage& page, const CDocColumn& column, size_t i) {
    const auto& picture = std::get<CDocPicture>(column.Items[i]);
    // A frame close under it (its caption) is kept clear of the flow's lines by the document's face:
    // the picture's line, set a few points lower than on the page, would meet it and be pushed below
    // it. Such a picture stays anchored.
    // Nor is a caption under a picture stacked under one that stands in the flow: it goes on in the
    // flow after the picture. Anchored, the picture's anchor would come at the foot of the picture
    // above, inside the white it keeps clear of the text, and the readers would push the anchor, the
    // picture and the rest of the column on to the next page.
    const auto* next = i + 1 < column.Items.size() ? std::get_if<CDocParagraph>(&column.Items[i + 1]) : nullptr;
    const auto* previous = i > 0 ? std::get_if<CDocPicture>(&column.Items[i - 1]) : nullptr;
    const bool stacked = previous != nullptr && previous->InFlow;
    const bool frameClose = next != nullptr && !next->Frame.IsEmpty() &&
                            !(CaptionFramedUnder(column, i) != nullptr && stacked) &&
                            next->Frame.top - picture.Rect.bottom < page.Resolution / clearFrameParts;
    // So does one inside its column with no text beside it on the page: anchored, the flow's next
    // lines would come up into the white above it. A picture with another beside it in its rows (two
    // charts side by side, a row of a catalogue's photographs) is no lone one: in the flow each would
    // take a line of its own, one under the other; anchored, the row stays a row. Nor is a logo beside
    // a running title: in the flow it would go down under the header's frames and whatever is anchored
    // under them.
    const bool lone = picture.ClearBeside && KeepsWithinColumn(picture.Rect, column.Rect) &&
                      !BesidePicture(page, picture.Rect) && !BesideRunningTitle(page, picture.Rect);
    return (StandsInTheFlow(picture.Rect, column.Rect) || lone) && !frameClose;
}

// Calls each(picture, column) for each picture of the page anchored at its place out of the flow.
template <typename TEach>
void ForEachAnchoredPicture(CDocPage& page, TEach each) {
    for (CDocSection& section : page.Sections) {
        for (CDocColumn& column : section.Columns) {
            for (CDocItem& item : column.Items) {
                auto* picture = std::get_if<CDocPicture>(&item);
                if (picture != nullptr && picture->Anchored && !picture->InFlow) {
                    each(*picture, column);
                }
            }
        }
    }
}

// Each anchored picture that the text passes beside keeps the page's white between it and that text;
// each that no text passes beside keeps the white over it clear of the text.
void MeasureWhiteRoundPictures(CDocPage& page) {
    ForEachAnchoredPicture(page, [&page](CDocPicture& picture, const CDocColumn& column) {
        if (TextPassesBeside(picture, column.Rect)) {
            MeasureWrapGaps(picture, page);
        } else {
            KeepWhiteOverClearPicture(picture, page);
        }
    });
}

// Room for the document's rounding of a line's box (its size to half points, the margin to twips)
// that a line over a picture keeps from it, as a share of an inch.
constexpr int boxRoundingParts = 100;

// How much higher than the text area's top the document starts the page's text, so that no line of
// the text heading the page is set into an anchored picture under it that no text passes beside (a
// title, or a byline under it, close over photographs across the page). The text is placed from the
// text area's top, the page's ink top, where the document starts the first line's box: it stands
// lower than on the page by what that box reaches above the ink, and by what each paragraph's box
// reaches into the one above it, and a line whose box then reaches into the picture, or into the
// white it keeps over it, is pushed below the picture with all under it. Raised by what the lowest
// such line reaches in, the page's text stands about where it stands on the page; by no more than
// half its first line's height, the most a face set a little taller than the page's accounts for.
int HeadRaiseOverPictures(const CDocPage& page) {
    if (page.Sections.empty()) {
        return 0;
    }
    // The tops of the white over the pictures anchored out of the flow that no text passes beside.
    std::vector<std::pair<OxObj::CRect, int>> pictures;
    for (const CDocSection& section : page.Sections) {
        for (const CDocColumn& column : section.Columns) {
            for (size_t i = 0; i < column.Items.size(); i++) {
                const auto* picture = std::get_if<CDocPicture>(&column.Items[i]);
                if (picture == nullptr || !picture->Anchored || TextPassesBeside(*picture, column.Rect)) {
                    continue;
                }
                if (!GoesInTheFlow(page, column, i)) {
                    pictures.emplace_back(picture->Rect, picture->Rect.top - picture->WhiteKeptAbove);
                }
            }
        }
    }
    // How far the lowest line of the paragraphs heading the first section's columns reaches into
    // such a picture under it, with room for rounding: a line is set from its start to its column's
    // right edge (the text area's in the last column).
    const CDocSection& head = page.Sections.front();
    const int rounding = page.Resolution / boxRoundingParts;
    int reach = 0;
    int firstLine = 0;
    for (const CDocColumn& column : head.Columns) {
        const int setRight = &column == &head.Columns.back() ? page.Body.right : column.Rect.right;
        int above = page.Body.top;
        int setAbove = page.Body.top;
        for (const CDocItem& item : column.Items) {
            const auto* paragraph = std::get_if<CDocParagraph>(&item);
            if (paragraph == nullptr || !paragraph->Frame.IsEmpty() || paragraph->Lines.empty()) {
                break;
            }
            firstLine = firstLine > 0 ? firstLine : paragraph->Lines.front().Rect.Height();
            const int boxTop = CParagraphFinder::BoxTop(*paragraph, page.Resolution);
            const int setTop = setAbove + std::max(0, boxTop - above);
            for (size_t i = 0; i < paragraph->Lines.size(); i++) {
                const OxObj::CRect& line = paragraph->Lines[i].Rect;
                const int setBottom = CParagraphFinder::LineBoxBottom(*paragraph, i, page.Resolution) + setTop - boxTop;
                for (const auto& [rect, freeTop] : pictures) {
                    if (!line.IsEmpty() && line.bottom <= rect.top &&
                        std::min(std::max(line.right, setRight), rect.right) > std::max(line.left, rect.left)) {
                        reach = std::max(reach, setBottom + rounding - freeTop);
                    }
                }
            }
            const int boxBottom = CParagraphFinder::BoxBottom(*paragraph, page.Resolution);
            setAbove = setTop + boxBottom - boxTop;
            above = std::max(above, boxBottom);
        }
    }
    return reach <= std::min(page.Body.top, firstLine / 2) ? reach : 0;
}

// The side white of each anchored picture that text passes beside ends short of the edge of a
// column beside it by a pixel (room for the document's rounding of its column edges): it is
// measured to the ink of the column's lines, which starts a little inside the column, and a
// white reaching into the column would narrow its lines beside the picture, or leave a column
// as wide as the picture no room for it there, and the readers would set the picture lower.
void KeepSideWhiteOutOfColumns(CDocPage& page) {
    ForEachAnchoredPicture(page, [&page](CDocPicture& picture, const CDocColumn&) {
        const OxObj::CRect& rect = picture.Rect;
        for (const CDocSection& section : page.Sections) {
            for (const CDocColumn& beside : section.Columns) {
                const OxObj::CRect& edge = beside.Rect;
                if (std::min(edge.bottom, rect.bottom) <= std::max(edge.top, rect.top)) {
                    continue;
                }
                if (edge.left >= rect.right) {
                    picture.GapRight = std::min(picture.GapRight, std::max(0, edge.left - rect.right - 1));
                } else if (edge.right <= rect.left) {
                    picture.GapLeft = std::min(picture.GapLeft, std::max(0, rect.left - edge.right - 1));
                }
            }
        }
    });
}

// Whether a picture anchored out of the flow stands under the frame, within its width, with its top
// above where the frame's lines would end lowered by `lowered` (the readers set the first line's box,
// not its ink, at the frame's top).
bool PictureCloseUnder(const CDocPage& page, const OxObj::CRect& frame, int lowered) {
    for (const CDocSection& section : page.Sections) {
        for (const CDocColumn& column : section.Columns) {
            for (const CDocItem& item : column.Items) {
                const auto* picture = std::get_if<CDocPicture>(&item);
                if (picture != nullptr && picture->Anchored && !picture->InFlow && picture->Rect.top >= frame.bottom &&
                    picture->Rect.top - picture->WhiteKeptAbove < frame.bottom + lowered &&
                    std::min(picture->Rect.right, frame.right) > std::max(picture->Rect.left, frame.left)) {
                    return true;
                }
            }
        }
    }
    return false;
}

// A frame of kept lines with a picture close under it (a title over a photograph across the columns)
// starts where its first line's box does: the readers set that box at the frame's top, which sets
// the ink lower than the page by what the box reaches over it, and the last line would run into the
// picture, which covers it. Every paragraph of the frame keeps its place on the page.
void RaiseFrameOverPicture(CDocColumn& column, size_t first, const CDocPage& page) {
    auto& head = std::get<CDocParagraph>(column.Items[first]);
    const OxObj::CRect frame = head.Frame;
    const int boxTop = CParagraphFinder::BoxTop(head, page.Resolution);
    if (!head.InFrameOfItsLines() || boxTop >= frame.top || !PictureCloseUnder(page, frame, frame.top - boxTop)) {
        return;
    }
    for (size_t i = first; i < column.Items.size(); i++) {
        auto* paragraph = std::get_if<CDocParagraph>(&column.Items[i]);
        if (paragraph == nullptr || !(paragraph->Frame == frame)) {
            break;
        }
        paragraph->Frame.top = std::max(0, boxTop);
    }
}

// Whether the item is a caption in a frame.
bool IsFramedCaption(const CDocItem& item) { return IsFramed(item) && std::get<CDocParagraph>(item).Caption; }

// The anchored pictures that `moves` picks stand in their column's reading order where the page has
// them, after the paragraph they interrupt (before the first item of the flow that starts at or below
// their top), and their captions right after them: the framed ones that follow each, and those framed
// under or over it wherever the layout read them (a photograph on the gutter and its caption are
// often read after the columns' text).
template <typename TMoves>
void PutPicturesInPlace(CDocSection& section, TMoves moves) {
    struct CMoved {
        CDocColumn* Column;
        CDocItem Picture;
        std::vector<CDocItem> Captions;
    };
    std::vector<CMoved> moved;
    for (CDocColumn& column : section.Columns) {
        for (auto it = column.Items.begin(); it != column.Items.end();) {
            const auto* picture = std::get_if<CDocPicture>(&*it);
            if (picture != nullptr && picture->Anchored && !picture->InFlow && moves(*picture, column)) {
                moved.push_back({&column, std::move(*it), {}});
                it = column.Items.erase(it);
                // The captions framed right after it (one beside it within its rows too) go with it.
                while (it != column.Items.end() && IsFramedCaption(*it)) {
                    moved.back().Captions.push_back(std::move(*it));
                    it = column.Items.erase(it);
                }
            } else {
                ++it;
            }
        }
    }
    for (CMoved& each : moved) {
        const OxObj::CRect picture = std::get<CDocPicture>(each.Picture).Rect;
        for (CDocColumn& column : section.Columns) {
            for (auto it = column.Items.begin(); it != column.Items.end();) {
                if (IsFramedCaption(*it) && IsCaptionFrameOf(std::get<CDocParagraph>(*it).Frame, picture)) {
                    each.Captions.push_back(std::move(*it));
                    it = column.Items.erase(it);
                } else {
                    ++it;
                }
            }
        }
        std::vector<CDocItem>& items = each.Column->Items;
        auto at = std::find_if(items.begin(), items.end(), [&picture](const CDocItem& item) {
            const OxObj::CRect rect = CPageLayout::RectOf(item);
            return !IsFramed(item) && !rect.IsEmpty() && rect.top >= picture.top;
        });
        at = items.insert(at, std::move(each.Picture)) + 1;
        items.insert(at, std::make_move_iterator(each.Captions.begin()), std::make_move_iterator(each.Captions.end()));
    }
}

// A picture anchored with the text passing beside it, once the section is placed.
void PutWrappedPicturesInPlace(CDocSection& section) {
    PutPicturesInPlace(section, [](const CDocPicture& picture, const CDocColumn& column) {
        return TextPassesBeside(picture, column.Rect);
    });
}

// Whether a column of the section other than the picture's holds a framed caption of the picture.
bool CaptionInAnotherColumn(const CDocSection& section, const CDocColumn& own, const OxObj::CRect& picture) {
    for (const CDocColumn& column : section.Columns) {
        if (&column == &own) {
            continue;
        }
        for (const CDocItem& item : column.Items) {
            if (IsFramedCaption(item) && IsCaptionFrameOf(std::get<CDocParagraph>(item).Frame, picture)) {
                return true;
            }
        }
    }
    return false;
}

// A caption framed close over a picture that goes in the flow (the paragraphs of the frame from
// column.Items[i] on, the picture right after them) goes in the flow before it: framed at its place,
// no text beside it, it would push the picture's line below the frame, and the picture and the text
// under it down the page by the frame's height and more.
void PutCaptionOverPictureInTheFlow(const CDocPage& page, CDocColumn& column, size_t i) {
    const OxObj::CRect frame = std::get<CDocParagraph>(column.Items[i]).Frame;
    size_t end = i;
    while (end < column.Items.size()) {
        const auto* part = std::get_if<CDocParagraph>(&column.Items[end]);
        if (part == nullptr || !(part->Frame == frame)) {
            break;
        }
        end++;
    }
    const auto* picture = end < column.Items.size() ? std::get_if<CDocPicture>(&column.Items[end]) : nullptr;
    if (picture == nullptr || !picture->Anchored || TextPassesBeside(*picture, column.Rect) ||
        frame.bottom > picture->Rect.top || picture->Rect.top - frame.bottom >= page.Resolution / clearFrameParts ||
        !GoesInTheFlow(page, column, end)) {
        return;
    }
    for (size_t k = i; k < end; k++) {
        std::get<CDocParagraph>(column.Items[k]).Frame = OxObj::CRect();
    }
}

// A picture across columns that no text of its column passes beside (a photograph over the first two
// of three columns, the third running on beside it), held by the first column it meets, before the
// section is placed: its column's text under it, and under its caption, goes on below their foot as
// the other columns' text does, and the caption, framed anywhere in the section, follows the picture.
// So does a picture within its column whose caption the layout read in another column (after the
// text of the column beside): framed at its place there, the caption would stand in the way of the
// picture's line in the flow, which the text above it sets a little lower than the page, and the
// readers would set the picture under it.
void PutPicturesAcrossInPlace(CDocSection& section) {
    PutPicturesInPlace(section, [&section](const CDocPicture& picture, const CDocColumn& column) {
        if (TextPassesBeside(picture, column.Rect)) {
            return false;
        }
        if (MeetsSeveralColumns(section, picture.Rect)) {
            return IsFirstColumnMet(section, column.Rect, picture.Rect);
        }
        return CaptionInAnotherColumn(section, column, picture.Rect);
    });
}

} // namespace

OxObj::CRect CPageLayout::RectOf(const CDocItem& item) {
    return std::visit([](const auto& each) { return each.Rect; }, item);
}

std::vector<CPageLayout::CColumnSpan> CPageLayout::ColumnSpans(const CDocSection& section) {
    std::vector<CColumnSpan> spans;
    int left = section.Columns.empty() ? 0 : section.Columns.front().Rect.left;
    for (size_t c = 0; c < section.Columns.size(); c++) {
        const int right = std::max(section.Columns[c].Rect.right, left + 1);
        const int next = c + 1 < section.Columns.size() ? std::max(section.Columns[c + 1].Rect.left, right) : right;
        spans.push_back({right - left, next - right});
        left = next;
    }
    return spans;
}

void CPageLayout::Place(CDocPage& page) {
    page.Body = BodyOf(page);
    if (page.Body.IsEmpty()) {
        return;
    }
    KeepRoomForColumnLines(page);
    ClearBesideLonePictures(page);
    MeasureWhiteRoundPictures(page);
    int sectionTop = page.Body.top;
    page.Body.top -= HeadRaiseOverPictures(page);
    for (CDocSection& section : page.Sections) {
        section.Top = &section == &page.Sections.front() ? page.Body.top : sectionTop;
        PutPicturesAcrossInPlace(section);
        SetFrames(section, page.Body);
        WidenColumnsForLines(section, page.Resolution);
        int sectionBottom = sectionTop;
        for (CDocColumn& column : section.Columns) {
            KeepShortLinesApart(column, page);
            SizeFrames(column, page, &column != &section.Columns.back());
            int above = sectionTop;
            // The foot of the pictures and frames out of the flow that the
            // column's text goes on below, and where their ink ends.
            int below = sectionTop;
            int belowInk = sectionTop;
            // The bottom of the framed paragraph before, within its frame.
            OxObj::CRect frame;
            int frameAbove = 0;
            // The foot of the column's own picture out of the flow that the next paragraph goes on
            // below (-1: none), and the white between the flow's foot and the picture's top.
            int ownPictureFoot = -1;
            int whiteOverOwnPicture = 0;
            int ownPictureFreeTop = 0;
            // So too for the column's own frames with no text beside them at its head (a title over
            // the columns and its byline), where no picture comes before them (a caption): lower
            // down, the text over the frame, set a little longer than on the page, keeps the line
            // from the white.
            int ownFrameFoot = -1;
            int whiteOverOwnFrame = 0;
            // The foot of the column's pictures written in the flow: the flow goes on below the last
            // of them, so the section under the column starts no higher than its foot.
            int inFlowFoot = sectionTop;
            for (size_t i = 0; i < column.Items.size(); i++) {
                CDocItem& item = column.Items[i];
                if (auto* caption = std::get_if<CDocParagraph>(&item);
                    caption && caption->Caption && !caption->Frame.IsEmpty() && !(caption->Frame == frame)) {
                    PutCaptionOverPictureInTheFlow(page, column, i);
                }
                const OxObj::CRect rect = RectOf(item);
                if (auto* paragraph = std::get_if<CDocParagraph>(&item); paragraph && !paragraph->Frame.IsEmpty()) {
                    // Out of the flow: placed in its frame, below the paragraph before in it.
                    if (!(paragraph->Frame == frame)) {
                        RaiseFrameOverPicture(column, i, page);
                        frame = paragraph->Frame;
                        frameAbove = frame.top;
                    }
                    CParagraphFinder::Place(*paragraph, frame.left, frame.right, page.Resolution);
                    if (paragraph->InFrameOfItsLines()) {
                        // Its lines end where the page ended them; the frame
                        // has no right edge to justify them to.
                        paragraph->RightIndent = 0;
                        if (paragraph->Alignment == TDocAlignment::Justified) {
                            paragraph->Alignment = TDocAlignment::Left;
                        }
                        paragraph->TextBeside =
                                (LeavesRoomBeside(frame, column.Rect) && FlowBeside(page, frame, true)) ||
                                (!paragraph->Caption && UnderAllOfThePage(page, frame));
                    }
                    const int boxTop = CParagraphFinder::BoxTop(*paragraph, page.Resolution);
                    const int boxBottom = CParagraphFinder::BoxBottom(*paragraph, page.Resolution);
                    paragraph->SpaceBefore = std::max(0, boxTop - frameAbove);
                    // A box drawn round the frame's text sets its border and the white inside it
                    // over and under the text. The lines' boxes start no higher than where the frame
                    // or the paragraph before in it ends, however far the first one reaches over its ink.
                    frameAbove =
                            std::max(frameAbove, std::max(frameAbove, boxTop) + boxBottom - boxTop +
                                                         (paragraph->Border ? 2 * BorderRoom(page.Resolution) : 0));
                    if (paragraph->InFrameOfItsLines() && !paragraph->TextBeside) {
                        if (ownPictureFoot < 0 && above == sectionTop && !paragraph->Caption) {
                            if (ownFrameFoot < 0) {
                                whiteOverOwnFrame = frame.top - std::max(above, below);
                            }
                            ownFrameFoot = frameAbove;
                        }
                        below = std::max(below, frameAbove);
                        belowInk = std::max(belowInk, rect.bottom);
                    }
                    continue;
                }
                if (auto* picture = std::get_if<CDocPicture>(&item); picture && picture->Anchored) {
                    // At its place on the page, the text around it; where its
                    // column leaves no room beside it, the text goes on below it,
                    // and one within its column stands in the flow, in the
                    // white from the flow's foot down to its top.
                    if (!TextPassesBeside(*picture, column.Rect)) {
                        const CDocParagraph* next = CaptionFramedUnder(column, i);
                        const bool captionUnder = next != nullptr;
                        picture->InFlow = GoesInTheFlow(page, column, i);
                        if (picture->InFlow) {
                            inFlowFoot = std::max(inFlowFoot, rect.bottom);
                            picture->LeftIndent = std::max(0, rect.left - column.Rect.left);
                            picture->SpaceBefore = std::max(0, rect.top - std::max(above, below));
                            // Its caption under it goes on in the flow after
                            // it, every paragraph of the caption's frame:
                            // framed at its place on the page, it would push
                            // the picture's line below it wherever the text
                            // above sets a little taller than the page.
                            if (captionUnder) {
                                const OxObj::CRect captionFrame = next->Frame;
                                for (size_t j = i + 1; j < column.Items.size(); j++) {
                                    auto* part = std::get_if<CDocParagraph>(&column.Items[j]);
                                    if (part == nullptr || !(part->Frame == captionFrame)) {
                                        break;
                                    }
                                    part->Frame = OxObj::CRect();
                                }
                            }
                        }
                        if (!picture->InFlow) {
                            // The white the picture keeps clear of the text holds no line.
                            ownPictureFreeTop = rect.top - picture->WhiteKeptAbove;
                            whiteOverOwnPicture = ownPictureFreeTop - std::max(above, below);
                            ownPictureFoot = rect.bottom;
                        }
                        below = std::max(below, rect.bottom);
                        belowInk = std::max(belowInk, rect.bottom);
                    }
                    continue;
                }
                if (auto* paragraph = std::get_if<CDocParagraph>(&item)) {
                    PlaceBesidePictures(*paragraph, section, column, page.Resolution);
                    KeepWidthAcrossGutter(*paragraph, section, column, page.Resolution);
                    KeepRoomForLines(*paragraph, column.Rect, page.Resolution);
                    KeepOffPicturesOfLaterSections(*paragraph, page, section, column.Rect);
                    const int top = CParagraphFinder::BoxTop(*paragraph, page.Resolution);
                    const int lineRoom = FirstLineRoom(*paragraph);
                    const bool underEarlierPicture = PassPicturesAcross(page, section, column, rect.top, top, above,
                                                                        sectionTop, lineRoom, below, belowInk);
                    paragraph->SpaceBefore = std::max(0, top - above);
                    // Only a paragraph that stands below them goes on below them: its first line
                    // may touch their foot by less than half its height (a name under a
                    // signature whose image's white reaches its top), as beside them it would
                    // share their rows whole.
                    const int touch = paragraph->Lines.empty() ? 0 : paragraph->Lines.front().Rect.Height() / 2;
                    paragraph->SpaceBelowObjects =
                            below > above && rect.top + touch >= belowInk ? std::max(0, top - below) : -1;
                    // Where the white between the flow's foot and the column's own picture or frame
                    // holds the first line (a photograph across the columns under a title over the first
                    // of them, a title framed over the columns below the page's head), the readers set
                    // the line there, over it, rather than start it at its foot: the paragraph keeps its
                    // white from the flow's foot, which sets it below.
                    // A running title framed over the section's top (in a section above) leaves the white under
                    // it, over the column's own frame, to the line as well.
                    // That white counts from where the column's text starts, under a title framed
                    // across the columns at the section's head in another column.
                    if (below == ownPictureFoot && above == sectionTop) {
                        whiteOverOwnPicture =
                                std::min(whiteOverOwnPicture,
                                         ownPictureFreeTop - TextStartUnderHeadFrames(section, column, sectionTop,
                                                                                      lineRoom, top, page.Resolution));
                    }
                    if (paragraph->SpaceBelowObjects >= 0 && lineRoom > 0 &&
                        ((!underEarlierPicture && below == ownPictureFoot && whiteOverOwnPicture >= lineRoom) ||
                         (below == ownFrameFoot && whiteOverOwnFrame >= lineRoom))) {
                        paragraph->SpaceBelowObjects = -1;
                    }
                    // Set from the flow's foot, a paragraph under the column's own frame starts no higher
                    // than the frame's foot: a line that meets the frame is pushed below it, where the
                    // readers add the paragraph's white from the flow's foot a second time.
                    if (below == ownFrameFoot && below > above && paragraph->SpaceBelowObjects < 0) {
                        paragraph->SpaceBefore = std::max(paragraph->SpaceBefore, below - above);
                    }
                    ownPictureFoot = -1;
                    ownFrameFoot = -1;
                    paragraph->BelowPictureOfSectionAbove = underEarlierPicture && paragraph->SpaceBelowObjects >= 0;
                    above = std::max(above, CParagraphFinder::BoxBottom(*paragraph, page.Resolution));
                    continue;
                } else if (auto* table = std::get_if<CDocTable>(&item)) {
                    PlaceCells(*table, page.Resolution);
                    table->LeftIndent = std::max(0, rect.left - column.Rect.left);
                    table->SpaceBefore = std::max(0, rect.top - above);
                } else if (auto* picture = std::get_if<CDocPicture>(&item)) {
                    picture->LeftIndent = std::max(0, rect.left - column.Rect.left);
                    picture->SpaceBefore = std::max(0, rect.top - above);
                }
                if (!rect.IsEmpty()) {
                    above = std::max(above, rect.bottom);
                }
            }
            ShareBoxIndents(column);
            sectionBottom = std::max({sectionBottom, above, inFlowFoot});
        }
        sectionTop = sectionBottom;
        PutWrappedPicturesInPlace(section);
    }
    KeepSideWhiteOutOfColumns(page);
}

} // namespace Engine::Export
