#pragma once

// Pages drawn with Qt at 300 dpi for the road tests of LA.so: lines of prose placed
// in a rectangle, the page handed to the host as a grey document, and the reads of
// the found layout blocks that the road tests share.

#include <QFont>
#include <QImage>
#include <QString>

#include <utility>
#include <vector>

#include "FrameTests/FrameTestSupport.h"
#include "LineTests/RenderedTextPage.h"

constexpr int DrawnPageWidth = 2480;
constexpr int DrawnPageHeight = 3508;

// Lines of prose filling a width, in a font of the given size; the rectangle each line covers is kept.
struct CDrawnText {
    std::vector<OxObj::CRect> lines;
    std::vector<QString> texts;
    OxObj::CRect Bounds() const;
};

CDrawnText DrawProse(CRenderedTextPage& page, int left, int top, int width, int points, int count, int seed,
                     bool white = false);

// The prose font at a size in points, the pitch of its lines, and count lines
// of prose each as wide as fits into width (seed chooses the words): what
// DrawProse draws, for pages drawn another way (turned, in two halves).
QFont ProseFont(int points);
int ProsePitch(int points);
std::vector<QString> ProseLines(int width, int points, int count, int seed);

// A grey document of an 8-bit grey image at the resolution (300 dpi unless told).
OxObj::CPtr<Image::IImageDocument> GreyDocumentOf(const QImage& image, int resolution = 300);
// A colour document of an image (any format) at 300 dpi.
OxObj::CPtr<Image::IImageDocument> ColourDocumentOf(const QImage& image);

// A host page of an 8-bit grey image at 300 dpi. With CALVEX_DRAWN_PAGE_FOLDER
// set, the image and the texts (in reading order) are saved there under the
// name and a running number.
OxObj::CPtr<IAnalysisPage> HostPageOfGray(const QImage& image, const std::vector<QString>& texts, const char* name);

// The page as a host page. With CALVEX_DRAWN_PAGE_FOLDER set, the image and the parts'
// text in reading order are saved there under the name and a running number.
OxObj::CPtr<IAnalysisPage> HostPage(const CRenderedTextPage& drawn, const std::vector<const CDrawnText*>& parts,
                                    const char* name);

// Whether the block's region holds the start of the line.
bool Holds(const CLayoutBlockFound& block, const OxObj::CRect& line);

// The layout blocks as la-host and a conversion ask for them: tables (0x8) and
// pictures inside text columns (0x10).
std::vector<CLayoutBlockFound> AnalyseDrawnPage(IAnalysisPage* page);

// The index of the text block holding the line; -1 when none does.
int BlockOf(const std::vector<CLayoutBlockFound>& blocks, const OxObj::CRect& line);

// Whether some picture block holds the whole of the rectangle.
bool HeldByAPicture(const std::vector<CLayoutBlockFound>& blocks, const OxObj::CRect& rect);

// The blocks holding the lines of a part, each line in some text block; first and last index.
std::pair<int, int> BlocksOfPart(const std::vector<CLayoutBlockFound>& blocks, const CDrawnText& part,
                                 const char* name);

// No block holds lines of both parts.
void ExpectApart(const std::vector<CLayoutBlockFound>& blocks, const CDrawnText& a, const CDrawnText& b,
                 const char* what);

// One picture block covering at least the share of the picture's box, and no text
// block lying for the most part inside the box (a piece of the picture read as text).
void ExpectOnePictureOver(const std::vector<CLayoutBlockFound>& blocks, const OxObj::CRect& picture, double share);
