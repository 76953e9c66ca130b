/*
 * Turns the text runs supplied with a page into word objects in the set. ExtractSuppliedWords
 * walks the blocks and their runs, clips each run to the page and files runs without usable
 * characters or attributes as unknown objects. AppendRunFragments cuts the other runs at
 * separating characters and gives each piece its rectangle, line values and text. When all blocks
 * are read, CXTextWordBuilder joins the pieces, MarkSuspiciousWords flags doubtful words, and only
 * then do the words move into the set.
 */
#include "Stages/ObjectLayer/XTextWordExtractor.h"

#include <algorithm>

#include "Export/RoundingDivisions.h"
#include "OxObj/Exception.h"
#include "Stages/ObjectLayer/SuppliedGeometry.h"
#include "Core/Session/AnalyzeTerminateException.h"

namespace {

const char* const sourceName = "XTextWordExtractor";

constexpr int unusableAttributesKind = 4;
constexpr int unsizedAttributesKind = 7;
constexpr int bareRectangleRunMode = 3;
constexpr DWORD unknownCharacterFlag = 0x2;
constexpr int replacementCharacter = 0xFFFD;

bool StandsForUnknown(const CPageCharRecord& c) {
    return c.Code == replacementCharacter || (c.Flags & unknownCharacterFlag) != 0;
}

// The unknown test must come first: a character with code 0x20 and the unknown flag stays inside
// its word and makes the text unreliable, instead of splitting the word.
bool SeparatesWords(const CPageCharRecord& c) {
    if (StandsForUnknown(c)) {
        return false;
    }
    return c.Code < 32 || c.Code == 0x20 || c.Code == 0xA0;
}

int RoundedRatio(int numerator, int denominator) {
    return denominator == 0 ? 0 : DivideRoundedAwayFromZero(numerator, denominator);
}

// The edges that really end the text of a direction: the end of a line is open.
void SetRectWithMarks(CXTextObject& o, const CRectangularArea& r, int direction) {
    // Direction 0 leaves the right edge unmarked, 1 the bottom, 2 the left and 3 the top;
    // direction 4 marks none.
    bool marks[4] = {false, false, false, false}; // left, top, right, bottom
    switch (direction) {
    case 0:
        marks[0] = marks[1] = marks[3] = true;
        break;
    case 1:
        marks[0] = marks[1] = marks[2] = true;
        break;
    case 2:
        marks[1] = marks[2] = marks[3] = true;
        break;
    case 3:
        marks[0] = marks[2] = marks[3] = true;
        break;
    case 4:
        break;
    default:
        OX_INTERNAL_ERROR_AT(sourceName, 232);
        return;
    }
    o.SetLeft(r.left, marks[0]);
    o.SetTop(r.top, marks[1]);
    o.SetRight(r.right, marks[2]);
    o.SetBottom(r.bottom, marks[3]);
}

// Derives the baseline from the character origins and the ascender from baseline and ascent. It
// reads the rectangle and direction from the object, so both must be set before.
void SetLineValues(CXTextObject& o, const std::vector<CPageCharRecord>& chars, int start, int end, int size,
                   int ascent) {
    const CRectangularArea r = o.GetRect();
    // Each extreme starts at the opposite edge, so yMax, for example, cannot fall below r.top.
    // That is why the baseline tests below check one side only.
    int xMax = r.left;
    int xMin = r.right;
    int yMax = r.top;
    int yMin = r.bottom;
    for (int i = start; i < end; i++) {
        xMax = std::max(xMax, chars[i].OriginX);
        xMin = std::min(xMin, chars[i].OriginX);
        yMax = std::max(yMax, chars[i].OriginY);
        yMin = std::min(yMin, chars[i].OriginY);
    }
    // The ascent must lie strictly between a third and seven eighths of the size. For a size of 40
    // that admits 14 to 34; outside it no ascender is set, while the baseline still can be.
    const bool usable = ascent > 0 && size > 0 && size < 3 * ascent && 8 * ascent < 7 * size;
    auto set = [&](int baseline, bool baselineOk, int ascender, bool ascenderOk) {
        if (baselineOk && baseline >= 0) {
            o.SetBaseline(baseline, true);
        }
        if (usable && ascenderOk && ascender >= 0) {
            o.SetAscender(ascender, true);
        }
    };
    // Baseline and ascender are tested apart. In direction 0 with a rectangle from 100 to 140, an
    // origin at 145 and an ascent of 30, the baseline is rejected but the ascender 115 is set.
    switch (o.Direction()) {
    case 0:
        set(yMax, yMax <= r.bottom, yMax - ascent, yMax - ascent >= r.top && yMax - ascent <= r.bottom);
        break;
    case 1:
        set(xMin, xMin >= r.left, xMin + ascent, xMin + ascent >= r.left && xMin + ascent <= r.right);
        break;
    case 2:
        set(yMin, yMin >= r.top, yMin + ascent, yMin + ascent >= r.top && yMin + ascent <= r.bottom);
        break;
    case 3:
        set(xMax, xMax <= r.right, xMax - ascent, xMax - ascent >= r.left);
        break;
    default:
        break;
    }
}

// The inner rectangle of a word: shrunk by a fifth of its smallest measure.
CRectangularArea InnerRect(const CXTextObject& word) {
    const CRectangularArea r = word.GetRect();
    int k = std::min(r.Width(), r.Height());
    const int textHeight = word.GetTextHeight();
    if (textHeight >= 0) {
        k = std::min(k, textHeight);
    }
    // A word 100 wide and 20 high loses 4 on each side. Neighbours that overlap slightly therefore
    // do not count as lying on each other.
    const int d = k / 5;
    const CRectangularArea inner(r.left + d, r.top + d, r.right - d, r.bottom - d);
    if (inner.IsEmpty()) {
        OX_INTERNAL_ERROR_AT(sourceName, 388);
    }
    return inner;
}

bool IsDotLeader(const OxObj::CUnicodeString& text) {
    int dots = 0;
    for (int i = 0; i < text.Length(); i++) {
        if (text.Ptr()[i] == u'.') {
            dots++;
        }
    }
    // At least four dots, making up more than four fifths of the text: four dots alone pass (16 <
    // 20), four dots and a letter do not (20 < 20 fails).
    return dots > 3 && 4 * text.Length() < 5 * dots;
}

} // namespace

