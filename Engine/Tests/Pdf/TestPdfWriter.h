// Small PDF files written by the engine's tests and benchmarks.
#pragma once

#include <string>
#include <vector>

namespace EngineTesting {

struct CTestPage {
    int width = 72;      // points
    int height = 72;     // points
    std::string text;    // drawn in Helvetica 12 at (10, 20) when not empty
    bool redBox = false; // a red square in the lower left corner
    int rotate = 0;      // the page's /Rotate
    // More content operators; the page's resources hold the fonts /F1
    // (Helvetica), /F2 (Times-Roman), /F3 (Courier), /F4 (Helvetica-Bold)
    // and /F5 (Helvetica-Oblique), the shading /Sh1 (red
    // to blue, left to right) and the tiling pattern /P1.
    std::string content;
    // /F2's text map gives each letter but z as the next one ("Uif" for
    // "The"): its words read as junk while the glyphs drawn are right.
    bool scrambledF2 = false;
    // Else, when not empty: /F2's text map as its ranges ("<41> <5A> <E041>"
    // gives the capitals private-use codes), the same for every page.
    std::string f2TextMap;
};

// A letter-size page of a heading in bold (/F4, 18 points) over prose in /F1
// (12 points) with "simply" and "wind settled" in /F5 (oblique), a line of
// its own in bold and a plain last line; text: what it shows.
CTestPage BoldAndItalicPage(std::string& text);

// Writes a PDF of the pages.
void WritePdf(const std::string& path, const std::vector<CTestPage>& pages);
// Writes a PDF of the objects (object i + 1 is objects[i]; 1 is the
// catalogue) with its cross-reference table.
void WritePdfObjects(const std::string& path, const std::vector<std::string>& objects);

// A stream object of the dictionary's keys (its length added) and the data.
std::string PdfStream(const std::string& dictionary, const std::string& data);
// Form objects numbered from first on, depth deep, each drawing the next
// (/F) fanout times; the last fills fanout small squares: fanout^depth fills
// in all from one "/F Do" of the first.
std::vector<std::string> NestedForms(int first, int depth, int fanout);

} // namespace EngineTesting
