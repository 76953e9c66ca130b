// Whether a caption or a byline stands apart from the text next to it: the
// rule both the legacy blocks' last merger and the result's block formation
// keep such a line out of the text by.
#pragma once

// A caption or a byline is set at least a tenth smaller than the text it
// stands apart from (8 points under 9.5), at this share (in 1/10) of its
// type height or below.
inline constexpr int smallTypeMostTenths = 9;
// The white that parts it from the text is wider than that text's own line
// white by half again (in halves): paragraphs of a column follow each other
// at their line white.
inline constexpr int smallTypeWhiteHalves = 3;

// A line of type height own beside text of type height other, across white
// pixels, where the text's lines stand lineWhite apart: clearly smaller
// type, across white of at least its own height and half again the text's
// line white.
inline bool IsSmallTypeAcrossWhite(int own, int other, int white, int lineWhite) {
    return own * 10 <= other * smallTypeMostTenths && white >= own && 2 * white >= smallTypeWhiteHalves * lineWhite;
}
