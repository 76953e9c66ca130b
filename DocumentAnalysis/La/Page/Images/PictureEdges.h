// The edges of a picture read again on the page's own grey or colour image.
// The analysis image is black and white: the light parts of a photograph (a
// pale sky, a light foreground, a soft border) turn white there, so the
// picture found on it stops short of them, and the strip it left out is read
// as text. On the page's grey or colour image that strip is still darker than
// paper almost everywhere, which text lines never are. A halftone's light
// tones are small dots on white paper: a pixel near the ink of a dot counts
// as picture too, nearer than the white between a picture and its caption;
// the white the picture so takes beyond its outermost ink goes back. Paper is
// judged against the paper around it, as grey or uneven paper is no picture.
#pragma once

#include <optional>
#include <vector>

#include "Host/ImageDocument.h"
#include "OxObj/Geometry.h"

class CPictureEdges {
public:
    // The page's grey or colour image of the document, when it has one.
    explicit CPictureEdges(Image::IImageDocument* document);

    // Whether the page has an image the edges can be read on.
    bool CanRead() const { return image != nullptr; }
    // The image's resolution across, in pixels an inch.
    int Resolution() const { return resolution; }
    // rect (page pixels) grown over each strip next to it that is picture,
    // within the page. A pixel of one of the grounds' colours is paper: a
    // photograph set on a tinted ground as dark as a halftone's dot grows over
    // its own tones, not over the ground the text beside it stands on.
    OxObj::CRect Grown(const OxObj::CRect& rect, const std::vector<Image::CRGBColor>& grounds = {}) const;
    // Whether the ground is the page's own paper: the colour of rows a tenth of
    // an inch in from the page's top and bottom edges (a dim or tinted sheet,
    // not a band or box of tint on it).
    bool IsPagePaper(const Image::CRGBColor& ground) const;
    // The flat tinted ground that a block of text (page pixels) is set on:
    // the colour that most of its pixels share, its letters inking far fewer,
    // and that goes on round the block; none where that colour is as light as
    // white paper, where its pixels share no colour, or where the colour ends
    // at the block (a piece of a photograph read as text).
    std::optional<Image::CRGBColor> GroundUnder(const OxObj::CRect& text) const;
    // rect (page pixels) grown over the lines of a drawing that go on past
    // its sides: a chart's axes, its ticks and its curves, ink joined to the
    // ink inside it, that the black-and-white analysis left out as lines too
    // thin for a picture. A stroke beyond a side counts only where it reaches
    // farther than a letter is high (a letter the picture touches is no part
    // of it); thin strokes followed to the edge of the inch read past a side
    // (a flow diagram's far boxes) are followed on, over as much of the page as
    // they run, a photograph's dark masses no farther than the inch.
    // A pixel of one of the grounds' colours is paper, as for Grown.
    OxObj::CRect OverDrawing(const OxObj::CRect& rect, const std::vector<Image::CRGBColor>& grounds = {}) const;
    // rect (page pixels) grown at its left and right sides over the words
    // that a side cuts: ink that crosses the side, and the ink beyond it in
    // the same rows up to a white wider than `gap`, `most` pixels a side at
    // most (a chart's label that the drawing's edge runs through).
    OxObj::CRect OverCutWords(const OxObj::CRect& rect, int gap, int most) const;
    // Whether rect (page pixels) is picture all over: nearly all of it darker
    // than the paper around it, and most of it as dark as ink. A block of
    // text is paper between its letters and its lines, even on a tint.
    bool IsPictureAllOver(const OxObj::CRect& rect) const;
    // Whether rect (page pixels) is darker than the paper around it nearly
    // all over, as a photograph is in its light tones too; a chart's or a
    // drawing's strokes leave paper between them.
    bool IsToneAllOver(const OxObj::CRect& rect) const;
    // Whether two pictures side by side or one above the other (page pixels)
    // are pieces of one: the rectangle of both is picture all over, and no
    // strip of paper parts them (the white between two photographs set
    // close together).
    bool AreOnePicture(const OxObj::CRect& first, const OxObj::CRect& second) const;
    // The photographs that rect (page pixels) holds, set edge to edge with no
    // white between them: rect cut along each seam, a straight line across
    // its whole height or width where the colours of the two sides step
    // apart on nearly every row and whose two sides carry on no detail of
    // each other. One photograph's straight edge (a wall, a horizon) has
    // something crossing it or going on across it somewhere along its
    // length; a photograph darker on one side of a line is the same picture
    // on both. rect alone when it holds no seam or is not tone all over.
    std::vector<OxObj::CRect> PhotographsIn(const OxObj::CRect& rect) const;
    // How many swatches rect (page pixels) holds: small square patches of
    // solid tone, each with ink at its right, as a chart's key sets a patch
    // of each colour before its label, or the short level strokes a line
    // chart's key sets instead, several one under the other. No letter of
    // text fills a square so, and a dash is shorter than such a stroke. A
    // swatch may stand left of rect, its label in it. Each swatch's box
    // (page pixels) goes into boxes, where given.
    int KeySwatches(const OxObj::CRect& rect, std::vector<OxObj::CRect>* boxes = nullptr) const;
    // The frame of rules drawn round rect (page pixels), each rule a straight
    // dark line along a whole side, standing off the side by a twentieth of
    // an inch at least and by reach at most (a chart's frame round its
    // drawing and its labels; the drawing's own axes lie on its edge); rect
    // itself when no frame closes round it.
    OxObj::CRect FrameAround(const OxObj::CRect& rect, int reach) const;

private:
    // Whether each pixel of band is darker than paper, and whether it is
    // picture (darker than paper or near a dot of ink), row by row.
    struct CBand {
        OxObj::CRect rect;
        std::vector<unsigned char> dark;
        std::vector<unsigned char> picture;
        size_t Index(int x, int y) const { return static_cast<size_t>(y - rect.top) * rect.Width() + (x - rect.left); }
    };

