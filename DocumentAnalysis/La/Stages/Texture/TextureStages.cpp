#include "Stages/Texture/TextureStages.h"

#include <algorithm>
#include <vector>

#include "Core/Extraction/IndexedRLEImage.h"
#include "Export/RoundingDivisions.h"
#include "Page/Images/ImageObjectsExtractor.h"
#include "Stages/Texture/PictureTextureJudge.h"
#include "Stages/Texture/TextureEraser.h"
#include "Stages/Texture/TextureExtractor.h"

CTextureRect TextureRectOf(const CTextureZone& zone) {
    return CTextureRect{zone.rect.left, zone.rect.top, zone.rect.right, zone.rect.bottom,
                        zone.kind,      zone.maxArea,  zone.maxExtent};
}

CTextureZone TextureZoneOf(const CTextureRect& rect) {
    return CTextureZone{CRectangularArea(rect.left, rect.top, rect.right, rect.bottom), rect.firstMeasure,
                        rect.secondMeasure, rect.thirdMeasure};
}

namespace {

// A shade along a side of the scan (the binding's or the page edge's, grainy where it
// fades to grey) binarises into specks that pass for texture; erased as texture it
// would leave only its dark part, which then reads as a picture or as text, and the
// shadow search would no longer see the shade whole. A zone that starts within a
// quarter inch of the left or right edge and is at most an inch wide is such a shade:
// it and the zones inside its column are left to the shadow search.
void RemoveEdgeShades(std::vector<CTextureZone>& zones, int width, int resolution) {
    const int near = resolution / 4;
    int leftShade = -1;
    int rightShade = width + 1;
    for (const CTextureZone& zone : zones) {
        if (zone.rect.IsEmpty() || zone.rect.Width() > resolution) {
            continue;
        }
        if (zone.rect.left <= near) {
            leftShade = std::max(leftShade, static_cast<int>(zone.rect.right));
        } else if (zone.rect.right >= width - near) {
            rightShade = std::min(rightShade, static_cast<int>(zone.rect.left));
        }
    }
    std::erase_if(zones, [&](const CTextureZone& zone) {
        return zone.rect.right <= leftShade + near / 2 || zone.rect.left >= rightShade - near / 2;
    });
}

// A caption set just under or over a screened photograph is found with it as one
// zone of texture: its letters are specks of the texture's size once the zone is
// opened, and erasing the zone rubs them out. Between the two lies a row almost
// free of ink (at most this share, 1/n, of the zone's width: the photograph's
// ragged edge, a letter's tip), and beyond it the screen goes on without such a
// row for at least a line's height; a light screen leaves blank rows between its
// rows of dots all through.
const int blankRowShare = 32;
// The letters of a line fill a row with at least this share (1/n) of the width.
const int letterRowShare = 8;
// A short line (a centred caption of a few words) fills less of the zone's
// width: a row whose ink spans at least a line's greatest height and fills
// this share (1/n) of its span is letters too; a drawing's strokes and its
// hatching fill far less of theirs.
const int letterSpanShare = 4;
// A line is at least this high and at most this high (in points).
const int minEdgeLinePoints = 3;
const int maxEdgeLinePoints = 24;
// The lines cut off take at most this share (1/n) of the zone on each side.
const int maxEdgeLinesShare = 4;

// The ink of each row of the zone, and its span: from the row's first inked
// pixel to its last.
struct CRowInk {
    std::vector<int> Ink;
    std::vector<int> Spans;
};

CRowInk RowInk(const CRLEImageBody& image, const CRectangularArea& zone) {
    CRowInk rows;
    for (int y = zone.top; y < zone.bottom; y++) {
        int ink = 0;
        int first = -1;
        int last = -1;
        for (const RLELine::CRun* run = image.RowStart(y); !run->IsTerminator() && run->start < zone.right; run++) {
            const int from = std::max<int>(run->start, zone.left);
            const int to = std::min<int>(run->End(), zone.right);
            if (from < to) {
                ink += to - from;
                first = first < 0 ? from : first;
                last = to;
            }
        }
        rows.Ink.push_back(ink);
        rows.Spans.push_back(first < 0 ? 0 : last - first);
    }
    return rows;
}

// The number of rows to cut off the zone's edge (its top when fromTop): the lines
// of text up to the last blank row before the texture; 0 when there is none. The
// ink's first `outside` rows from that edge lie beyond the zone: a line the zone's
// edge runs through (the tops of a caption's letters set close under the
// photograph) shows its letters there, and the rows cut count from the zone's edge.
int EdgeLinesDepth(const std::vector<int>& ink, const std::vector<int>& spans, int outside, int width, bool fromTop,
                   int resolution) {
    const int rows = static_cast<int>(ink.size());
    const int minLine = PointsToPixels(minEdgeLinePoints, resolution);
    const int solidRows = std::min(PointsToPixels(maxEdgeLinePoints, resolution), (rows - outside) / 2);
    const int maxDepth = outside + (rows - outside) / maxEdgeLinesShare;
    const int shortestLine = PointsToPixels(maxEdgeLinePoints, resolution);
    const auto inkAt = [&](int depth) { return ink[fromTop ? depth : rows - 1 - depth]; };
    const auto isLetterRow = [&](int depth) {
        const int span = spans[fromTop ? depth : rows - 1 - depth];
        return static_cast<long long>(letterRowShare) * inkAt(depth) >= width ||
               (span >= shortestLine && static_cast<long long>(letterSpanShare) * inkAt(depth) >= span);
    };
    int lastBlank = -1;
    bool letterRowSeen = false;
    bool lettersBeforeBlank = false;
    for (int depth = 0; depth < rows; depth++) {
        if (static_cast<long long>(blankRowShare) * inkAt(depth) <= width) {
            if (depth >= maxDepth) {
                return 0;
            }
            lastBlank = depth;
            lettersBeforeBlank = letterRowSeen;
        } else if (depth - lastBlank >= solidRows) {
            return lastBlank + 1 >= minLine && lettersBeforeBlank ? std::max(0, lastBlank + 1 - outside) : 0;
        }
        letterRowSeen = letterRowSeen || isLetterRow(depth);
    }
    return 0;
}

} // namespace

