#pragma once

// Pages for the tests of the text-line stages, drawn with Qt at 300 dpi: text from
// strings in a real font, large letters, boxes and specks, binarised into a
// run-length body.

#include <QImage>
#include <QString>

#include "OxObj/Object.h"
#include "Core/RunLength/RLEImageBody.h"

// A line of count words of layout prose, the words picked by the seed.
QString SampleTextLine(int seed, int count);

class CRenderedTextPage {
public:
    static constexpr int Resolution = 300;

    CRenderedTextPage(int width, int height);

    // Text with its baseline at y, in a font of the given size in points (by default
    // a sans-serif one).
    void Text(int x, int baseline, const QString& text, int points,
              const QString& family = QStringLiteral("DejaVu Sans"));
    // The same in white (light text on a dark area).
    void WhiteText(int x, int baseline, const QString& text, int points);
    // A filled black rectangle.
    void Box(int left, int top, int right, int bottom);
    // The image to paint other shapes on.
    QImage& Canvas() { return image; }

    const QImage& Image() const { return image; }
    // The page binarised at half grey.
    OxObj::CPtr<CRLEImageBody> Body() const;

private:
    QImage image;
};
