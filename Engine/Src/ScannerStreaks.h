// Scanner streaks: a speck of dirt on a scanner's glass draws a thin straight
// line of ink along the whole scan, through the text. To the layout analysis
// such a line looks like a rule between two columns, so the letters on one
// side of it are cut off their line; to the recogniser it is a stroke of
// every letter it touches.
//
// A rule and a streak are told apart along their length: a rule between
// columns or around table cells has white on both sides (or meets other
// rules), while a streak runs through letters, so that ink lies right beside
// it on both sides again and again where it crosses a letter's strokes. And
// at its ends: a streak runs on to the scan's edges, through the margins'
// white, while a printed line that strokes cross (a chart's axis with its
// ticks, a table's rule or an underline that letters touch) ends inside the
// page.
// Erasing a streak paints its pixels the paper's grey, except where ink lies
// on both sides of it (a letter's stroke that the streak crosses stays whole).
//
// Top-level calls: FindScannerStreaks on the black-and-white form of a scan,
// then EraseScannerStreaks on its grey or colour image and on that form.
#pragma once

#include <vector>

struct Pix;

namespace Engine {

// A streak: a band of pixels across (columns of a vertical streak, rows of a
// horizontal one, first and last included) over its extent along the band.
struct CScannerStreak {
    bool Vertical = true;
    int AcrossFirst = 0;
    int AcrossLast = 0;
    int AlongFirst = 0;
    int AlongLast = 0;
};

// The streaks of a black-and-white image (1 bit a pixel, 1 ink) scanned at
// the resolution: bands of ink at most a fiftieth of an inch wide that run
// unbroken over at least two fifths of the page's length (or width) and on
// to its edges (lighter spots aside), beside which ink lies on both sides,
// in letter-sized runs, at several places.
std::vector<CScannerStreak> FindScannerStreaks(Pix* binary, int resolution);

// The ink count of each column of a black-and-white image (1 bit a pixel, 1
// ink), as Leptonica's pixCountPixelsByColumn counts it; empty for an image
// of another depth.
std::vector<int> ColumnInkCounts(Pix* binary);

// Paints the streaks out of the image (8-bit grey or 32-bit colour, of the
// binary's size) with the paper's colour beside each pixel, and out of the
// black-and-white form, except where that form shows ink on both sides of
// the band.
void EraseScannerStreaks(Pix* image, Pix* binary, const std::vector<CScannerStreak>& streaks);

} // namespace Engine
