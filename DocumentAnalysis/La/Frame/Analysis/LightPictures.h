// The pictures drawn in light greys or light flat colours, found on the page's
// grey or colour image. The analysis image is black and white, cut at a mid
// grey: a pencil sketch's strokes (greys of 160 to 230), a program window's
// light flat panels and a chart's flat bars or area in a grey at or above the
// cut turn white there, so nothing of them reaches the picture stage but a few
// dark marks. On the grey image such a picture is an area that
// is no paper and holds next to no ink: cells of the page lighter than ink and
// darker than paper, away from any inked cell (a text line's blurred edge is
// near its ink). Its grey texture tells it from a tint behind text or a shade of
// the paper: a drawing's cells are light strokes on paper, a flat picture has
// flat panels of more than one tone, or a solid shape of one flat tone with no
// ink in it (a chart's bars, the area under its curve), while a tinted box is
// one even tone around its text or filling its box, and a shade fades through
// every tone.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "Host/Image.h"
#include "OxObj/Geometry.h"

class CLightPictures {
public:
    // tones is the page's grey or colour image (or null), the analysed image
    // being imageWidth pixels wide at resolution pixels an inch.
    CLightPictures(Image::IImage* tones, int imageWidth, int resolution);

    // Whether the page has an image the light pictures can be found on.
    bool CanRead() const { return tones != nullptr; }
    // The light pictures' rectangles within rect, both in the analysed
    // image's pixels. Given photographs, the pictures found by their tones
    // changing from cell to cell (pale and dark photographs) go there instead.
    std::vector<OxObj::CRect> Find(const OxObj::CRect& rect, std::vector<OxObj::CRect>* photographs = nullptr) const;

private:
    // What a cell of the grey image holds, in pixels.
    struct CCell {
        int light = 0;
        // Light pixels well below the paper.
        int deep = 0;
        // Light pixels of a clear colour.
        int coloured = 0;
        // Mid-grey pixels of a flat panel (white on the black-and-white
        // image), counted as light; 0 in any other cell.
        int mid = 0;
        int ink = 0;
        // Pixels darker than the black-and-white image's cut by more than
        // a paper's grain.
        int dark = 0;
        // Pixels as dark as a printed letter's core.
        int black = 0;
        int paper = 0;
        int sum = 0;
    };
    // The cells of a rectangle of the grey image, row by row.
    struct CGrid {
        int columns = 0;
        int rows = 0;
        int cellArea = 0;
        std::vector<CCell> cells;
        std::vector<unsigned char> light;
        // The mean grey of a cell.
        int ToneOf(size_t index) const { return cells[index].sum / cellArea; }
    };
    // A group of light cells near each other, in cells.
    struct CGroup {
        OxObj::CRect bounds;
        std::vector<int> members;
    };

    CGrid Measure(const OxObj::CRect& rect) const;
    // Marks the cells that are light: enough of their pixels between ink and
    // paper, and no inked cell beside them.
    static void MarkLight(CGrid& grid);
    static std::vector<CGroup> Group(const CGrid& grid);
    // Whether the group's grey texture is a picture's: light strokes on paper,
    // flat panels of more than one tone, or coloured panels of more than one
    // tone.
    static bool HasPictureTexture(const CGrid& grid, const CGroup& group);
    // Whether the cell is light and filled (not a stroke on paper).
    static bool IsPanel(const CGrid& grid, size_t index);
    // The bounds (in cells) of the group's panels that change tone from cell
    // to cell, when enough of them do over a spread of tones, as a
    // photograph's do: no tint (one tone) and no shade (a slow fade).
    static std::optional<OxObj::CRect> PhotographIn(const CGrid& grid, const CGroup& group);
    // The photographs in tones darker than the black-and-white image's cut (a
    // night sky, a dark wall), in cells: groups of filled dark cells whose tones
    // change from cell to cell over a spread of tones, filling their bounds with
    // next to no paper between them. The black-and-white image makes such a
    // photograph a black field with specks, or speckle, that reads as letters.
    // A photograph taken in low light, flat greys about the cut, is one too:
    // its cells are dark or mid-tone panels, its tones change by a few levels
    // from cell to cell.
    static std::vector<OxObj::CRect> DarkPhotographs(const CGrid& grid);
    // Whether the cell is filled with tones darker than the cut, with next to
    // no paper in it.
    static bool IsDarkPanel(const CGrid& grid, size_t index);
    // Whether the cell is filled with mid tones about the cut, darker than
    // ink's limit, with next to no paper and no letter's black core in it: a
    // photograph taken in low light.
    static bool IsMidPanel(const CGrid& grid, size_t index);
    // Whether the cell's tone differs by step levels or more from the cell
    // right of it or the one below it, where that cell is alike (of the same
    // kind of cells).
    static bool StepsFrom(const CGrid& grid, size_t index, const std::function<bool(size_t)>& alike, int step);
    // Whether most of the group's cells are panels with panels all round.
    static bool IsSolid(const CGrid& grid, const CGroup& group);
    // Whether next to no cell within the group (between its members along
    // its row and its column) is inked.
    static bool IsEmptyOfInk(const CGrid& grid, const CGroup& group);

    Image::IImage* tones = nullptr;
    int width = 0;
    int height = 0;
    // Analysed image pixels per grey image pixel, in 1/1024.
    int scale = 1024;
    // The side of a cell, in grey image pixels.
    int cell = 0;
    // Half an inch in grey image pixels: a picture's smallest side.
    int smallestSide = 0;

    friend class CLightPicturesTestAccess;
};
