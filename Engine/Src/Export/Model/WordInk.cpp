#include "WordInk.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Engine::Export {

namespace {

// The paper and the ink of a box must differ by this much grey for its rows
// to tell ink from paper (a box on a blank or evenly grey place has none).
constexpr int leastContrast = 64;
// A box whose ink fills at least this share of its height is the letters'
// own box (a sharp scan's): its height stands.
constexpr double tightShare = 0.8;
// The ink's grey is where the darkest of this many parts of the columns
// ends (by each column's darkest pixel): most columns of a word cross a
// stroke, a speck of dirt crosses few.
constexpr size_t inkQuantile = 4;
// A checkbox's ink: at least this many pixels each way, its width within
// this ratio of its height either way.
constexpr int leastBoxPixels = 8;
constexpr double boxAspectRatio = 1.3;
// The recogniser reads a box as at most this many characters.
constexpr size_t mostBoxCharacters = 3;
// Each side of the box is a line of pixels within this share of its size
// from the ink's edge, inked along at least this share of the box's length.
constexpr double boxSideDepthShare = 0.2;
constexpr double boxSideInkShare = 0.8;
// The inside (the box less this share of its size on each side) is empty
// with at most the first share inked, ticked with at most the second.
constexpr double boxInsetShare = 0.25;
constexpr double emptyBoxInkShare = 0.06;
constexpr double tickedBoxInkShare = 0.45;
// The characters a box is written as.
constexpr char16_t emptyBoxCharacter = u'\u2610';
constexpr char16_t tickedBoxCharacter = u'\u2612';

} // namespace

int CWordInk::HeightOf(const OxObj::CRect& word, const CPageRaster& page) {
    OxObj::CRect rect = word;
    rect.Intersect(rect, OxObj::CRect(0, 0, page.Width(), page.Height()));
    if (rect.IsEmpty()) {
        return 0;
    }
    // The darkest grey of each row and of each column; the box's paper is its
    // lightest pixel.
    std::vector<int> rows(rect.Height(), 255);
    std::vector<int> columns(rect.Width(), 255);
    int paper = 0;
    std::vector<unsigned char> greys(static_cast<size_t>(rect.Width()));
    for (int y = rect.top; y < rect.bottom; y++) {
        page.GreyRow(y, rect.left, rect.Width(), greys.data());
        for (int i = 0; i < rect.Width(); i++) {
            const int grey = greys[static_cast<size_t>(i)];
            rows[y - rect.top] = std::min(rows[y - rect.top], grey);
            columns[i] = std::min(columns[i], grey);
            paper = std::max(paper, grey);
        }
    }
    // The letters' ink is as dark as the darker columns get, not the darkest
    // pixel: a speck of the scan is darker than blurred letters.
    std::nth_element(columns.begin(), columns.begin() + columns.size() / inkQuantile, columns.end());
    const int ink = columns[columns.size() / inkQuantile];
    if (paper - ink < leastContrast) {
        return 0;
    }
    const int middle = (paper + ink) / 2;
    const auto inked = [middle](int grey) { return grey < middle; };
    const auto first = std::find_if(rows.begin(), rows.end(), inked);
    const auto last = std::find_if(rows.rbegin(), rows.rend(), inked);
    const int height = static_cast<int>(rows.rend() - last) - static_cast<int>(first - rows.begin());
    return height < tightShare * rect.Height() ? height : 0;
}

CWordInk::TBoxMark CWordInk::BoxMarkOf(const OxObj::CRect& word, const CPageRaster& page) {
    OxObj::CRect rect = word;
    rect.Intersect(rect, OxObj::CRect(0, 0, page.Width(), page.Height()));
    if (rect.Width() < leastBoxPixels || rect.Height() < leastBoxPixels) {
        return NoBox;
    }
    const int width = rect.Width();
    const int height = rect.Height();
    std::vector<unsigned char> greys(static_cast<size_t>(width) * height);
    int paper = 0;
    int ink = 255;
    for (int y = 0; y < height; y++) {
        page.GreyRow(rect.top + y, rect.left, width, greys.data() + static_cast<size_t>(y) * width);
    }
    for (unsigned char grey : greys) {
        paper = std::max<int>(paper, grey);
        ink = std::min<int>(ink, grey);
    }
    if (paper - ink < leastContrast) {
        return NoBox;
    }
    const int middle = (paper + ink) / 2;
    const auto inked = [&](int x, int y) { return greys[static_cast<size_t>(y) * width + x] < middle; };
    // The ink's extent.
    int left = width;
    int right = -1;
    int top = height;
    int bottom = -1;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            if (inked(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const int inkWidth = right - left + 1;
    const int inkHeight = bottom - top + 1;
    if (inkWidth < leastBoxPixels || inkHeight < leastBoxPixels || inkWidth > boxAspectRatio * inkHeight ||
        inkHeight > boxAspectRatio * inkWidth) {
        return NoBox;
    }
    // The best inked line of pixels along a side, within its depth from the edge.
    const auto sideInked = [&](bool horizontal, int edge, int inward) {
        const int size = horizontal ? inkHeight : inkWidth;
        const int depth = std::max(1, static_cast<int>(boxSideDepthShare * size));
        const int length = horizontal ? inkWidth : inkHeight;
        for (int d = 0; d < depth; d++) {
            const int at = edge + inward * d;
            int count = 0;
            for (int i = 0; i < length; i++) {
                count += horizontal ? inked(left + i, at) : inked(at, top + i);
            }
            if (count >= boxSideInkShare * length) {
                return true;
            }
        }
        return false;
    };
    if (!sideInked(true, top, 1) || !sideInked(true, bottom, -1) || !sideInked(false, left, 1) ||
        !sideInked(false, right, -1)) {
        return NoBox;
    }
    const int insetX = std::max(2, static_cast<int>(boxInsetShare * inkWidth));
    const int insetY = std::max(2, static_cast<int>(boxInsetShare * inkHeight));
    long inside = 0;
    long inkedInside = 0;
    for (int y = top + insetY; y <= bottom - insetY; y++) {
        for (int x = left + insetX; x <= right - insetX; x++) {
            inside++;
            inkedInside += inked(x, y);
        }
    }
    if (inside == 0) {
        return NoBox;
    }
    const double share = static_cast<double>(inkedInside) / inside;
    return share <= emptyBoxInkShare ? EmptyBox : share <= tickedBoxInkShare ? TickedBox : NoBox;
}

void CWordInk::MeasureWords(std::vector<CDocLine>& lines, const CPageInk& page) {
    for (CDocLine& line : lines) {
        for (CDocWord& word : line.Words) {
            word.InkHeight = page.InkHeight(word.Rect);
            if (word.Text.size() <= mostBoxCharacters && !word.Rect.IsEmpty()) {
                if (const auto mark = static_cast<TBoxMark>(page.BoxMark(word.Rect)); mark != NoBox) {
                    word.Text = std::u16string(1, mark == EmptyBox ? emptyBoxCharacter : tickedBoxCharacter);
                    word.Chars.clear();
                    word.InkHeight = 0;
                }
            }
        }
    }
}

} // namespace Engine::Export
