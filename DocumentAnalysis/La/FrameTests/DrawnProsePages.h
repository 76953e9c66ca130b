#pragma once

// Pages of prose drawn with Qt at 300 dpi for the road tests of the analyzer: lines
// of words filling a width, with the rectangle each line covers and its text, and
// the drawn page handed to the host as a gray page image.

#include <QImage>
#include <QString>

#include <vector>

#include "EngineHost/EngineHost.h"
#include "FrameTests/FrameTestSupport.h"
#include "LineTests/RenderedTextPage.h"
#include "OxObj/Geometry.h"

struct CDrawnText {
    std::vector<OxObj::CRect> lines;
    std::vector<QString> texts;
    OxObj::CRect Bounds() const;
};

// count lines of prose from top, each as wide as fits into width, in a font of the
// given size in points; seed chooses the words. white draws light text (for dark areas).
CDrawnText DrawProse(CRenderedTextPage& page, int left, int top, int width, int points, int count, int seed,
                     bool white = false);

// The drawn page as a host page. When CALVEX_DRAWN_PAGE_FOLDER is set, the page is
// also saved there as <name>-<n>.png with its text, part by part, in <name>-<n>.txt.
OxObj::CPtr<IAnalysisPage> HostPageOf(const CRenderedTextPage& drawn, const std::vector<const CDrawnText*>& parts,
                                      const char* name);

// Whether the block's region holds the start of the line (a point 20 pixels into it,
// at half its height).
bool HoldsLineStart(const CLayoutBlockFound& block, const OxObj::CRect& line);