CRectangularArea ZoneWithoutEdgeLines(const CRLEImageBody& image, const CRectangularArea& zone, int resolution) {
    CRectangularArea kept =
            CRectangularArea::IntersectionOf(zone, CRectangularArea(0, 0, image.Width(), image.Height()));
    if (kept.IsEmpty()) {
        return zone;
    }
    // The rows read beyond each edge: those of a line the edge runs through,
    // inked on both sides of the edge and on up to a blank row, as many as a
    // line is high at most.
    const int beyond = PointsToPixels(maxEdgeLinePoints, resolution);
    const auto inked = [&](int y) {
        return static_cast<long long>(blankRowShare) *
                       CountBlackInRect(image, CRectangularArea(kept.left, y, kept.right, y + 1)) >
               kept.Width();
    };
    int above = 0;
    while (inked(kept.top) && above < std::min<int>(beyond, kept.top) && inked(kept.top - above - 1)) {
        above++;
    }
    int below = 0;
    while (inked(kept.bottom - 1) && below < std::min<int>(beyond, image.Height() - kept.bottom) &&
           inked(kept.bottom + below)) {
        below++;
    }
    const CRectangularArea read(kept.left, kept.top - above, kept.right, kept.bottom + below);
    const CRowInk rows = RowInk(image, read);
    const std::vector<int>& ink = rows.Ink;
    const std::vector<int>& spans = rows.Spans;
    const int top = EdgeLinesDepth({ink.begin(), ink.end() - below}, {spans.begin(), spans.end() - below}, above,
                                   kept.Width(), true, resolution);
    const int bottom = EdgeLinesDepth({ink.begin() + above, ink.end()}, {spans.begin() + above, spans.end()}, below,
                                      kept.Width(), false, resolution);
    kept.top = static_cast<std::int16_t>(kept.top + top);
    kept.bottom = static_cast<std::int16_t>(kept.bottom - bottom);
    return kept;
}

