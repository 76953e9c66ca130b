#include "WordInk.h"

#include <algorithm>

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

void CWordInk::MeasureWords(std::vector<CDocLine>& lines, const CPageInk& page) {
    for (CDocLine& line : lines) {
        for (CDocWord& word : line.Words) {
            word.InkHeight = page.InkHeight(word.Rect);
        }
    }
}

} // namespace Engine::Export
