// The kind of face text is set in, found from what the page shows of it.
//
// One width for every letter: the centres of a word's letters then stand at
// one pitch from each other, while a proportional face sets "il" close and
// "mw" wide, and a space between two words takes a cell, two pitches between
// the letters on either side of it, where a proportional face's space is half
// its letters' width; that pitch is three fifths of the em of such faces,
// which gives their size better than the letters' heights, that differ much
// between them. Serifs: the stems of "l", "I", "i", "n", "m", "h" and "r" end on
// the base line in a foot clearly wider than the stem itself, which a face
// without serifs does not have. Figures do not tell: most proportional
// faces set them at one width too. Where too few stems show (a running head,
// a byline of a few words), the strokes tell: a face with serifs draws its
// horizontal strokes much thinner than its stems (hairlines), a face without
// draws them about as thick. A face named by the document (born-digital text)
// is known by its name.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "DocumentModel.h"
#include "PageInk.h"
#include "PageRaster.h"

namespace Engine::Export {

class CFontFamilyFinder {
public:
    struct CFace {
        TDocFontFamily Family = TDocFontFamily::Serif;
        // The size a face of one width has by its pitch; for another face the
        // size its lines take their widths on the page at where that differs
        // from the size their heights give, 0 if none.
        double Points = 0;
        bool Found = true; // false: the lines have too few letters to tell
        // Where no foot could be measured: how much better the lines' widths fit a
        // face with serifs than one without (positive: with serifs).
        double SerifWidthLean = 0;
        // For lines without serifs: the width their words take on the page,
        // spaces left out, for their width in the plain face at the size their
        // heights give; 0 where too few letters tell it.
        double SansWidthShare = 0;
    };

    // The face of recognised lines at the page's resolution, from their
    // letters' places and, for the serifs, the page's pixels (null: no serifs
    // are looked for). Serif, not found, when the lines do not say.
    static CFace OfLines(const std::vector<CDocLine>& lines, const CPageInk* page, int resolution);
    // How many times as wide as their stems the feet of the lines' letters
    // are (the median); nothing when too few stems show.
    static std::optional<double> FootOfStems(const std::vector<CDocLine>& lines, const CPageInk& page);
    // How many times as wide as its stem the letter's foot is on the page, or
    // 0 when the letter is too small to tell.
    static double FootShare(const CPageRaster& page, const OxObj::CRect& letter);
    // How thick the horizontal strokes of the word's ink are for its vertical
    // ones, each taken as the ink across the stroke (so that blur, which
    // widens a hairline and lightens it, does not thicken it), or 0 when the
    // word shows too little ink to tell.
    static double StrokeContrast(const CPageRaster& page, const OxObj::CRect& word);
    // Paragraphs whose feet do not tell their face take together the face whose
    // widths their lines fit better. Paragraphs whose own letters do not tell
    // it take the face most letters of the others are found in (a running
    // title: that of the page's other running titles, where they tell it);
    // with none found they stay as they are.
    static void GiveUntoldFaces(const std::vector<CDocParagraph*>& paragraphs);
    // The paragraphs of one table's cells, after the page's: a table is set in
    // one face, so cells whose feet do not tell it take together the face the
    // table's lines fit better, and cells whose letters do not tell it (a
    // figure, a short word) the face most letters of the table's other cells
    // are found in, rather than the page's.
    static void GiveTableFaces(const std::vector<CDocParagraph*>& cells);
    // The face of a font name ("Helvetica-Bold", "CourierNewPSMT").
    static TDocFontFamily OfName(const std::string& fontName);
};

} // namespace Engine::Export
