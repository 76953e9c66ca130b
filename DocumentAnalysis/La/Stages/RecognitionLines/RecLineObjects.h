#pragma once

// What the recognition lines extractor reads of an image object: its class
// word, whether it is a supplied word, its ink and run counts.

#include <algorithm>
#include <cstdint>

#include "OxObj/Rational.h"
#include "Core/Objects/SimpleImageObject.h"

namespace RecLines {

constexpr std::uint32_t letterClasses = 0x200 | 0x1000;
constexpr std::uint32_t textClasses = 0x200 | 0x1000 | 0x100 | 0x800;
constexpr std::uint32_t noiseClass = 0x8000;

inline std::uint32_t ClassBitsOf(const CImageObject& object) {
    if (object.Kind() == IOK_Simple || object.Kind() == IOK_NonRectangularSimple) {
        return static_cast<const CSimpleImageObject&>(object).ClassBits();
    }
    return 0;
}

inline bool IsSuppliedWord(const CImageObject& object) { return object.Kind() == IOK_XText; }
inline bool HasTextClass(const CImageObject& object) { return (ClassBitsOf(object) & textClasses) != 0; }
inline bool HasLetterClass(const CImageObject& object) { return (ClassBitsOf(object) & letterClasses) != 0; }
inline bool IsLetterLike(const CImageObject& object) { return IsSuppliedWord(object) || HasLetterClass(object); }

// Black pixels; a supplied word counts a quarter of its rectangle.
inline int InkCount(const CImageObject& object) {
    if (IsSuppliedWord(object)) {
        return std::max(1, object.Width() * object.Height() / 4);
    }
    if (object.Kind() == IOK_Simple || object.Kind() == IOK_NonRectangularSimple) {
        return static_cast<const CSimpleImageObject&>(object).Statistics().blackPixels;
    }
    return object.Width() * object.Height();
}

// Horizontal runs; a supplied word counts 3.5 runs per row.
inline int RunCount(const CImageObject& object) {
    if (IsSuppliedWord(object)) {
        return 7 * object.Height() / 2;
    }
    if (object.Kind() == IOK_Simple || object.Kind() == IOK_NonRectangularSimple) {
        return static_cast<const CSimpleImageObject&>(object).Statistics().horizontalRuns;
    }
    return object.Height();
}

// x / 100 rounded, halves away from zero.
inline int Percent(int x) { return x >= 0 ? (x + 50) / 100 : -((-x + 50) / 100); }

// value x fraction, truncated.
inline int Times(int value, const OxObj::rational& fraction) {
    return static_cast<int>(static_cast<std::int64_t>(value) * fraction.numerator / fraction.denominator);
}

} // namespace RecLines
