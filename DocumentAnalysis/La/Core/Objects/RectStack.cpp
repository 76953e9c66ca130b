#include "Core/Objects/RectStack.h"

#include <algorithm>
#include <vector>

namespace {

// Appends with the merge of a touching rectangle of the same x interval.
void Append(CRectStack& stack, const OxObj::CRect& rect) {
    if (!stack.IsEmpty()) {
        OxObj::CRect& last = stack[stack.GetSize() - 1];
        if (last.bottom == rect.top && last.left == rect.left && last.right == rect.right) {
            last.bottom = rect.bottom;
            return;
        }
    }
    stack.Add(rect);
}

// The rectangle of the stack that covers row y, or null.
const OxObj::CRect* RectCoveringRow(const CRectStack& stack, int y) {
    for (const OxObj::CRect& rect : stack) {
        if (rect.top <= y && y < rect.bottom) {
            return &rect;
        }
    }
    return nullptr;
}

} // namespace

void AddRect(CRectStack& stack, const OxObj::CRect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    if (stack.IsEmpty() || rect.top >= stack[stack.GetSize() - 1].bottom) {
        Append(stack, rect);
        return;
    }
    // Sweep over the row bands bounded by every top and bottom of both operands.
    std::vector<int> rows{rect.top, rect.bottom};
    for (const OxObj::CRect& piece : stack) {
        rows.push_back(piece.top);
        rows.push_back(piece.bottom);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    CRectStack united;
    for (size_t i = 0; i + 1 < rows.size(); i++) {
        const int bandTop = rows[i];
        const int bandBottom = rows[i + 1];
        const OxObj::CRect* fromStack = RectCoveringRow(stack, bandTop);
        const bool fromRect = rect.top <= bandTop && bandTop < rect.bottom;
        if (fromStack == nullptr && !fromRect) {
            continue;
        }
        int left = fromRect ? rect.left : fromStack->left;
        int right = fromRect ? rect.right : fromStack->right;
        if (fromStack != nullptr && fromRect) {
            left = std::min(left, fromStack->left);
            right = std::max(right, fromStack->right);
        }
        Append(united, OxObj::CRect(left, bandTop, right, bandBottom));
    }
    stack = united;
}

void BridgeVerticalGaps(CRectStack& stack) {
    for (int i = stack.GetSize() - 1; i > 0; i--) {
        const OxObj::CRect upper = stack[i - 1];
        const OxObj::CRect lower = stack[i];
        if (upper.bottom == lower.top) {
            continue;
        }
        int left = std::max(upper.left, lower.left);
        int right = std::min(upper.right, lower.right);
        if (left > right) {
            std::swap(left, right);
        } else if (left == right) {
            left = right - 1;
        }
        stack.InsertAt(i, OxObj::CRect(left, upper.bottom, right, lower.top));
    }
}

bool RectStackContains(const CRectStack& stack, const OxObj::CRect& rect) {
    if (rect.left >= rect.right || rect.top >= rect.bottom) {
        return true;
    }
    int covered = rect.top;
    for (const OxObj::CRect& item : stack) {
        if (item.bottom <= covered) {
            continue;
        }
        if (item.top > covered || item.left > rect.left || item.right < rect.right) {
            return false;
        }
        covered = item.bottom;
        if (covered >= rect.bottom) {
            return true;
        }
    }
    return false;
}

int RectStackArea(const CRectStack& stack) {
    int area = 0;
    for (const OxObj::CRect& item : stack) {
        area += (item.right - item.left) * (item.bottom - item.top);
    }
    return area;
}
