#pragma once

// Pictures drawn on the pages of the picture tests: a photograph-like grey picture and
// line drawings, each filling the rectangle it is given.

#include <QImage>
#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QPainterPath>

#include "Export/RectangularArea.h"

// The same numbers on every run: a linear congruential sequence, each number below
// the range asked for.
class CDrawnRandom {
public:
    explicit CDrawnRandom(unsigned seed) : seed(seed) {}
    int operator()(int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % static_cast<unsigned>(range));
    }

private:
    unsigned seed;
};

// A photograph-like picture: overlapping blots of many greys.
inline void DrawGreyPicture(QImage& image, const CRectangularArea& rect) {
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    CDrawnRandom next(12345);
    for (int i = 0; i < 900; i++) {
        const int radius = 8 + next(40);
        const int x = rect.left + radius + next(rect.Width() - 2 * radius);
        const int y = rect.top + radius + next(rect.Height() - 2 * radius);
        const int grey = next(220);
        painter.setBrush(QColor(grey, grey, grey));
        painter.drawEllipse(QPoint(x, y), radius, radius);
    }
}

// A meadow seen from above: short dark blades at every angle, as dense as a lawn,
// down to the rectangle's bottom edge.
inline void DrawGrass(QImage& image, const CRectangularArea& rect) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    CDrawnRandom next(7);
    for (int i = 0; i < 6000; i++) {
        const int length = 8 + next(24);
        const double angle = next(360) * 3.14159265 / 180.0;
        const int x = rect.left + next(rect.Width());
        const int y = rect.top + next(rect.Height());
        const int dx = static_cast<int>(length * std::cos(angle));
        const int dy = static_cast<int>(length * std::sin(angle));
        const int grey = next(120);
        painter.setPen(QPen(QColor(grey, grey, grey), 2 + next(2)));
        const QPoint to(std::clamp<int>(x + dx, rect.left, rect.right - 1),
                        std::clamp<int>(y + dy, rect.top, rect.bottom - 1));
        painter.drawLine(QPoint(x, y), to);
    }
}

// A line drawing: a frame, a circle and diagonals in strokes of a few pixels.
inline void DrawFramedDrawing(QImage& image, const CRectangularArea& rect) {
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 5));
    painter.setBrush(Qt::NoBrush);
    const QRect r(rect.left + 10, rect.top + 10, rect.Width() - 20, rect.Height() - 20);
    painter.drawRect(r);
    painter.drawEllipse(r.adjusted(60, 60, -60, -60));
    painter.drawLine(r.topLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomLeft());
}

// A line drawing with no frame, in thin pen strokes as an illustration is drawn: a
// house on a ground line, a tree beside it and a sun whose rays reach out to the
// rectangle's corner. Its parts stand apart from each other and many strokes are one
// or two pixels wide, broken where the anti-aliasing leaves them lighter than half grey.
inline void DrawThinLineDrawing(QImage& image, const CRectangularArea& rect) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const double w = rect.Width();
    const double h = rect.Height();
    const auto at = [&](double x, double y) { return QPointF(rect.left + x * w, rect.top + y * h); };
    // The ground, across the whole width, and a few tufts of grass under it.
    painter.setPen(QPen(Qt::black, 2.0));
    painter.drawLine(at(0.0, 0.97), at(1.0, 0.97));
    for (double x = 0.05; x < 1.0; x += 0.11) {
        painter.drawLine(at(x, 0.97), at(x + 0.01, 1.0));
        painter.drawLine(at(x + 0.02, 0.97), at(x + 0.015, 1.0));
    }
    // The house: walls, roof, door and two windows with their bars.
    painter.setPen(QPen(Qt::black, 2.5));
    painter.drawRect(QRectF(at(0.10, 0.50), at(0.50, 0.97)));
    QPainterPath roof;
    roof.moveTo(at(0.06, 0.52));
    roof.lineTo(at(0.30, 0.28));
    roof.lineTo(at(0.54, 0.52));
    painter.drawPath(roof);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawRect(QRectF(at(0.26, 0.72), at(0.34, 0.97)));
    for (double x : {0.14, 0.38}) {
        const QRectF window(at(x, 0.60), at(x + 0.08, 0.70));
        painter.drawRect(window);
        painter.drawLine(QPointF(window.center().x(), window.top()), QPointF(window.center().x(), window.bottom()));
        painter.drawLine(QPointF(window.left(), window.center().y()), QPointF(window.right(), window.center().y()));
    }
    // The tree: a trunk and a crown of loops.
    painter.setPen(QPen(Qt::black, 2.0));
    painter.drawLine(at(0.72, 0.97), at(0.72, 0.62));
    painter.drawLine(at(0.75, 0.97), at(0.75, 0.62));
    painter.setPen(QPen(Qt::black, 1.5));
    for (int i = 0; i < 7; i++) {
        const double x = 0.62 + 0.035 * (i % 4);
        const double y = 0.40 + 0.08 * (i / 4) + 0.02 * (i % 2);
        painter.drawEllipse(QRectF(at(x, y), at(x + 0.12, y + 0.12)));
    }
    // The sun in the upper right corner, its rays thin and far out.
    painter.drawEllipse(QRectF(at(0.84, 0.08), at(0.94, 0.22)));
    painter.setPen(QPen(Qt::black, 1.2));
    const QPointF sun = at(0.89, 0.15);
    for (int i = 0; i < 8; i++) {
        const double angle = i * 3.14159265 / 4;
        const QPointF from = sun + QPointF(std::cos(angle) * 0.07 * w, std::sin(angle) * 0.10 * h);
        const QPointF to = sun + QPointF(std::cos(angle) * 0.11 * w, std::sin(angle) * 0.15 * h);
        painter.drawLine(from, to);
    }
    // A bird or two in the sky, the leftmost touching the rectangle's left edge.
    for (const QPointF& bird : {at(0.0, 0.05), at(0.20, 0.12), at(0.45, 0.03)}) {
        QPainterPath wing;
        wing.moveTo(bird);
        wing.quadTo(bird + QPointF(0.02 * w, -0.03 * h), bird + QPointF(0.04 * w, 0));
        wing.quadTo(bird + QPointF(0.06 * w, -0.03 * h), bird + QPointF(0.08 * w, 0));
        painter.drawPath(wing);
    }
}

// The bounds of the pixels darker than half grey inside the rectangle: what of a drawn
// picture the binarised page shows.
inline CRectangularArea InkBounds(const QImage& image, const CRectangularArea& rect) {
    CRectangularArea bounds;
    for (int y = rect.top; y < rect.bottom; y++) {
        const uchar* row = image.constScanLine(y);
        for (int x = rect.left; x < rect.right; x++) {
            if (row[x] < 128) {
                bounds.Union(bounds, CRectangularArea(x, y, x + 1, y + 1));
            }
        }
    }
    return bounds;
}
