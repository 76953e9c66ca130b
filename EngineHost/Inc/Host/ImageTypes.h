// Pixel, colour and run-length records shared by the host's image interfaces.
#pragma once

#include <cstdint>

#include "OxObj/Geometry.h"
#include "OxObj/Rational.h"
#include "Win/Types.h"

namespace Image {

// Colour kinds of an image: black-and-white, 8-bit grey, 24-bit colour.
enum TColorKind { CK_BlackWhite = 0, CK_Gray = 1, CK_Color = 2 };

// One grey pixel: 0 black, 255 white.
struct CGrayColor {
    BYTE Value;
};

// One colour pixel, stored blue, green, red.
struct CRGBColor {
    BYTE Blue;
    BYTE Green;
    BYTE Red;
};
static_assert(sizeof(CRGBColor) == 3);

// One run of black pixels of a black-and-white row: [Start, End). A row is a
// sequence of runs, strictly increasing, ended by the terminator (32767, -1).
struct CRLEPair {
    int16_t Start;
    int16_t End;

    bool IsTerminator() const { return Start == 32767 && End == -1; }
};
static_assert(sizeof(CRLEPair) == 4);
constexpr CRLEPair RLETerminator = {32767, -1};

// A colour as every paint, fill and crop call takes it (12 bytes): the four
// bytes blue, green, red and darkness (255 minus luma), a light flag (1 when
// the darkness is below 127) and the COLORREF (red in the low byte).
struct CColorValue {
    BYTE Blue;
    BYTE Green;
    BYTE Red;
    BYTE Darkness;
    int32_t Light;
    DWORD ColorRef;
};
static_assert(sizeof(CColorValue) == 12);

// The colour value of a COLORREF: darkness = 255 - ((9798 R + 19235 G + 3735 B) >> 15).
constexpr CColorValue ColorValueFromColorRef(DWORD colorRef) {
    BYTE red = static_cast<BYTE>(colorRef & 0xFF);
    BYTE green = static_cast<BYTE>((colorRef >> 8) & 0xFF);
    BYTE blue = static_cast<BYTE>((colorRef >> 16) & 0xFF);
    int luma = (9798 * red + 19235 * green + 3735 * blue) >> 15;
    BYTE darkness = static_cast<BYTE>(255 - luma);
    return CColorValue{blue, green, red, darkness, darkness < 127 ? 1 : 0, colorRef & 0x00FFFFFF};
}
constexpr CColorValue WhiteColorValue = ColorValueFromColorRef(0x00FFFFFF);
constexpr CColorValue BlackColorValue = ColorValueFromColorRef(0);

// Rotation codes of pages, blocks and documents.
enum TRotationCode {
    RC_None = 0,
    RC_Turn90 = 1,      // a quarter turn clockwise
    RC_TurnMinus90 = 2, // a quarter turn counter-clockwise
    RC_Turn180 = 3
};

// One step that made a modified document from its source document.
enum TTransformationKind {
    TK_Crop = 0,         // Rect: the part of the source kept (source coordinates)
    TK_SkewRotation = 1, // Angle: a rotation by that many degrees
    TK_QuarterTurn = 2,  // RotationCode: a turn by quarter turns
    TK_Inversion = 3,    // the colours were inverted
    TK_ColorChange = 4,  // ColorKind: the colour kind was changed
    TK_Repaint = 5       // regions were repainted
};

struct CImageTransformation {
    TTransformationKind Kind;
    OxObj::CRect Rect;
    OxObj::rational Angle;
    int RotationCode;
    int ColorKind;
};

} // namespace Image
