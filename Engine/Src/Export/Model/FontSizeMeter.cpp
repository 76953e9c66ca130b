#include "FontSizeMeter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace Engine::Export {

namespace {

// Shares of the em that a word's ink covers, by the kinds of its letters.
constexpr double xHeightShare = 0.50;       // x-height letters only
constexpr double risingShare = 0.73;        // up to the cap or ascender line
constexpr double fallingShare = 0.72;       // x-height and down to the descender line
constexpr double risingFallingShare = 0.95; // from the ascender line to the descender line
constexpr double lineHeightShare = risingFallingShare;
// A scan widens the ink by about a pixel at this resolution.
constexpr double blurResolution = 300;
// The most a page's pitch may take off a size measured from the letters.
constexpr double largestPitchShrink = 1.0 / 6;
// Font sizes outside these are recognition noise.
constexpr double smallestFontSize = 4;
constexpr double largestFontSize = 96;

constexpr std::u16string_view xHeightLetters = u"acemnorsuvwxz";
constexpr std::u16string_view risingLetters = u"bdfhklt";
constexpr std::u16string_view fallingLetters = u"gpqy";
// Marks that stand between the base line and the x-height or cap height.
constexpr std::u16string_view innerMarks = u".-+:";

bool In(std::u16string_view set, char16_t code) { return set.find(code) != std::u16string_view::npos; }

bool IsCapital(char16_t code) { return code >= u'A' && code <= u'Z' && code != u'J' && code != u'Q'; }
// Figures and the dot of an i reach about the cap height.
bool IsRising(char16_t code) {
    return In(risingLetters, code) || IsCapital(code) || (code >= u'0' && code <= u'9') || code == u'i';
}

} // namespace

std::optional<double> CFontSizeMeter::EmOfWord(const CDocWord& word, double blur) {
    std::u16string_view text = word.Text;
    // A full stop sits on the base line: it changes nothing of the height.
    while (!text.empty() && text.back() == u'.') {
        text.remove_suffix(1);
    }
    if (text.size() < 2 || word.Rect.IsEmpty()) {
        return std::nullopt;
    }
    bool rising = false;
    bool falling = false;
    bool letters = false;
    for (char16_t code : text) {
        letters = letters || !In(innerMarks, code);
        if (IsRising(code)) {
            rising = true;
        } else if (In(fallingLetters, code)) {
            falling = true;
        } else if (code == u'j') {
            rising = true;
            falling = true;
        } else if (!In(xHeightLetters, code) && !In(innerMarks, code)) {
            // Other characters have heights of their own.
            return std::nullopt;
        }
    }
    if (!letters) {
        return std::nullopt;
    }
    const double share = rising && falling ? risingFallingShare
                         : rising          ? risingShare
                         : falling         ? fallingShare
                                           : xHeightShare;
    // Ink measured on the page has no blur on it: its edges are where the
    // grey crosses the middle.
    const double height = word.InkHeight > 0 ? word.InkHeight : word.Rect.Height() - blur;
    return std::max(1.0, height) / share;
}

bool CFontSizeMeter::RisesOnlyByT(const CDocWord& word) {
    bool t = false;
    for (char16_t code : word.Text) {
        if (code == u't') {
            t = true;
        } else if (IsRising(code) || code == u'j') {
            return false;
        }
    }
    return t;
}

double CFontSizeMeter::PointsOfLines(const std::vector<CDocLine>& lines, int resolution) {
    std::vector<double> ems;
    std::vector<double> lineEms;
    for (const CDocLine& line : lines) {
        for (const CDocWord& word : line.Words) {
            if (const std::optional<double> em = EmOfWord(word, resolution / blurResolution)) {
                ems.push_back(*em);
            }
        }
        if (!line.Rect.IsEmpty()) {
            lineEms.push_back(line.Rect.Height() / lineHeightShare);
        }
    }
    if (ems.empty()) {
        ems = std::move(lineEms);
    }
    if (ems.empty() || resolution <= 0) {
        return 0;
    }
    return Rounded(PixelsToPoints(Median(ems), resolution));
}

double CFontSizeMeter::WithinPitch(double points, double pitchPoints) {
    if (pitchPoints <= 0) {
        return points;
    }
    const double cap = Rounded(pitchPoints / documentLineShare);
    // A sixth taken off to the half point (12 to 10) is within the shrink.
    constexpr double roundingSlack = 1e-9;
    return cap < points && cap >= points * (1 - largestPitchShrink) - roundingSlack ? cap : points;
}

double CFontSizeMeter::Rounded(double points) {
    return std::clamp(std::round(points * 2) / 2, smallestFontSize, largestFontSize);
}

} // namespace Engine::Export
