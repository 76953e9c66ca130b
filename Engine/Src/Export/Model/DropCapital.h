// A drop capital in the recognised lines of a text block: the first letter
// of a paragraph set large over its first two or more lines. The recogniser
// reads it as a word of its own on the line whose base line it shares (the
// second or third of the paragraph), or as a line of its own, so its letter
// would stand in the middle of the paragraph's text ("he packed my box S
// with…"). Here it goes back to the start of the paragraph's first word.
//
// A drop capital is a word of one or two letters, the first word of its line,
// clearly taller than the block's lines, beside the start of a line that it
// spans: the topmost such line is the paragraph's first line, whose first
// word takes the letter ("he" becomes "She"). Lengths are pixels at the
// page's resolution.
#pragma once

#include <vector>

#include "DocumentModel.h"

namespace Engine::Export {

class CDropCapital {
public:
    // Where a drop capital went: the rectangle of the word it joined (its own
    // ink, which the letter does not change) and the capital's left edge.
    struct CJoined {
        OxObj::CRect Word;
        int Left = 0;
    };

    // Moves every drop capital of a block's lines (its host paragraphs' lines
    // in reading order) to the start of the first word of the topmost line
    // beside it; a line or host paragraph left without words is removed.
    // Returns where each capital went.
    static std::vector<CJoined> Join(std::vector<std::vector<CDocLine>>& paragraphs);

    // A paragraph whose first word took a drop capital starts at the capital's
    // left edge, as the page sets it, and not indented by the capital's width:
    // its first line and its rectangle reach there (the word keeps its ink).
    static void Widen(std::vector<CDocParagraph>& paragraphs, const std::vector<CJoined>& joined);

    // A drop capital that the layout set apart as a text block of its own (a
    // line of its one word) joins the paragraph whose first line stands
    // beside it, as one read in the paragraph's own block does; the paragraph
    // then starts at the capital's left edge. Returns whether it joined.
    static bool JoinApart(const CDocLine& capital, CDocParagraph& paragraph);

    // Whether the word is a drop capital among lines of the given height: one
    // letter (an accent read as a second character at most) spanning more
    // than a line.
    static bool IsCapital(const CDocWord& word, int lineHeight);

    // A drop capital kept out of a block's lines (a line of its one word)
    // joins the first word of the topmost of the lines beside it. Returns
    // whether it joined, and then where.
    static bool JoinBeside(const CDocLine& capital, std::vector<CDocLine>& lines, CJoined& joined);
};

} // namespace Engine::Export
