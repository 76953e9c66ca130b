#include "PageLayout.h"

#include <algorithm>

#include "ParagraphFinder.h"

namespace Engine::Export {

namespace {

bool IsFramed(const CDocItem& item) {
    const auto* paragraph = std::get_if<CDocParagraph>(&item);
    return paragraph != nullptr && !paragraph->Frame.IsEmpty();
}

// The union of the page's items in the text flow (of all its items when it
// has only framed ones); the bottom margin is no larger than the top one, so
// that a page whose text ends high keeps room below it for text that a
// document's fonts set a little taller.
OxObj::CRect BodyOf(const CDocPage& page) {
    OxObj::CRect body;
    OxObj::CRect framed;
    for (const CDocSection& section : page.Sections) {
        for (const CDocColumn& column : section.Columns) {
            for (const CDocItem& item : column.Items) {
                OxObj::CRect& into = IsFramed(item) ? framed : body;
                into.Union(into, CPageLayout::RectOf(item));
            }
        }
    }
    if (body.IsEmpty()) {
        body = framed;
    }
    if (body.IsEmpty()) {
        return body;
    }
    body.Intersect(body, OxObj::CRect(0, 0, page.Width, page.Height));
    const int bottomMargin = std::min(page.Height - body.bottom, body.top);
    body.bottom = page.Height - std::max(0, bottomMargin);
    return body;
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
            const int middle = (left.right + right.left) / 2;
            left.right = middle;
            right.left = middle;
        }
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

} // namespace

OxObj::CRect CPageLayout::RectOf(const CDocItem& item) {
    return std::visit([](const auto& each) { return each.Rect; }, item);
}

void CPageLayout::Place(CDocPage& page) {
    page.Body = BodyOf(page);
    if (page.Body.IsEmpty()) {
        return;
    }
    int sectionTop = page.Body.top;
    for (CDocSection& section : page.Sections) {
        SetFrames(section, page.Body);
        int sectionBottom = sectionTop;
        for (CDocColumn& column : section.Columns) {
            int above = sectionTop;
            // The bottom of the framed paragraph before, within its frame.
            OxObj::CRect frame;
            int frameAbove = 0;
            for (CDocItem& item : column.Items) {
                const OxObj::CRect rect = RectOf(item);
                if (auto* paragraph = std::get_if<CDocParagraph>(&item); paragraph && !paragraph->Frame.IsEmpty()) {
                    // Out of the flow: placed in its frame, below the paragraph before in it.
                    if (!(paragraph->Frame == frame)) {
                        frame = paragraph->Frame;
                        frameAbove = frame.top;
                    }
                    CParagraphFinder::Place(*paragraph, frame.left, frame.right, page.Resolution);
                    const int gap = rect.top - frameAbove;
                    paragraph->SpaceBefore = std::max(0, gap - CParagraphFinder::Leading(*paragraph, page.Resolution));
                    frameAbove = std::max(frameAbove, rect.bottom);
                    continue;
                }
                if (const auto* picture = std::get_if<CDocPicture>(&item); picture && picture->Anchored) {
                    continue; // at its place on the page, the text around it
                }
                if (auto* paragraph = std::get_if<CDocParagraph>(&item)) {
                    CParagraphFinder::Place(*paragraph, column.Rect.left, column.Rect.right, page.Resolution);
                    const int gap = rect.top - above;
                    paragraph->SpaceBefore = std::max(0, gap - CParagraphFinder::Leading(*paragraph, page.Resolution));
                } else if (auto* table = std::get_if<CDocTable>(&item)) {
                    PlaceCells(*table, page.Resolution);
                    table->LeftIndent = std::max(0, rect.left - column.Rect.left);
                } else if (auto* picture = std::get_if<CDocPicture>(&item)) {
                    picture->LeftIndent = std::max(0, rect.left - column.Rect.left);
                    picture->SpaceBefore = std::max(0, rect.top - above);
                }
                if (!rect.IsEmpty()) {
                    above = std::max(above, rect.bottom);
                }
            }
            sectionBottom = std::max(sectionBottom, above);
        }
        sectionTop = sectionBottom;
    }
}

} // namespace Engine::Export