namespace {

// A dithered photograph on a black-and-white page (error-diffused or on an ordered
// matrix) is specks of ink in its light tones and specks of paper in its dark ones,
// so the texture search finds the zone on the page and on its negative alike; a
// tint behind text is of one tone and shows its specks on one side only. The zones
// of the two sides cover this share (in 1/100) of each other.
const int twoSidedShare = 75;

// The area of zone that the zones cover.
long long CoveredArea(const CRectangularArea& zone, const std::vector<CTextureZone>& zones) {
    long long covered = 0;
    for (const CTextureZone& other : zones) {
        covered += CRectangularArea::IntersectionOf(zone, other.rect).Area();
    }
    return covered;
}

// The tone of zone when the page and its negative see it from both sides: the
// zones of the negative that share most of zone with it and lie on the page's
// zones; empty otherwise. The page's zone may reach further out than the tone,
// over the specks of ink around a scanned photograph; the negative's end where
// the tone's specks of paper end. The two sides need not part the tone alike:
// the dithered bars of a chart, with gaps of paper between them, are found as
// one zone or two on the page and as others on the negative, one of which may
// bridge the page's two. The tone spans them all.
CRectangularArea TwoSidedPart(const CRectangularArea& zone, const std::vector<CTextureZone>& found,
                              const std::vector<CTextureZone>& negative) {
    CRectangularArea part;
    long long shared = 0;
    for (const CTextureZone& other : negative) {
        const CRectangularArea common = CRectangularArea::IntersectionOf(zone, other.rect);
        if (!common.IsEmpty() && 100 * CoveredArea(other.rect, found) >= twoSidedShare * other.rect.Area()) {
            part = part.IsEmpty() ? other.rect : CRectangularArea::UnionOf(part, other.rect);
            shared += common.Area();
        }
    }
    return 100 * shared >= twoSidedShare * zone.Area() ? part : CRectangularArea();
}

// A photograph on a black-and-white page, thresholded or dithered, is found as
// many overlapping zones, each where its mid tones break into specks; only some
// of them are seen from both sides of the image (its tone), the others from the
// page alone, where the tone runs into its lighter or darker parts. Erased as
// tints, those others leave the photograph's picture evidence in pieces, and the
// picture stage keeps the pieces as separate pictures while the shapes left
// between them read as text. On a page without a grey or colour image to judge
// the zones by, a zone that overlaps the photograph's tone, itself
// or through other such zones, is of the same photograph.
//
// A zone that holds its own tone within it and reaches past it on three sides or
// more (by a twentieth of an inch) rings the photograph over the specks of scan
// noise around it: it stays a tint, erased. A zone past its tone on one or two
// sides only is the photograph running on into its lighter or darker parts.
enum class CToneSpread { Open, Tone, Fringe };

bool RingsItsTone(const CRectangularArea& zone, const CRectangularArea& tone, int resolution) {
    if (!(CRectangularArea::IntersectionOf(zone, tone) == tone)) {
        return false;
    }
    const int margin = resolution / 20;
    const int sides = (tone.left - zone.left > margin ? 1 : 0) + (tone.top - zone.top > margin ? 1 : 0) +
                      (zone.right - tone.right > margin ? 1 : 0) + (zone.bottom - tone.bottom > margin ? 1 : 0);
    return sides >= 3;
}

void SpreadTwoSidedTones(OxObj::CArray<CTextureRect>& zones, int first, std::vector<CToneSpread> tones) {
    const auto areaOf = [](const CTextureRect& rect) {
        return CRectangularArea(rect.left, rect.top, rect.right, rect.bottom);
    };
    for (bool spread = true; spread;) {
        spread = false;
        for (int i = first; i < zones.Size(); i++) {
            if (tones[i - first] != CToneSpread::Open) {
                continue;
            }
            for (int j = first; j < zones.Size(); j++) {
                if (tones[j - first] == CToneSpread::Tone &&
                    !CRectangularArea::IntersectionOf(areaOf(zones[i]), areaOf(zones[j])).IsEmpty()) {
                    tones[i - first] = CToneSpread::Tone;
                    zones[i].picture = true;
                    spread = true;
                    break;
                }
            }
        }
    }
}

// The zones the texture search finds on the negative of the view's image.
std::vector<CTextureZone> NegativeZones(CImageForAnalysis& view) {
    OxObj::CPtr<CRLEImageBody> negative = BodyOfImageData(*view.GetBinarisedImage());
    CRLEImage::Invert(negative);
    CTextureExtractor extractor(negative, view.GetResolution(), true);
    std::vector<CTextureZone> zones;
    extractor.Extract(zones);
    return zones;
}

// The search of the negative, made on first use and then handed to every
// reader: the plain side reads it to find the tones both sides share, the
// negative side takes it as its own zones.
class CNegativeSearch {
public:
    explicit CNegativeSearch(CImageForAnalysis& view) : view(view) {}
    const std::vector<CTextureZone>& Zones() {
        if (!made) {
            zones = NegativeZones(view);
            made = true;
        }
        return zones;
    }

private:
    CImageForAnalysis& view;
    std::vector<CTextureZone> zones;
    bool made = false;
};

// The zones of one side of the store's image (its negative when inverted).
void ExtractSide(CImagesAndObjectsStore& store, bool inverted, CNegativeSearch& negativeSearch,
                 OxObj::CArray<CTextureRect>& zones) {
    CImageForAnalysis& view = store.GetImageView();
    OxObj::CPtr<CRLEImageBody> body = BodyOfImageData(*view.GetBinarisedImage());
    std::vector<CTextureZone> found;
    if (inverted) {
        CRLEImage::Invert(body);
        found = negativeSearch.Zones();
    } else {
        CTextureExtractor extractor(body, view.GetResolution(), false);
        extractor.Extract(found);
    }
    RemoveEdgeShades(found, body->Width(), view.GetResolution());
    if (!inverted) {
        for (CTextureZone& zone : found) {
            zone.rect = ZoneWithoutEdgeLines(*body, zone.rect, view.GetResolution());
        }
    }
    // A zone on the negative is light texture on a dark ground, never a picture's tone.
    const CPictureTextureJudge judge(*body, store.GetImageDocument()->GetColorImage(), view.GetResolution());
    const int first = zones.Size();
    std::vector<CToneSpread> tones;
    for (const CTextureZone& zone : found) {
        if (!zone.rect.IsEmpty()) {
            CTextureRect rect = TextureRectOf(zone);
            rect.picture = !inverted && judge.IsPictureTexture(zone.rect, zone.maxArea, zone.maxExtent);
            zones.Add(rect);
            tones.push_back(CToneSpread::Open);
            if (!inverted && !rect.picture) {
                // The zone is erased whole, as found; the tone both sides share
                // is the picture's. Erasing the tone again with the same limits
                // finds no speck left where the zone was.
                const CRectangularArea part = TwoSidedPart(zone.rect, found, negativeSearch.Zones());
                if (!part.IsEmpty()) {
                    CTextureRect tone = TextureRectOf(CTextureZone{part, zone.kind, zone.maxArea, zone.maxExtent});
                    tone.picture = true;
                    zones.Add(tone);
                    if (RingsItsTone(zone.rect, part, view.GetResolution())) {
                        tones.back() = CToneSpread::Fringe;
                    }
                    tones.push_back(CToneSpread::Tone);
                }
            }
        }
    }
    // A page with a grey or colour image judges a photograph by its smoothness there.
    if (!inverted && !judge.HasTones()) {
        SpreadTwoSidedTones(zones, first, std::move(tones));
    }
}

} // namespace