// The run must have attributes, as they are used here without a test; the caller sorts out runs
// that have none.
void AppendRunFragments(IPageTextRun& run, const CRectangularArea& clipped, std::vector<CXTextFragment>& out) {
    IPageRunAttributes* attributes = run.GetAttributes();
    CPageObjectDescription description{};
    run.GetDescription(description);
    CPageObjectDescription metrics{};
    run.GetMetrics(metrics);
    CPageObjectDescription attributeDescription{};
    attributes->GetDescription(attributeDescription);
    const int size = RoundedRatio(description.Values[5], description.Values[6]);
    const int ascent = RoundedRatio(metrics.Values[6], metrics.Values[7]);
    const int direction = description.Values[11];
    const bool sized = attributes->GetKind() != unsizedAttributesKind;
    std::vector<CPageCharRecord> chars(static_cast<size_t>(run.GetCharCount()));
    for (int i = 0; i < run.GetCharCount(); i++) {
        run.GetChar(i, chars[i]);
    }
    const int count = static_cast<int>(chars.size());
    for (int start = 0; start < count;) {
        if (SeparatesWords(chars[start])) {
            start++;
            continue;
        }
        // The character at start does not separate words, so end moves at least one on and the
        // outer loop always advances.
        int end = start;
        while (end < count && !SeparatesWords(chars[end])) {
            end++;
        }
        CXTextFragment fragment;
        fragment.runId = run.GetRunId();
        fragment.modeValue = attributeDescription.Values[10];
        CXTextObject& o = fragment.object;
        CRectangularArea box;
        std::u16string text;
        bool reliable = true;
        for (int i = start; i < end; i++) {
            box.Union(box, CRectangularArea(chars[i].Left, chars[i].Top, chars[i].Right, chars[i].Bottom));
            text.push_back(static_cast<char16_t>(chars[i].Code));
            reliable = reliable && !StandsForUnknown(chars[i]);
        }
        box = CRectangularArea::IntersectionOf(box, clipped);
        // The direction is the same for the whole run, so a bad one returns before any fragment of
        // this run is added; those of earlier runs stay in the output.
        if (direction < 0 || direction > 4) {
            OX_INTERNAL_ERROR_AT(sourceName, 232);
            return;
        }
        o.SetDirection(direction, direction != 4);
        // A piece wholly outside the clipped run still goes out with its text, but without
        // rectangle and line values.
        if (!box.IsEmpty()) {
            SetRectWithMarks(o, box, direction);
            if (direction != 4) {
                SetLineValues(o, chars, start, end, size, ascent);
            }
        }
        if (sized && size >= 0) {
            o.SetSize(size, true);
        }
        o.SetText(OxObj::CUnicodeString(text.c_str(), static_cast<int>(text.size())));
        o.SetTextReliable(reliable);
        out.push_back(std::move(fragment));
        start = end;
    }
}

