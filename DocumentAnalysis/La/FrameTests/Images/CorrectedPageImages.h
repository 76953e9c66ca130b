#pragma once

// Host page documents for the corrected-image tests: pages of known text drawn with
// Qt and then bent as a photographed open book, or faded column by column; reading a
// host image back, its ink bands and its text through the recogniser.

#include <string>
#include <vector>

#include "Host/ImageServices.h"

// The lines every page shows, one a text line of the drawing.
const std::vector<std::string>& CorrectedPageLines();

struct CPageDrawing {
    int Width = 1500;
    int Height = 1500;
    int Lines = 12;  // the first lines of CorrectedPageLines
    int Bend = 0;    // rows the right end of every line is lifted by, growing as x cubed
    double Skew = 0; // degrees the page is turned clockwise about its centre
    bool Colour = false;
    // The darkness of the print falls from 1 at the left edge to Fade at the right.
    double Fade = 1.0;
};

// A grey (or colour) page document at 300 dpi.
OxObj::CPtr<Image::IImageDocument> DrawCorrectedPage(const CPageDrawing& drawing);

// The grey values of a grey or colour host image (colour as its luma), row by row.
std::vector<std::vector<int>> GreyRows(Image::IImage* image);

// Bands of rows holding ink (a pixel darker than half grey): first and last row.
struct CInkBand {
    int Top;
    int Bottom;
};
std::vector<CInkBand> InkBands(const std::vector<std::vector<int>>& rows);

// The page's text as the recogniser reads it, and its error rate against the lines
// drawn (runs of white space count as one space).
double ReadingErrorRate(Image::IImage* image, int lineCount);
