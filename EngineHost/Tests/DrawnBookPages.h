// What the book pages drawn by tests of the layout library and of the engine
// hold: a page with running titles, an open book of two turned pages and a
// contents page. Each test draws them its own way (a page picture, a PDF that is
// scanned); the texts and the turns are the same.
#pragma once

#include <string>
#include <vector>

namespace HostTesting {

// The running header (the chapter title left, the page number right) and the
// page number at the foot.
inline const char* const RunningHeaderTitle = "Chapter Three: The River Survey";
inline const char* const RunningHeaderNumber = "127";
inline const char* const RunningFooterNumber = "128";

// The turns of an open book's left and right page (degrees, clockwise), each
// about its own centre.
inline constexpr double SpreadLeftTurn = 0.6;
inline constexpr double SpreadRightTurn = -0.5;

// A contents page: its heading and its entries, each a title and a page number.
struct CContentsEntry {
    std::string title;
    std::string number;
};

inline const char* const ContentsHeading = "Contents";

inline std::vector<CContentsEntry> ContentsEntries() {
    static const char* const titles[] = {"Introduction",
                                         "The River Survey",
                                         "Water Levels in Spring",
                                         "The Team and Its Stations",
                                         "Banks Along the Valley",
                                         "Data and Methods",
                                         "Patterns of Flow",
                                         "A Wide Field",
                                         "Notes on Each Season",
                                         "Marks and Measures",
                                         "Summary",
                                         "Index"};
    std::vector<CContentsEntry> entries;
    int page = 1;
    for (int i = 0; i < 12; i++) {
        entries.push_back({titles[i], std::to_string(page)});
        page += 7 + 3 * i;
    }
    return entries;
}

} // namespace HostTesting
