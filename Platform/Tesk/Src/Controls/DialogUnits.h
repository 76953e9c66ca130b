// Dialog units: the templates' measure of places and sizes, from the
// average letter width and the height of the dialog's font.
#pragma once

namespace Tesk::Detail {

// Pixels = units x BaseX / 4 across and units x BaseY / 8 down, times Scale,
// rounded to the nearest pixel with halves away from zero. BaseX and BaseY
// are measured as the platform measures them, in the template's font at the
// template's own size; Scale is the ratio of the dialog's font size to that
// size, so that the whole dialog grows with its font as one picture.
struct CDialogUnits {
    int BaseX = 1;
    int BaseY = 1;
    double Scale = 1.0;
    int X(int units) const;
    int Y(int units) const;
};

} // namespace Tesk::Detail
