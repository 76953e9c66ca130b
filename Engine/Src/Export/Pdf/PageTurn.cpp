#include "PageTurn.h"

#include <cmath>
#include <cstdio>

#include "BatchPage.h"

namespace Engine::Export {

int SourceTurnDegrees(IBatchPage* page) {
    IAnalysisPage* layoutPage = page->GetLayoutPage();
    switch (layoutPage != nullptr ? layoutPage->GetRotationCode() : Image::RC_None) {
    case Image::RC_Turn90:
        // Turned a quarter clockwise to be read: it lay a quarter counter-clockwise.
        return 270;
    case Image::RC_TurnMinus90:
        return 90;
    case Image::RC_Turn180:
        return 180;
    default:
        return 0;
    }
}

std::string UprightToSourceMatrix(const CDocPage& page, int turnDegrees) {
    const double width = PixelsToPoints(page.Width, page.Resolution);
    const double height = PixelsToPoints(page.Height, page.Resolution);
    // A point (x, y) of the upright page goes to (a x + c y + e, b x + d y + f).
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    switch (turnDegrees) {
    case 90: // the source shows the upright page turned a quarter clockwise
        a = 0, b = -1, c = 1, d = 0, e = 0, f = width;
        break;
    case 180:
        a = -1, b = 0, c = 0, d = -1, e = width, f = height;
        break;
    case 270:
        a = 0, b = 1, c = -1, d = 0, e = height, f = 0;
        break;
    default:
        return std::string();
    }
    char text[160];
    std::snprintf(text, sizeof(text), "%.4f %.4f %.4f %.4f %.4f %.4f cm\n", a, b, c, d, e, f);
    return text;
}

std::string StraightenedToSourceMatrix(double widthPoints, double heightPoints, double degrees) {
    if (degrees == 0) {
        return std::string();
    }
    // The scan was turned clockwise as it is seen; back is counter-clockwise,
    // the positive turn of PDF space, about the page's centre.
    const double radians = degrees * M_PI / 180;
    const double cosine = std::cos(radians), sine = std::sin(radians);
    const double centreX = widthPoints / 2, centreY = heightPoints / 2;
    const double e = centreX - cosine * centreX + sine * centreY;
    const double f = centreY - sine * centreX - cosine * centreY;
    char text[200];
    std::snprintf(text, sizeof(text), "%.6f %.6f %.6f %.6f %.4f %.4f cm\n", cosine, sine, -sine, cosine, e, f);
    return text;
}

std::string SourceToStraightenedMatrix(double widthPoints, double heightPoints, double degrees) {
    // A turn about the page's centre is undone by the opposite turn about it.
    return StraightenedToSourceMatrix(widthPoints, heightPoints, -degrees);
}

double SourceStraightenedDegrees(IBatchPage* page) {
    const auto* batchPage = dynamic_cast<const CBatchPage*>(page);
    return batchPage != nullptr ? batchPage->GetStraightenedDegrees() : 0;
}

} // namespace Engine::Export
