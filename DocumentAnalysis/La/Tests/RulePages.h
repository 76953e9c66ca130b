#pragma once

// Pages of rules and box-shaped letters drawn on the synthetic page, and the
// run-length body of such a page.

#include "TestSupport/SyntheticPage.h"
#include "TestSupport/SyntheticPageBody.h"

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
