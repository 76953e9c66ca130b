#pragma once

// Pages of rules and box-shaped letters drawn on the synthetic page, and the
// run-length body of such a page.

#include <cstdint>
#include <vector>

#include "Src/RunLength/RLEImageBody.h"
#include "TestSupport/SyntheticPage.h"

inline OxObj::CPtr<CRLEImageBody> BodyOfPage(const CSyntheticPage& page) {
    OxObj::CPtr<CRLEImageBody> body(new CRLEImageBody(page.Width(), page.Height()));
    std::vector<RLELine::CRun> row;
    for (int y = 0; y < page.Height(); y++) {
        row.clear();
        for (const auto& run : page.Row(y)) {
            row.push_back(RLELine::CRun{static_cast<std::int16_t>(run.first), static_cast<std::int16_t>(run.second)});
        }
        row.push_back(RLELine::Terminator);
        body->AppendRow(row.data());
    }
    return body;
}

// A box-shaped letter "o" of w x h with the stroke.
inline void BoxRing(CSyntheticPage& page, int left, int top, int w, int h, int stroke) {
    page.FillRect(left, top, left + w, top + stroke);
    page.FillRect(left, top + h - stroke, left + w, top + h);
    page.FillRect(left, top, left + stroke, top + h);
    page.FillRect(left + w - stroke, top, left + w, top + h);
}

// A word of count box rings with the gap between them; returns its right end.
inline int BoxWord(CSyntheticPage& page, int left, int top, int count, int w, int h, int stroke, int gap) {
    int x = left;
    for (int i = 0; i < count; i++) {
        BoxRing(page, x, top, w, h, stroke);
        x += w + gap;
    }
    return x - gap;
}
