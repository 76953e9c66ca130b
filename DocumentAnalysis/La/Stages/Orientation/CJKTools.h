#pragma once

// The quarter turn of a page on which vertical text becomes horizontal: a page of
// width W and height H becomes a page of width H and height W. A pixel (x, y) of the
// unturned page lies at (y, W - 1 - x) on the turned page; a rectangle (left, top,
// right, bottom), right and bottom exclusive, becomes (top, W - right, bottom,
// W - left), and a turned rectangle (l, t, r, b) maps back to (W - b, l, W - t, r).
//
// Every tool takes the turned page's rectangle as its reference: its height is the
// unturned page's width W.

#include "Export/RectangularArea.h"
#include "Host/Region.h"
#include "OxObj/Geometry.h"
#include "Page/Images/ImagePreprocessingData.h"
#include "Page/Images/ImagesAndObjectsStore.h"
#include "Core/Objects/ImageObject.h"
#include "Core/Regions/RegionN.h"
#include "Page/Results/FoundBlock.h"
#include "Page/Results/FoundTableBlock.h"
#include "Core/Types/SplitPoint.h"

// The unturned page's width that a turned reference rectangle stands for.
inline int QuarterTurnReferenceWidth(const OxObj::CRect& turnedPage) { return turnedPage.bottom - turnedPage.top; }

// A rectangle of the unturned page on the turned page, and back.
OxObj::CRect TurnRectQuarter(const OxObj::CRect& turnedPage, const OxObj::CRect& rect);
OxObj::CRect TurnRectBack(const OxObj::CRect& turnedPage, const OxObj::CRect& rect);

// Replaces a region of the unturned page by its turned form, rectangle by rectangle.
void RotateRegionQuarterTurn(const OxObj::CRect& turnedPage, Rgn::CRegion& region);
// The same for a region object of the host.
void TurnHostRegion(const OxObj::CRect& turnedPage, Image::IRegion* region);
// Adds the rectangles of a turned region, mapped back, to the output region.
void TurnRegionBack(const OxObj::CRect& turnedPage, const Rgn::CRegion& region, Rgn::CRegion& out);

// Every split point of the turned page, mapped back, appended to the output: the
// intervals mapped back, the direction exchanged, the quality kept, a horizontal
// cut at p becoming a vertical one at W - p. Internal error "CJKTools" 67 unless
// the output is empty and the input is not.
void RotateSplitPointsQuarterTurn(const OxObj::CRect& turnedPage, const OxObj::CArray<OxObj::CPtr<CSplitPoint>>& points,
                                  OxObj::CArray<OxObj::CPtr<CSplitPoint>>& out);
// Appends a turned copy of every gradient separator of the source list to the
// target list: the rectangle turned, flags, quality and value kept, the vertical
// flag toggled.
void RotateGradientSeparatorsQuarterTurn(const OxObj::CRect& turnedPage, const CImageObjectList& source,
                                         CImageObjectList& target);
// A found text, table or picture block of the turned page as a new block of the
// unturned page: its region mapped back; a text block keeps its type and inversion
// and turns its vertical flag over; a table is rebuilt by TurnFoundTableBack.
// Barcodes are internal errors ("CJKTools" 56), other kinds too (59).
OxObj::CPtr<CFoundBlock> TurnFoundBlockBack(const OxObj::CRect& turnedPage, const CFoundBlock& block);
// A found table of the turned page rebuilt on the unturned page: its rectangle and
// borders mapped back, its rows becoming columns (left to right) and its columns
// rows (top to bottom), each boundary a band of 2 pixels across the table with the
// quality 15, every cell added again over the boundaries that enclose it, its
// rectangle mapped back; the grid is built.
OxObj::CPtr<CFoundBlock> TurnFoundTableBack(const OxObj::CRect& turnedPage, const CFoundTableBlock& table);

// The preprocessing data of the unturned page for the turned page: a new record with
// the matrix-print region and the closing region (with its radius) turned when they
// are not empty, a turned duplicate of every texture description (in order; a
// missing one stays missing) and the same resolution. Internal error "Errors" 128
// when a duplicate is not a texture description.
OxObj::CPtr<CImagePreprocessingData> TurnPreprocessingData(const OxObj::CRect& turnedPage,
                                                           const CImagePreprocessingData& source);

// The page of the request store turned a quarter so that vertical text reads
// horizontally: a new image document of the turned page image (white where the
// turn leaves nothing), the request region turned onto it, the preprocessing data
// turned (empty data when there is none) and a new store over the turned document
// prepared in full (letters and words of both directions, white objects, solid and
// dotted rules; lowResolution and legacyOption as the request sets them), with the
// request store's gradient separators turned into it. The request region lies in
// page pixels; internal error "CJKTools" 90 when its bounding rectangle is not empty
// and leaves the page image, 583 and 584 when the turned image does not have the
// page's height as its width and its width as its height, "Object" 252 for a host
// object that cannot be made.
struct CTurnedRequestPage {
    OxObj::CPtr<Image::IImageDocument> Document;
    OxObj::CPtr<CImagePreprocessingData> PreprocessingData;
    OxObj::CPtr<CImagesAndObjectsStore> Store;
    Rgn::CRegion Region;
};
void PrepareRequestImagesAndObjects(const CImagesAndObjectsStore& requestStore, const Rgn::CRegion& requestRegion,
                                    CImagePreprocessingData* data, bool lowResolution, bool legacyOption,
                                    CTurnedRequestPage& out);