    // The band read, a pixel of one of the grounds' colours as paper; with a
    // picture, the paper beyond it bounds how dark the paper beside it is.
    CBand Read(const OxObj::CRect& band, const std::vector<Image::CRGBColor>& grounds = {},
               const OxObj::CRect& picture = {}) const;
    // For each pixel of a columns x rows lightness image, the lightness below
    // which it is darker than paper: below the paper around it, never above
    // the lightness of a white paper's grain, nor below the lightest paper
    // beyond the picture (band's pixels, none when empty) by a paper's shade.
    std::vector<unsigned char> PaperLimits(const std::vector<unsigned char>& lightness, int columns, int rows,
                                           const OxObj::CRect& picture) const;
    // The first strip from `outside` on (a row of the band when row, else a
    // column; moving by step, up to stop) that no longer carries on the ink
    // of the strip inside it, over from..to: a strip whose dark pixels each
    // touch a dark pixel of the strip inside and are no more than those.
    static int OverShape(const CBand& band, bool row, int outside, int step, int stop, int from, int to);
    // The share (in 1/100) of the pixels of the band's row at (or its column
    // at, unless row) from `from` to `to` that are set in the mask.
    // The share (in 1/100) of the pixels of inside (within the page, not
    // empty) that are darker than the paper around them.
    int DarkShare(const OxObj::CRect& inside) const;
    // The column (page pixels) of the seam across rect's whole height, or,
    // when across, the row of the seam across its whole width; -1 when it
    // has none.
    int SeamIn(const OxObj::CRect& rect, bool across) const;
    static int Share(const CBand& band, const std::vector<unsigned char>& mask, bool row, int at, int from, int to);

    Image::IImage* image = nullptr;
    int width = 0;
    int height = 0;
    int resolution = 0;
    int reach = 0;
    // How near a dot of ink a pixel counts as picture, in pixels.
    int dotReach = 0;
    // How many strips a side may take where it fades into the paper.
    int fadeReach = 0;
    // The side of the cells the paper's lightness is measured in, in pixels.
    int paperCell = 0;
};
