// Redacted areas of a page whose image is turned keep covering their content.
#include <gtest/gtest.h>

#include <cmath>

#include "Host/MarkedAreas.h"

namespace {

CMarkedArea Redacted(const OxObj::CRect& rect) {
    CMarkedArea area;
    area.Id = 7;
    area.Kind = MAK_Redacted;
    area.Rect = rect;
    return area;
}

// True only if a single area holds the whole of the place, since the intersection must equal it. A
// partial overlap does not count, nor do two areas that cover the place only together.
bool Covers(const std::vector<CMarkedArea>& areas, const OxObj::CRect& place) {
    for (const CMarkedArea& area : areas) {
        OxObj::CRect inside;
        if (inside.Intersect(area.Rect, place) && inside == place) {
            return true;
        }
    }
    return false;
}

TEST(MarkedAreas, ATurnedPageKeepsItsRedactedContentCovered) {
    // A 400 x 200 image; the area from (10, 20) to (110, 60).
    const OxObj::CSize size(400, 200);
    const OxObj::CRect marked(10, 20, 110, 60);
    // A half turn maps x to 400 - x and y to 200 - y, so 10..110 becomes 290..390 and 20..60
    // becomes 140..180. Clockwise, x becomes 200 - y and y becomes the old x: 140..180 by 10..110.
    // Counter-clockwise gives 20..60 by 290..390.
    struct Case {
        int quarterTurns;
        std::vector<OxObj::CRect> places; // where the content may be now
    } const cases[] = {
            {2, {OxObj::CRect(290, 140, 390, 180)}},
            // Clockwise and counter-clockwise: both are covered.
            {1, {OxObj::CRect(140, 10, 180, 110), OxObj::CRect(20, 290, 60, 390)}},
            {3, {OxObj::CRect(140, 10, 180, 110), OxObj::CRect(20, 290, 60, 390)}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.quarterTurns);
        // Built anew for each case, because the call changes the list in place.
        std::vector<CMarkedArea> areas{Redacted(marked)};
        CoverTurnedRedactions(areas, size, item.quarterTurns);
        for (const OxObj::CRect& place : item.places) {
            EXPECT_TRUE(Covers(areas, place));
        }
    }
}

TEST(MarkedAreas, AStraightenedPageKeepsTheTurnedCornersCoveredAndStampsStay) {
    const OxObj::CSize size(1000, 1000);
    CMarkedArea stamp = Redacted(OxObj::CRect(600, 600, 700, 650));
    stamp.Kind = MAK_Stamp;
    std::vector<CMarkedArea> areas{Redacted(OxObj::CRect(100, 100, 500, 200)), stamp};
    CoverTurnedRedactions(areas, size, 0, 2.0);
    // The pixel of each corner turned by two degrees either way about the centre lies inside.
    const double radians = 2.0 * 3.14159265358979323846 / 180;
    for (const double sign : {1.0, -1.0}) {
        for (const int x : {100, 500}) {
            for (const int y : {100, 200}) {
                // For the corner (100, 100) both distances are -400. With sign 1 it lands in pixel
                // (114, 86), above the old top edge, and with sign -1 in (86, 114), left of the
                // old left edge, so the unchanged rectangle would fail.
                const double dx = x - 500.0;
                const double dy = y - 500.0;
                const int turnedX =
                        static_cast<int>(std::floor(500 + dx * std::cos(radians) - sign * dy * std::sin(radians)));
                const int turnedY =
                        static_cast<int>(std::floor(500 + sign * dx * std::sin(radians) + dy * std::cos(radians)));
                EXPECT_TRUE(Covers({areas[0]}, OxObj::CRect(turnedX, turnedY, turnedX + 1, turnedY + 1)))
                        << x << "," << y << " sign " << sign;
            }
        }
    }
    EXPECT_EQ(areas[1].Rect, stamp.Rect);
    EXPECT_EQ(areas.size(), 2u);
}

} // namespace