void ExtractStoreTextures(CImagesAndObjectsStore& store, bool plain, bool negative,
                          OxObj::CArray<CTextureRect>& plainZones, OxObj::CArray<CTextureRect>& negativeZones) {
    CNegativeSearch negativeSearch(store.GetImageView());
    if (plain) {
        ExtractSide(store, false, negativeSearch, plainZones);
    }
    if (negative) {
        ExtractSide(store, true, negativeSearch, negativeZones);
    }
}

void EraseStoreTextures(CImagesAndObjectsStore& store, const OxObj::CArray<CTextureRect>& zones) {
    CImageForAnalysis& view = store.GetImageView();
    const OxObj::CPtr<CRLEImageBody> body = BodyOfImageData(*view.GetBinarisedImage());
    const CPictureTextureJudge judge(*body, store.GetImageDocument()->GetColorImage(), view.GetResolution());
    std::vector<CTextureZone> list;
    for (const CTextureRect& rect : zones) {
        // A photograph's smooth tone stays: its specks are the photograph, and
        // erased they leave only its darkest shapes, which read as lines of text
        // and cut the picture where they begin. On a page without a grey or
        // colour image, a picture's tone that is no dot screen is a thresholded
        // or dithered photograph's and stays too. A halftone's dots and a tint
        // screen are erased, as is every other texture.
        if (rect.picture) {
            const CRectangularArea area(rect.left, rect.top, rect.right, rect.bottom);
            if (judge.HasTones() ? judge.IsPhotograph(area)
                                 : !judge.IsDotScreen(area, rect.secondMeasure, rect.thirdMeasure)) {
                continue;
            }
        }
        list.push_back(TextureZoneOf(rect));
    }
    if (list.empty()) {
        return;
    }
    CTextureEraser eraser(body, view.GetResolution());
    const OxObj::CPtr<CRLEImageBody> cleaned = eraser.Erase(list);
    store.SetImageBody(*cleaned);
}

void ConnectTextureStages() {
    CPreparerServices& services = CImagesAndObjectsPreparer::Services();
    services.ExtractTextures = &ExtractStoreTextures;
    services.EraseTextures = &EraseStoreTextures;
}
