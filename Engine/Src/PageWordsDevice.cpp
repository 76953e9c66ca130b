/*
 * Collects a page's words through poppler's text device while counting each glyph, stroke and fill
 * against the page's limits. BeginPage takes over the limits and deadline of an earlier pass, the
 * drawing calls feed the text device and tally hidden glyphs, and TakeWords turns the result into
 * plain word records once the page has been interpreted.
 */
#include "PageWordsDevice.h"

#include <memory>

namespace Engine {

CPageWordsDevice::CPageWordsDevice() : TextOutputDev(nullptr, false, 0, false, false), CPagePass(false) {}

void CPageWordsDevice::BeginPage(const CPagePass& render) {
    // Nothing is collected: the render collected the page's objects.
    BeginPass(render.Resolution(), render.Limits(), render.Deadline(), nullptr, nullptr, nullptr);
}

std::vector<CPageWord> CPageWordsDevice::TakeWords() {
    std::vector<CPageWord> words;
    // After a passed limit no list is made, so the caller gets no words rather than part of a
    // page.
    std::unique_ptr<TextWordList> list = Failure() == RF_None ? makeWordList() : nullptr;
    if (!list) {
        return words;
    }
    words.reserve(list->getLength());
    // Whole-number test for nine in ten: with 20 characters, 18 hidden ones pass (180 >= 180) and
    // 17 do not (170 < 180).
    const bool invisible = characters > 0 && 10 * invisibleCharacters >= 9 * characters;
    for (int i = 0; i < list->getLength(); i++) {
        const TextWord* word = list->get(i);
        CPageWord& taken = words.emplace_back();
        double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
        word->getBBox(&xMin, &yMin, &xMax, &yMax);
        taken.box = poppler::rectf(xMin, yMin, xMax - xMin, yMax - yMin);
        taken.fontSize = word->getFontSize();
        taken.invisible = invisible;
        taken.rotation = word->getRotation();
        // The first character's font stands for the whole word.
        const GooString* font = word->getLength() > 0 ? word->getFontName(0) : nullptr;
        taken.fontName = font ? font->toStr() : std::string();
        for (int c = 0; c < word->getLength(); c++) {
            taken.text.push_back(static_cast<char32_t>(*word->getChar(c)));
            word->getCharBBox(c, &xMin, &yMin, &xMax, &yMax);
            taken.charBoxes.emplace_back(xMin, yMin, xMax - xMin, yMax - yMin);
        }
    }
    return words;
}

void CPageWordsDevice::drawChar(GfxState* state, double x, double y, double dx, double dy, double originX,
                                double originY, CharCode code, int nBytes, const Unicode* u, int uLen) {
    if (Admit()) {
        characters++;
        // The low two bits are both set for render modes 3 and 7 alone, so mode 7 (7 & 3 = 3)
        // counts too.
        invisibleCharacters += (state->getRender() & 3) == 3 ? 1 : 0;
        TextOutputDev::drawChar(state, x, y, dx, dy, originX, originY, code, nBytes, u, uLen);
    }
}

void CPageWordsDevice::stroke(GfxState* state) {
    if (Admit()) {
        TextOutputDev::stroke(state);
    }
}

void CPageWordsDevice::fill(GfxState* state) {
    if (Admit()) {
        TextOutputDev::fill(state);
    }
}

void CPageWordsDevice::eoFill(GfxState* state) {
    if (Admit()) {
        TextOutputDev::eoFill(state);
    }
}

} // namespace Engine
