// What the document builder measures of recognised words on the page image:
// the height of each word's ink, the width of its strokes and the slant of
// its letters (its size, weight and lean), the feet of its letters' stems
// and the thickness of its strokes each way (serifs), and whether the page rules a box around a text block.
//
// A conversion lets a page's image go once the page is recognised; the
// export would render the page and straighten it again only to measure its
// words (and to look for the ruled boxes around its text blocks). The
// recognise stage measures them, and the boxes, while it still holds the image
// (CPageInk::Keep) and the page keeps the measures (CWordMeasures); the
// export's CPageInk answers from them and reads the page image only for a
// word or letter they do not hold (one the text synthesis changed, a table
// cell's), so the document is the same either way.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "EngineHost/EngineHost.h"
#include "PageRaster.h"

namespace Engine::Export {

// The measures of one page's words and letters, by their rectangles, and
// whether its text blocks stand in ruled boxes.
class CWordMeasures {
public:
    // A word's measures, each known or not.
    struct CWord {
        std::optional<int> InkHeight;
        std::optional<double> StrokeWidth;
        std::optional<double> Slant;
        std::optional<double> LeanGain;
        std::optional<double> StrokeContrast;
        std::optional<int> BoxMark;
    };
    // The measures of the word or letter of that rectangle (null: none kept).
    const CWord* FindWord(const OxObj::CRect& rect) const;
    const double* FindFoot(const OxObj::CRect& letter) const;
    // The measures of the word of that rectangle, to be set.
    CWord& Word(const OxObj::CRect& rect) { return words[Key(rect)]; }
    void SetFoot(const OxObj::CRect& letter, double share) { feet[Key(letter)] = share; }
    // Whether the page rules a box around the text block of that rectangle
    // (empty: not kept).
    std::optional<bool> FindBoxed(const OxObj::CRect& block) const;
    void SetBoxed(const OxObj::CRect& block, bool boxed) { boxes[Key(block)] = boxed; }
    // The rows of the rules the page draws close over and under the text block of that rectangle
    // (-1: none; empty: not kept).
    struct CRulesAround {
        int Above = -1;
        int Below = -1;
        // Whether both rules are the block's own: each ends near the block's
        // sides rather than running on across the page.
        bool Own = false;
    };
    std::optional<CRulesAround> FindRulesAround(const OxObj::CRect& block) const;
    void SetRulesAround(const OxObj::CRect& block, CRulesAround rules) { rulesAround[Key(block)] = rules; }
    // The shading the page lays under the text block of that rectangle as "RRGGBB", empty for
    // none (not kept: no value).
    std::optional<std::string> FindShading(const OxObj::CRect& block) const;
    void SetShading(const OxObj::CRect& block, std::string shading) { shadings[Key(block)] = std::move(shading); }
    size_t WordCount() const { return words.size(); }
    // The words read inside the page's pictures (their labels), for their descriptions.
    const std::vector<EngineHost::CPictureWord>& PictureWords() const { return pictureWords; }
    void SetPictureWords(std::vector<EngineHost::CPictureWord> read) { pictureWords = std::move(read); }

private:
    struct CKey {
        long left, top, right, bottom;
        bool operator==(const CKey&) const = default;
    };
    struct CKeyHash {
        size_t operator()(const CKey& key) const;
    };
    static CKey Key(const OxObj::CRect& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }
    std::unordered_map<CKey, CWord, CKeyHash> words;
    std::unordered_map<CKey, double, CKeyHash> feet;
    std::unordered_map<CKey, bool, CKeyHash> boxes;
    std::unordered_map<CKey, CRulesAround, CKeyHash> rulesAround;
    std::unordered_map<CKey, std::string, CKeyHash> shadings;
    std::vector<EngineHost::CPictureWord> pictureWords;
};

// The measures of words and letters on one page: from kept measures where
// they hold the rectangle, else from the page's pixels (read the first time
// a measure needs them).
class CPageInk {
public:
    using TRaster = std::function<const CPageRaster&()>;
    // The measures of the page's pixels, read when first needed; kept (may be
    // null) answers first. Measures made from the pixels are written into
    // recorded when it is given.
    explicit CPageInk(TRaster raster, const CWordMeasures* kept = nullptr, CWordMeasures* recorded = nullptr);
    // The measures of a raster the caller holds (alive while this object is),
    // written into recorded when it is given.
    CPageInk(const CPageRaster& raster, // NOLINT(google-explicit-constructor): read as the raster itself
             CWordMeasures* recorded = nullptr);

    // The height of the ink inside the word's box (CWordInk::HeightOf).
    int InkHeight(const OxObj::CRect& word) const;
    // Twice the word's dark pixels over their edges: its strokes' width in
    // pixels (0 when it shows no ink).
    double StrokeWidth(const OxObj::CRect& word) const;
    // The slant by which the word's ink stands most upright (CFontStyleFinder::Slant).
    double Slant(const OxObj::CRect& word) const;
    // How much more upright the word's ink stands sheared back by its slant
    // than as it stands (CFontStyleFinder::LeanGain).
    double LeanGain(const OxObj::CRect& word) const;
    // The thickness of the word's horizontal strokes for its vertical ones
    // (CFontFamilyFinder::StrokeContrast).
    double StrokeContrast(const OxObj::CRect& word) const;
    // Whether the word's ink is a box at a letter's size (CWordInk::BoxMarkOf).
    int BoxMark(const OxObj::CRect& word) const;
    // How many times as wide as its stem the letter's foot is, or 0 when the
    // letter is too small to tell (CFontFamilyFinder::FootShare).
    double FootShare(const OxObj::CRect& letter) const;

private:
    TRaster raster;
    const CWordMeasures* kept;
    CWordMeasures* recorded;
};

} // namespace Engine::Export
