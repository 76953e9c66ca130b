// The turn between a page as the analysis read it and the page as it lies in
// its source: a scan fed in sideways or upside down is read turned upright
// (the page's rotation code), and the PDF writers show it as it lay, its text
// layer turned with it.
#pragma once

#include <string>

#include "DocumentModel.h"
#include "Engine/Batch.h"

namespace Engine::Export {

// Degrees clockwise (0, 90, 180 or 270) that turn the upright page back to
// the way it lay in the source: the PDF page's /Rotate for a page written
// upright.
int SourceTurnDegrees(IBatchPage* page);

// The PDF matrix ("a b c d e f cm") that takes the upright page's space
// (points, origin bottom left) to the space of the page as it lay, for a
// turn of SourceTurnDegrees; empty for no turn.
std::string UprightToSourceMatrix(const CDocPage& page, int turnDegrees);

// The PDF matrix that takes the straightened page's space (points, origin
// bottom left, the page as it lay) to the space of the source page, which the
// page preparation turned by SourceStraightenedDegrees to straighten it;
// empty when it was not turned.
std::string StraightenedToSourceMatrix(double widthPoints, double heightPoints, double degrees);

// The PDF matrix that takes the source page's space to the straightened
// page's (the inverse of StraightenedToSourceMatrix); empty when the page was
// not turned.
std::string SourceToStraightenedMatrix(double widthPoints, double heightPoints, double degrees);

// The angle (degrees, clockwise) the page's scan was turned by before its
// analysis; 0 for a page not straightened.
double SourceStraightenedDegrees(IBatchPage* page);

} // namespace Engine::Export
