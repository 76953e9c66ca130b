/*
 * Answers measures of words and letters from a kept store where it can, and otherwise from the
 * page's pixels. CWordMeasures is that store, with hash maps keyed by exact rectangle; CPageInk
 * sits in front of it and asks for the raster only when a measure is missing. A fresh measure is
 * written to the recorded store if there is one, which is how a store gets filled for a later
 * CPageInk to use as its kept one.
 */
#include "PageInk.h"

#include "FontFamily.h"
#include "FontStyle.h"
#include "WordInk.h"

namespace Engine::Export {

// Mixes the sides in a fixed order, so rectangles with the same numbers on different sides tend to
// hash apart. The arithmetic is unsigned and wraps on overflow.
size_t CWordMeasures::CKeyHash::operator()(const CKey& key) const {
    size_t hash = static_cast<size_t>(key.left);
    for (long side : {key.top, key.right, key.bottom}) {
        hash = hash * 1000003u ^ static_cast<size_t>(side);
    }
    return hash;
}

// The rectangle must match on all four sides; one shifted by a pixel is not found. The pointer
// goes into the map and stays valid while further words are added.
const CWordMeasures::CWord* CWordMeasures::FindWord(const OxObj::CRect& rect) const {
    const auto found = words.find(Key(rect));
    return found != words.end() ? &found->second : nullptr;
}

const double* CWordMeasures::FindFoot(const OxObj::CRect& letter) const {
    const auto found = feet.find(Key(letter));
    return found != feet.end() ? &found->second : nullptr;
}

// An empty result means not kept, while false means looked at and no box found, so callers must
// test for a value first.
std::optional<bool> CWordMeasures::FindBoxed(const OxObj::CRect& block) const {
    const auto found = boxes.find(Key(block));
    return found != boxes.end() ? std::optional<bool>(found->second) : std::nullopt;
}

std::optional<CWordMeasures::CRulesAround> CWordMeasures::FindRulesAround(const OxObj::CRect& block) const {
    const auto found = rulesAround.find(Key(block));
    return found != rulesAround.end() ? std::optional<CRulesAround>(found->second) : std::nullopt;
}

// An empty string is a kept answer too, unlike no value.
std::optional<std::string> CWordMeasures::FindShading(const OxObj::CRect& block) const {
    const auto found = shadings.find(Key(block));
    return found != shadings.end() ? std::optional<std::string>(found->second) : std::nullopt;
}

// Both stores are borrowed, not owned, and must outlive this object.
CPageInk::CPageInk(TRaster raster, const CWordMeasures* kept, CWordMeasures* recorded)
    : raster(std::move(raster)), kept(kept), recorded(recorded) {}

// The lambda names its return type because it would otherwise return a copy of the raster instead
// of a reference to the caller's.
CPageInk::CPageInk(const CPageRaster& page, CWordMeasures* recorded)
    : CPageInk([&page]() -> const CPageRaster& { return page; }, nullptr, recorded) {}

namespace {

// The measure of a word kept in `field`, else made from the pixels (and
// recorded when asked).
template <typename T, typename TMeasure>
T WordMeasure(const CWordMeasures* kept, CWordMeasures* recorded, std::optional<T> CWordMeasures::CWord::*field,
              const OxObj::CRect& rect, TMeasure measure) {
    // A word may be kept with some of its measures unset, so the field is tested as well as the
    // word. A kept 0 counts as an answer.
    if (kept != nullptr) {
        if (const CWordMeasures::CWord* word = kept->FindWord(rect); word != nullptr && (word->*field).has_value()) {
            return *(word->*field);
        }
    }
    // Measured before the entry in recorded is touched. Recorded is written but not read here, so
    // asking again measures again unless kept holds the value.
    const T value = measure();
    if (recorded != nullptr) {
        recorded->Word(rect).*field = value;
    }
    return value;
}

} // namespace

int CPageInk::InkHeight(const OxObj::CRect& word) const {
    return WordMeasure<int>(kept, recorded, &CWordMeasures::CWord::InkHeight, word,
                            [&] { return CWordInk::HeightOf(word, raster()); });
}

int CPageInk::BoxMark(const OxObj::CRect& word) const {
    // Stored as an int so that the store needs no type from CWordInk.
    return WordMeasure<int>(kept, recorded, &CWordMeasures::CWord::BoxMark, word,
                            [&] { return static_cast<int>(CWordInk::BoxMarkOf(word, raster())); });
}

double CPageInk::StrokeWidth(const OxObj::CRect& word) const {
    return WordMeasure<double>(kept, recorded, &CWordMeasures::CWord::StrokeWidth, word,
                               [&] { return CFontStyleFinder::StrokeWidth(word, raster()); });
}

double CPageInk::Slant(const OxObj::CRect& word) const {
    return WordMeasure<double>(kept, recorded, &CWordMeasures::CWord::Slant, word,
                               [&] { return CFontStyleFinder::Slant(word, raster()); });
}

double CPageInk::LeanGain(const OxObj::CRect& word) const {
    // Slant goes through the same lookup, so a kept slant is reused and a newly measured one is
    // recorded along with the gain.
    return WordMeasure<double>(kept, recorded, &CWordMeasures::CWord::LeanGain, word,
                               [&] { return CFontStyleFinder::LeanGain(word, raster(), Slant(word)); });
}

double CPageInk::StrokeContrast(const OxObj::CRect& word) const {
    return WordMeasure<double>(kept, recorded, &CWordMeasures::CWord::StrokeContrast, word,
                               [&] { return CFontFamilyFinder::StrokeContrast(raster(), word); });
}

// Follows the same steps as WordMeasure, but feet have a map of their own with a plain number per
// letter, so a null pointer marks a missing one.
double CPageInk::FootShare(const OxObj::CRect& letter) const {
    if (kept != nullptr) {
        if (const double* share = kept->FindFoot(letter)) {
            return *share;
        }
    }
    const double share = CFontFamilyFinder::FootShare(raster(), letter);
    if (recorded != nullptr) {
        recorded->SetFoot(letter, share);
    }
    return share;
}

} // namespace Engine::Export
