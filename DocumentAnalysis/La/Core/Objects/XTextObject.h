#pragma once

// A text word supplied with a page: its rectangle (as every supplied record), its
// reading direction, the page coordinates of its baseline and ascender line, its
// font size and its characters, with marks that say which values the host gave.

#include <vector>

#include "OxObj/UnicodeString.h"
#include "Core/Objects/XObject.h"

// Reading directions of a supplied word.
enum TXTextDirection {
    XTD_Normal = 0,
    // A quarter turn clockwise: reads downwards.
    XTD_Down = 1,
    // Upside down: reads right to left.
    XTD_UpsideDown = 2,
    // A quarter turn counter-clockwise: reads upwards.
    XTD_Up = 3,
    XTD_Unknown = 4
};

class CXTextObject : public CXObject {
public:
    CXTextObject() = default;

    int Direction() const { return direction; }
    // Internal error "XTextObject" 231 for a direction outside 0 to 4.
    void SetDirection(int value, bool isKnown);
    // y for directions 0 and 2, x for 1 and 3; -1 unset.
    std::int32_t Baseline() const { return baseline; }
    // Internal error "XTextObject" 239 for a negative value other than -1.
    void SetBaseline(std::int32_t value, bool isKnown);
    // The line at the ascent above the baseline; -1 unset.
    std::int32_t Ascender() const { return ascender; }
    // Internal error "XTextObject" 247 for a negative value other than -1.
    void SetAscender(std::int32_t value, bool isKnown);
    // Font size in pixels; -1 unset.
    std::int32_t Size() const { return size; }
    // Internal error "XTextObject" 255 for a negative value other than -1.
    void SetSize(std::int32_t value, bool isKnown);

    bool IsDirectionKnown() const { return directionKnown; }
    bool IsBaselineKnown() const { return baselineKnown; }
    bool IsAscenderKnown() const { return ascenderKnown; }
    bool IsSizeKnown() const { return sizeKnown; }

    const OxObj::CUnicodeString& Text() const { return text; }
    void SetText(const OxObj::CUnicodeString& value) { text = value; }
    // No character is a replacement character or was flagged doubtful by the host.
    bool IsTextReliable() const { return textReliable; }
    void SetTextReliable(bool value) { textReliable = value; }
    // The word overlaps other words or is mostly dots; it is not turned into an object.
    bool IsSuspicious() const { return suspicious; }
    void SetSuspicious(bool value) { suspicious = value; }
    // Every run of the word is in the vertical writing mode: inverts the transposition
    // of the word's image object.
    bool HasVerticalWritingMode() const { return verticalWritingMode; }
    void SetVerticalWritingMode(bool value) { verticalWritingMode = value; }

    // The host's identifiers of the text runs the word was read from, in order.
    std::vector<int> RunIds;

    // Baseline - ascender for directions 0 and 3, ascender - baseline for 1 and 2;
    // -1 when either is unset, the direction is unknown or the result is negative.
    int GetTextHeight() const;

private:
    std::int32_t direction = XTD_Unknown;
    std::int32_t baseline = Unset;
    std::int32_t ascender = Unset;
    std::int32_t size = Unset;
    OxObj::CUnicodeString text;
    bool directionKnown = false;
    bool baselineKnown = false;
    bool ascenderKnown = false;
    bool sizeKnown = false;
    bool textReliable = false;
    bool suspicious = false;
    bool verticalWritingMode = false;
};