// An internal error on the way returns before any words are built, so the set then gets no text
// words, though unknown objects already added remain.
void ExtractSuppliedWords(IObjectCollection* blocks, const CRectangularArea& pageRect, CXObjectsSet& set) {
    if (blocks == nullptr) {
        OX_INTERNAL_ERROR_AT("Object", 252);
        return;
    }
    std::vector<CXTextFragment> fragments;
    for (int b = 0; b < blocks->GetCount(); b++) {
        OxObj::CPtr<IPageTextBlock> block = OxObj::CastObject<IPageTextBlock>(blocks->GetItem(b));
        IObjectCollection* runs = block.IsNull() ? nullptr : block->GetRuns();
        if (runs == nullptr) {
            OX_INTERNAL_ERROR_AT("Object", 252);
            return;
        }
        for (int r = 0; r < runs->GetCount(); r++) {
            OxObj::CPtr<IPageTextRun> run = OxObj::CastObject<IPageTextRun>(runs->GetItem(r));
            if (run.IsNull()) {
                OX_INTERNAL_ERROR_AT("Object", 252);
                return;
            }
            const CRectangularArea clipped =
                    CRectangularArea::IntersectionOf(CRectangularArea::FromRect(run->GetRect()), pageRect);
            // Runs off the page are skipped before their attributes are looked at, so their kind
            // cannot end the analysis.
            if (clipped.IsEmpty()) {
                continue;
            }
            IPageRunAttributes* attributes = run->GetAttributes();
            if (attributes == nullptr) {
                AddUnknownObject(clipped, set);
                continue;
            }
            // One run of this kind on the page ends the analysis instead of being skipped.
            if (attributes->GetKind() == unusableAttributesKind) {
                ThrowAnalyzeTerminateWithoutPageObjects();
            }
            CPageObjectDescription description{};
            run->GetDescription(description);
            if (description.Values[0] == bareRectangleRunMode || run->GetCharCount() == 0) {
                AddUnknownObject(clipped, set);
                continue;
            }
            AppendRunFragments(*run, clipped, fragments);
        }
    }
    std::vector<std::unique_ptr<CXTextObject>> words;
    // All blocks are handed over together, so fragments from different blocks can also join into
    // one word.
    CXTextWordBuilder(fragments).Build(words);
    // Must run before the loop below, which moves the words out of the vector.
    MarkSuspiciousWords(words);
    for (auto& word : words) {
        set.TextWords.push_back(std::move(word));
    }
}

void MarkSuspiciousWords(std::vector<std::unique_ptr<CXTextObject>>& words) {
    std::vector<CRectangularArea> inner;
    inner.reserve(words.size());
    for (const auto& word : words) {
        // The default rectangle for an empty word keeps inner[i] matched to words[i] and avoids
        // asking InnerRect for a rectangle it would report as an error.
        inner.push_back(word->GetRect().IsEmpty() ? CRectangularArea() : InnerRect(*word));
    }
    for (size_t i = 0; i < words.size(); i++) {
        if (IsDotLeader(words[i]->Text())) {
            words[i]->SetSuspicious(true);
        }
        // Each pair is tested once and both words are marked, so the work grows with the square of
        // the word count. Two words on one line that each give up 4 per side can overlap by 7
        // without being marked.
        for (size_t j = i + 1; j < words.size(); j++) {
            if (inner[i].Intersects(inner[j])) {
                words[i]->SetSuspicious(true);
                words[j]->SetSuspicious(true);
            }
        }
    }
}
