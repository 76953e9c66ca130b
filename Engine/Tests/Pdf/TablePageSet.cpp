/*
 * Draws sample report pages as PDF content operators and records, beside each table, the cells
 * that should be found in it. A page function works from top to bottom: Prose, Line and DrawTable
 * take the height to start at and return the height below what they drew, so a change higher up
 * moves what follows. Heights are points counted down from the page's top, and Text, Rule and Box
 * turn them into PDF coordinates. A table is first laid out as a CTablePlan, which DrawTable draws
 * and records in one pass, so ink and truth come from the same strings.
 */
#include "TablePageSet.h"

#include <algorithm>
#include <cstdio>

namespace EngineTesting {

namespace {

constexpr double pageWidth = 612;
// PDF counts y upwards from the bottom edge while the layout here counts downwards, so Text, Rule
// and Box subtract from this height. The page functions repeat 612 by 792 as literals; a page of
// another height would have its content shifted.
constexpr double pageHeight = 792;
// Body text and table text sizes of a report, in points, and their line
// pitch (one fifth more than the size).
constexpr double proseSize = 10;
constexpr double tableSize = 9;
constexpr double linePitch = 1.2;
// The white above and below the text of a table row, in points.
constexpr double cellPadding = 2.5;
// The white between a cell's edge and its text, in points.
constexpr double cellInset = 3;

// Helvetica's advance widths of the printable ASCII letters, in thousandths
// of the em (from its font metrics).
const int helveticaWidths[95] = {278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,
                                 556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,
                                 1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,
                                 667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,
                                 333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,
                                 556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};

// Adds up the widths letter by letter without kerning, which is how a viewer advances through one
// Tj string. "Q1" at size 9 is (778 + 556) * 9 / 1000 = 12.006 points. Right and centred alignment
// and the line breaks of Prose rest on this sum, so the size given here must be the one given to
// Text.
double TextWidth(const std::string& text, double size) {
    double width = 0;
    for (char code : text) {
        // Codes outside the 95 printable ASCII letters, negative char values among them, count as
        // 556, the width of a digit, and never index the table.
        const int index = code - ' ';
        width += index >= 0 && index < 95 ? helveticaWidths[index] : 556;
    }
    return width * size / 1000;
}

// Writes plain decimals because a PDF number may not have an exponent; positions are thereby
// rounded to a hundredth of a point.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The content operators of a text at (x, top of its line), in Helvetica.
std::string Text(double x, double top, const std::string& text, double size) {
    // Brackets and the backslash have a meaning of their own inside a bracketed PDF string, so
    // each gets a backslash in front. The extra backslashes are not drawn, so widths are measured
    // on the text as it was before.
    std::string escaped;
    for (char code : text) {
        if (code == '(' || code == ')' || code == '\\') {
            escaped += '\\';
        }
        escaped += code;
    }
    // The baseline lies nine tenths of the size below the line's top: size 10 at top 72 gives 792
    // - 72 - 9 = 711.
    const double baseline = pageHeight - top - size * 0.9;
    return "BT /F1 " + Number(size) + " Tf " + Number(x) + " " + Number(baseline) + " Td (" + escaped + ") Tj ET\n";
}

// Both ends are heights from the top of the page. No operator here sets a stroke colour, so the
// rules come out in PDF's initial black.
std::string Rule(double x1, double y1, double x2, double y2, double width) {
    return Number(width) + " w " + Number(x1) + " " + Number(pageHeight - y1) + " m " + Number(x2) + " " +
           Number(pageHeight - y2) + " l S\n";
}

// A PDF rectangle starts at its lower left corner, so the height is subtracted along with the top.
// The closing 0 g sets the fill back to black; without it the text that follows would be drawn in
// the box's grey.
std::string Box(double x, double top, double width, double height, double grey) {
    return Number(grey) + " g " + Number(x) + " " + Number(pageHeight - top - height) + " " + Number(width) + " " +
           Number(height) + " re f 0 g\n";
}

// Gives at least one line: an empty text is one empty line, so a row of empty cells still gets the
// height of a line of text. A line break at the very end adds an empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    lines.push_back(text.substr(start));
    return lines;
}

// Prose of a report filling lines of the width from top on; the top of the
// line after it.
const char* const proseWords[] = {
        "the",     "survey", "shows",    "that",    "regional", "figures",   "differ",    "widely",  "between",
        "years",   "and",    "several",  "sectors", "report",   "their",     "emissions", "in",      "detail",
        "while",   "others", "give",     "totals",  "only",     "for",       "each",      "country", "measured",
        "against", "the",    "previous", "period",  "of",       "reporting", "under",     "common",  "rules"};

// Fills each line with as many words as its measured width allows. The 36 words run in a cycle
// from a place set by the seed: seed 1 starts at index 7, "widely". Each line takes 12 points, so
// four lines from 72 return 120.
double Prose(std::string& content, double left, double top, double width, int lines, int seed) {
    size_t word = static_cast<size_t>(seed) * 7;
    for (int line = 0; line < lines; line++) {
        std::string text;
        while (true) {
            const std::string next = proseWords[word % std::size(proseWords)];
            const std::string longer = text.empty() ? next : text + " " + next;
            // The word that does not fit is not used up and opens the next line, as the counter
            // moves only once a word is taken. A width too small for a single word gives empty
            // lines, not an endless loop.
            if (TextWidth(longer, proseSize) > width) {
                break;
            }
            text = longer;
            word++;
        }
        // The full stop comes after the width test, so the last line may run up to 2.78 points
        // past the width.
        content += Text(left, top, line + 1 == lines ? text + "." : text, proseSize);
        top += proseSize * linePitch;
    }
    return top;
}

// Which lines DrawTable adds: none; one on every cell edge outside a span; or thick ones above and
// below the table, a thinner one under the header and a thin one under each spanning cell.
enum TRules { TR_None, TR_Grid, TR_Booktabs };

// A table as the page draws it. A cell text "<" is covered by the cell on
// its left (a column span); '\n' separates the lines of a cell.
struct CTablePlan {
    double Left = 72;
    double Top = 72;
    // One width per column, in points. Cells are matched to them by index, so a row may not have
    // more entries than there are widths, and "<" entries count.
    std::vector<double> Widths;
    // A spanning cell is centred whatever the letter of its column.
    std::string Align; // 'l', 'r' or 'c' per column
    std::vector<std::vector<std::string>> Rows;
    // Texts in these rows stand on the row's bottom, and the booktabs header rule runs below the
    // last of them, so the count may not exceed the number of rows.
    int HeaderRows = 1;
    TRules Rules = TR_None;
};

// Counts the cell itself and the unbroken run of "<" to its right. In the row "", "2019", "<",
// "2020", "<", "Change", column 1 gives 2 and column 0 gives 1.
int SpanOf(const CTablePlan& plan, size_t row, size_t column) {
    int span = 1;
    while (column + span < plan.Rows[row].size() && plan.Rows[row][column + span] == "<") {
        span++;
    }
    return span;
}

// Draws the table; the top of the white below it. The cells go to truth.
double DrawTable(std::string& content, const CTablePlan& plan, CTruthTable& truth) {
    // There is one edge more than there are columns: widths 128, 68 and 68 from 72 give 72, 200,
    // 268 and 336, so column c lies between edges c and c + 1.
    std::vector<double> edges = {plan.Left};
    for (double width : plan.Widths) {
        edges.push_back(edges.back() + width);
    }
    const double right = edges.back();
    double top = plan.Top;
    std::vector<double> rowEdges = {top};
    const double pitch = tableSize * linePitch;
    for (size_t row = 0; row < plan.Rows.size(); row++) {
        // The tallest cell must be known before any cell of the row is drawn, since header texts
        // are placed from the row's bottom. One line makes a row of 10.8 + 5 = 15.8 points, three
        // lines one of 37.4.
        size_t lineCount = 1;
        for (const std::string& text : plan.Rows[row]) {
            lineCount = std::max(lineCount, Lines(text).size());
        }
        const double height = lineCount * pitch + 2 * cellPadding;
        for (size_t column = 0; column < plan.Rows[row].size(); column++) {
            const std::string& text = plan.Rows[row][column];
            // The cell on the left has already been drawn across this column and recorded with its
            // span.
            if (text == "<") {
                continue;
            }
            const int span = SpanOf(plan, row, column);
            const double cellLeft = edges[column] + cellInset;
            // For a spanning cell this is the edge of the last column it covers: "2019" on the
            // spanning-headers page is centred between 203 and 333.
            const double cellRight = edges[column + span] - cellInset;
            const std::vector<std::string> lines = Lines(text);
            // Headers stand on the row's bottom, body cells on its top.
            double lineTop = top + cellPadding +
                             (row < static_cast<size_t>(plan.HeaderRows) ? (lineCount - lines.size()) * pitch : 0);
            const char align = span > 1 ? 'c' : plan.Align[column];
            for (const std::string& line : lines) {
                const double width = TextWidth(line, tableSize);
                const double x = align == 'l'   ? cellLeft
                                 : align == 'r' ? cellRight - width
                                                : (cellLeft + cellRight - width) / 2;
                content += Text(x, lineTop, line, tableSize);
                lineTop += pitch;
            }
            // An empty cell leaves no ink to find, so it gets no truth entry; the corner above
            // "Product" is such a cell.
            if (!text.empty()) {
                std::string joined;
                for (const std::string& line : lines) {
                    joined += (joined.empty() ? "" : " ") + line;
                }
                // Rows and columns count from 0, header rows included. The row span is 1 because a
                // plan has no mark for merging rows.
                truth.Cells.push_back({static_cast<int>(row), static_cast<int>(column), 1, span, joined});
            }
            // The inset at both ends leaves 6 points between the rules of neighbouring groups, so
            // that each rule shows which columns belong together.
            if (plan.Rules == TR_Booktabs && span > 1) {
                content += Rule(edges[column] + cellInset, top + height, edges[column + span] - cellInset, top + height,
                                0.4);
            }
        }
        top += height;
        rowEdges.push_back(top);
    }
    if (plan.Rules == TR_Grid) {
        for (size_t row = 0; row < rowEdges.size(); row++) {
            content += Rule(plan.Left, rowEdges[row], right, rowEdges[row], 0.5);
        }
        // Vertical rules are drawn row by row, so that one row can leave out an edge that another
        // row needs. The outer right edge has no cell of its own, hence the size test before a
        // cell is read.
        for (size_t column = 0; column < edges.size(); column++) {
            for (size_t row = 0; row < plan.Rows.size(); row++) {
                // No rule through a cell that spans the edge.
                const bool inside = column > 0 && column < plan.Rows[row].size() && plan.Rows[row][column] == "<";
                if (!inside) {
                    content += Rule(edges[column], rowEdges[row], edges[column], rowEdges[row + 1], 0.5);
                }
            }
        }
    } else if (plan.Rules == TR_Booktabs) {
        content += Rule(plan.Left, rowEdges.front(), right, rowEdges.front(), 1);
        // rowEdges[n] is the bottom of the first n rows, so this is the edge between header and
        // body.
        content += Rule(plan.Left, rowEdges[plan.HeaderRows], right, rowEdges[plan.HeaderRows], 0.5);
        content += Rule(plan.Left, rowEdges.back(), right, rowEdges.back(), 1);
    }
    // Leaves 9 points of white under the table; callers add their own gap to it.
    return top + tableSize;
}

// A caption or note line; the top of the line after it.
double Line(std::string& content, double left, double top, const std::string& text) {
    content += Text(left, top, text, tableSize);
    return top + tableSize * linePitch;
}

// Makes a figure from the seed alone by reading the product's bits at different shifts; unsigned
// arithmetic wraps, so large seeds are defined too. Seed 0 gives the value 0 and, with four
// digits, "1,000". The shift 3 * i + 7 has to stay below 32, which allows at most nine digits.
std::string Figure(int seed, int digits, int decimals) {
    unsigned value = static_cast<unsigned>(seed) * 2654435761u;
    std::string text;
    for (int i = 0; i < digits; i++) {
        // The first digit falls in 1 to 9, so a figure has no leading zero and keeps its number of
        // digits.
        text += static_cast<char>('0' + (i == 0 ? 1 + (value >> 5) % 9 : (value >> (3 * i + 7)) % 10));
    }
    // Thousands separated by commas.
    for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3) {
        // Going from right to left keeps the places still to come valid: six digits get a comma at
        // 3, four digits at 1, three digits none.
        text.insert(static_cast<size_t>(at), ",");
    }
    // The decimals come after the commas, or they would be counted into the groups of three.
    if (decimals > 0) {
        text += ".";
        for (int i = 0; i < decimals; i++) {
            text += static_cast<char>('0' + (value >> (2 * i + 1)) % 10);
        }
    }
    return text;
}

// Several page functions index this by row. The narrow-columns page uses all twelve names, so more
// rows there need more names here.
const char* const countries[] = {"Austria", "Belgium", "Bulgaria", "Croatia", "Cyprus",  "Czechia",
                                 "Denmark", "Estonia", "Finland",  "France",  "Germany", "Greece"};

// The columns add up to 468 points, the width of the prose, so the grid reaches both margins of
// 72. The prose ends at 120, the caption starts at 132 and the table at 132 + 10.8 + 4 = 146.8.
CTablePage RuledPage() {
    CTablePage page{"ruled", {612, 792}, {}};
    std::string& content = page.Page.content;
    double top = Prose(content, 72, 72, 468, 4, 1) + 12;
    top = Line(content, 72, top, "Table 1: Sales by region, in thousands of euros") + 4;
    CTablePlan plan;
    plan.Top = top;
    plan.Widths = {120, 70, 70, 70, 70, 68};
    plan.Align = "lrrrrr";
    plan.Rules = TR_Grid;
    plan.Rows.push_back({"Region", "2016", "2017", "2018", "2019", "Change %"});
    for (int row = 0; row < 8; row++) {
        std::vector<std::string> cells = {countries[row]};
        for (int column = 0; column < 4; column++) {
            // With fewer than ten columns, row * 10 + column gives each cell of this block a seed
            // of its own.
            cells.push_back(Figure(row * 10 + column, 4, 0));
        }
        cells.push_back(Figure(row + 50, 1, 1));
        plan.Rows.push_back(cells);
    }
    page.Tables.emplace_back();
    top = DrawTable(content, plan, page.Tables.back()) + 12;
    Prose(content, 72, top, 468, 5, 2);
    return page;
}

// The plan keeps the default TR_None, so only white and alignment part the columns. The figures
// differ in length from column to column, and being set to the right they share their right edge.
CTablePage BorderlessPage() {
    CTablePage page{"borderless", {612, 792}, {}};
    std::string& content = page.Page.content;
    double top = Prose(content, 72, 72, 468, 5, 3) + 12;
    top = Line(content, 72, top, "Table 2: Population and area of the member states") + 6;
    CTablePlan plan;
    plan.Top = top;
    plan.Widths = {130, 90, 80, 80, 80};
    plan.Align = "lrrrr";
    plan.Rows.push_back({"Country", "Population", "Area km2", "Density", "Share %"});
    for (int row = 0; row < 10; row++) {
        plan.Rows.push_back({countries[row], Figure(row + 3, 5, 0), Figure(row + 17, 6, 0), Figure(row + 29, 3, 1),
                             Figure(row + 41, 1, 2)});
    }
    page.Tables.emplace_back();
    top = DrawTable(content, plan, page.Tables.back()) + 12;
    Prose(content, 72, top, 468, 6, 4);
    return page;
}

// The three-line headers set the height of the header row: "Sector" starts 21.6 points lower and
// "Number of facilities" 10.8 lower, so that all end on the same line. In the body it is the other
// way round: a two-line label makes a row of 26.6 points, and the figures stay beside its first
// line.
CTablePage MultiLineHeaderPage() {
    CTablePage page{"multi-line-headers", {612, 792}, {}};
    std::string& content = page.Page.content;
    double top = Prose(content, 72, 72, 468, 3, 5) + 12;
    top = Line(content, 72, top, "Table 3: Releases and transfers by sector") + 6;
    CTablePlan plan;
    plan.Top = top;
    plan.Widths = {140, 82, 82, 82, 82};
    plan.Align = "lrrrr";
    plan.Rules = TR_Booktabs;
    plan.Rows.push_back({"Sector", "Emissions\nto air\nkg/year", "Emissions\nto water\nkg/year",
                         "Waste\ntransferred\nt/year", "Number of\nfacilities"});
    const char* const sectors[] = {"Energy\nproduction", "Metals",          "Minerals",
                                   "Chemical\nindustry", "Paper and\nwood", "Intensive\nlivestock",
                                   "Food and\nbeverages"};
    for (int row = 0; row < 7; row++) {
        plan.Rows.push_back({sectors[row], Figure(row + 61, 6, 0), Figure(row + 71, 4, 0), Figure(row + 81, 5, 1),
                             Figure(row + 91, 3, 0)});
    }
    page.Tables.emplace_back();
    top = DrawTable(content, plan, page.Tables.back()) + 12;
    Prose(content, 72, top, 468, 4, 6);
    return page;
}

// "Q1" and "Q2" each occur twice, so only the year spanning above tells their columns apart.
CTablePage SpanningHeaderPage() {
    CTablePage page{"spanning-headers", {612, 792}, {}};
    std::string& content = page.Page.content;
    double top = Prose(content, 72, 72, 468, 4, 7) + 12;
    top = Line(content, 72, top, "Table 4: Quarterly output, in tonnes") + 6;
    CTablePlan plan;
    plan.Top = top;
    plan.Widths = {128, 68, 68, 68, 68, 68};
    plan.Align = "lrrrrr";
    plan.Rules = TR_Booktabs;
    // Puts the header rule below the quarters; with the default of 1 it would run between the
    // years and the quarters.
    plan.HeaderRows = 2;
    plan.Rows.push_back({"", "2019", "<", "2020", "<", "Change"});
    plan.Rows.push_back({"Product", "Q1", "Q2", "Q1", "Q2", "%"});
    const char* const products[] = {"Wheat", "Barley", "Maize", "Oats", "Rye", "Rapeseed"};
    for (int row = 0; row < 6; row++) {
        plan.Rows.push_back({products[row], Figure(row + 101, 4, 0), Figure(row + 111, 4, 0), Figure(row + 121, 4, 0),
                             Figure(row + 131, 4, 0), Figure(row + 141, 1, 1)});
    }
    page.Tables.emplace_back();
    top = DrawTable(content, plan, page.Tables.back()) + 12;
    Prose(content, 72, top, 468, 5, 8);
    return page;
}

// The seven digit columns are 26 points wide, which leaves about 21 points of white between digits
// 5 points wide.
CTablePage NarrowColumnsPage() {
    CTablePage page{"narrow-columns", {612, 792}, {}};
    std::string& content = page.Page.content;
    double top = Prose(content, 72, 72, 468, 3, 9) + 12;
    top = Line(content, 72, top, "Table 5: Plants by size class") + 6;
    CTablePlan plan;
    plan.Top = top;
    plan.Widths = {100, 26, 26, 26, 26, 26, 26, 26, 50};
    plan.Align = "lrrrrrrrr";
    plan.Rows.push_back({"Country", "A", "B", "C", "D", "E", "F", "G", "Total"});
    for (int row = 0; row < 12; row++) {
        std::vector<std::string> cells = {countries[row]};
        int total = 0;
        for (int column = 0; column < 7; column++) {
            // Figure never gives 0 for a single digit, while this can. Row 0 gives 0, 3, 6, 9, 2,
            // 5, 8, and the last column holds their sum, 33.
            const int value = (row * 7 + column * 3) % 10;
            total += value;
            cells.push_back(std::to_string(value));
        }
        cells.push_back(std::to_string(total));
        plan.Rows.push_back(cells);
    }
    page.Tables.emplace_back();
    top = DrawTable(content, plan, page.Tables.back()) + 12;
    Prose(content, 72, top, 468, 4, 10);
    return page;
}

// The note and source lines follow the first table after just the 9 points that DrawTable leaves,
// in the table's own text size. They go to neither truth table.
CTablePage NotesAndSecondTablePage() {
    CTablePage page{"notes-and-second-table", {612, 792}, {}};
    std::string& content = page.Page.content;
    double top = Prose(content, 72, 72, 468, 3, 11) + 12;
    top = Line(content, 72, top, "Table 6: Employment by branch, thousands") + 6;
    CTablePlan first;
    first.Top = top;
    first.Widths = {150, 80, 80, 80};
    first.Align = "lrrr";
    first.Rules = TR_Booktabs;
    first.Rows.push_back({"Branch", "2018", "2019", "2020"});
    const char* const branches[] = {"Agriculture", "Industry", "Construction", "Trade", "Transport", "Services"};
    for (int row = 0; row < 6; row++) {
        first.Rows.push_back(
                {branches[row], Figure(row + 151, 3, 1), Figure(row + 161, 3, 1), Figure(row + 171, 3, 1)});
    }
    page.Tables.emplace_back();
    top = DrawTable(content, first, page.Tables.back());
    top = Line(content, 72, top, "Note: figures for 2020 are provisional and rounded to one decimal.");
    top = Line(content, 72, top, "Source: national statistical offices, labour force survey 2021.") + 14;
    top = Line(content, 72, top, "Table 7: Unemployment rate by age group, %") + 6;
    CTablePlan second;
    second.Top = top;
    second.Widths = {150, 80, 80, 80};
    second.Align = "lrrr";
    second.Rows.push_back({"Age group", "Men", "Women", "Total"});
    const char* const ages[] = {"15 to 24 years", "25 to 49 years", "50 to 64 years", "65 years or over"};
    for (int row = 0; row < 4; row++) {
        second.Rows.push_back({ages[row], Figure(row + 181, 1, 1), Figure(row + 191, 1, 1), Figure(row + 201, 1, 1)});
    }
    // The second table needs its own entry, and back() is asked for again because adding it may
    // move the first one in memory.
    page.Tables.emplace_back();
    top = DrawTable(content, second, page.Tables.back()) + 12;
    Prose(content, 72, top, 468, 4, 12);
    return page;
}

// A bar chart: axes, grid ticks with their values, bars and the years below.
void BarChart(std::string& content, double left, double top, double width, double height) {
    const double axisLeft = left + 30;
    const double axisBottom = top + height - 20;
    content += Rule(axisLeft, top, axisLeft, axisBottom, 0.8);
    content += Rule(axisLeft, axisBottom, left + width, axisBottom, 0.8);
    for (int tick = 0; tick <= 5; tick++) {
        // The top tick stands height - 30 above the axis, the same scale that the bars use, so a
        // bar's share can be read off the ticks.
        const double y = axisBottom - tick * (height - 30) / 5;
        content += Rule(axisLeft - 3, y, axisLeft, y, 0.5);
        const std::string label = std::to_string(tick * 20);
        // The label ends 5 points left of the axis, and starting 4 points above the tick centres
        // its 8-point line on it.
        content += Text(axisLeft - 5 - TextWidth(label, 8), y - 4, label, 8);
    }
    const int bars = 6;
    const double slot = (width - 40) / bars;
    for (int bar = 0; bar < bars; bar++) {
        const double x = axisLeft + 8 + bar * slot;
        // (bar * 3) % 7 runs through 0, 3, 6, 2, 5, 1, so the bars reach 30, 60, 90, 50, 80 and 40
        // percent.
        const double barHeight = (height - 30) * (0.3 + 0.1 * ((bar * 3) % 7));
        content += Box(x, axisBottom - barHeight, slot * 0.6, barHeight, 0.5);
        const std::string year = std::to_string(2014 + bar);
        content += Text(x + slot * 0.3 - TextWidth(year, 8) / 2, axisBottom + 4, year, 8);
    }
}

// Chart and table start at the same height, 134, the chart from 72 to 292 and the table from 320
// to 540, so chart labels and table rows lie side by side. The chart's numbers go to no truth
// table.
CTablePage ChartBesideTablePage() {
    CTablePage page{"chart-beside-table", {612, 792}, {}};
    std::string& content = page.Page.content;
    double top = Prose(content, 72, 72, 468, 4, 13) + 14;
    BarChart(content, 72, top, 220, 180);
    Line(content, 72, top + 186, "Figure 1: Recycling rate, % of waste");
    CTablePlan plan;
    plan.Left = 320;
    plan.Top = top;
    plan.Widths = {90, 65, 65};
    plan.Align = "lrr";
    plan.Rules = TR_Booktabs;
    plan.Rows.push_back({"Material", "Tonnes", "Rate %"});
    const char* const materials[] = {"Paper", "Glass", "Plastics", "Metals", "Wood", "Textiles", "Other"};
    for (int row = 0; row < 7; row++) {
        plan.Rows.push_back({materials[row], Figure(row + 211, 4, 0), Figure(row + 221, 2, 1)});
    }
    page.Tables.emplace_back();
    const double tableBottom = DrawTable(content, plan, page.Tables.back());
    Line(content, 320, tableBottom, "Table 8: Recycled waste by material");
    // The prose starts below whichever side reaches lower: 134 + 210 = 344 for the chart against
    // 269.4 + 24 = 293.4 for the table. Four more table rows would make the table decide.
    Prose(content, 72, std::max(top + 210, tableBottom + 24), 468, 5, 14);
    return page;
}

// The margin of 72, two columns of 222 and a gap of 24 end at 540. The table is just as wide as
// the left column, and the right column's prose, which starts again at the top, runs beside it at
// the same heights.
CTablePage TwoColumnPage() {
    CTablePage page{"two-column-text", {612, 792}, {}};
    std::string& content = page.Page.content;
    constexpr double columnWidth = 222;
    constexpr double rightColumn = 72 + columnWidth + 24;
    double top = Prose(content, 72, 72, columnWidth, 12, 15) + 10;
    top = Line(content, 72, top, "Table 9: Hours worked per week") + 6;
    CTablePlan plan;
    plan.Top = top;
    plan.Widths = {90, 66, 66};
    plan.Align = "lrr";
    plan.Rows.push_back({"Country", "Full time", "Part time"});
    for (int row = 0; row < 6; row++) {
        // The offset takes Cyprus to France, indexes 4 to 9.
        plan.Rows.push_back({countries[row + 4], Figure(row + 231, 2, 1), Figure(row + 241, 2, 1)});
    }
    page.Tables.emplace_back();
    top = DrawTable(content, plan, page.Tables.back()) + 10;
    Prose(content, 72, top, columnWidth, 14, 16);
    Prose(content, rightColumn, 72, columnWidth, 40, 17);
    return page;
}

// A figure with one decimal that may be negative: a change over the year.
std::string Change(int seed) {
    const std::string figure = Figure(seed, 1, 1);
    return seed % 3 == 0 ? "-" + figure : figure;
}

// A statistics office's release: a borderless table whose headers wrap over
// two lines above wide-set figure columns, a total row first, a row label
// over two lines, then a note and the source under the table, and prose.
CTablePage StatisticsReleasePage() {
    CTablePage page{"statistics-release", {612, 792}, {}};
    std::string& content = page.Page.content;
    double top = Prose(content, 72, 72, 468, 4, 18) + 12;
    top = Line(content, 72, top, "Table 10: Enterprises, persons employed and turnover by country, 2021") + 8;
    CTablePlan plan;
    plan.Top = top;
    plan.Widths = {118, 70, 70, 70, 70, 70};
    plan.Align = "lrrrrr";
    plan.Rows.push_back({"Country", "Enterprises\n(thousands)", "Persons\nemployed", "Turnover\nEUR million",
                         "Change\n%", "Share\n%"});
    // Fixed text, not worked out from the rows below. HeaderRows stays 1, so this row is laid out
    // as body.
    plan.Rows.push_back({"All countries", "24,318", "131,952", "8,744,120", "3.1", "100.0"});
    // One label takes two lines, so a single row of 26.6 points stands among rows of 15.8.
    const char* const labels[] = {"Austria", "Belgium", "Bulgaria", "Czechia", "Denmark", "Bosnia and\nHerzegovina",
                                  "Estonia", "Finland"};
    for (int row = 0; row < 8; row++) {
        plan.Rows.push_back({labels[row], Figure(row + 251, 3, 0), Figure(row + 261, 5, 0), Figure(row + 271, 6, 0),
                             Change(row + 281), Figure(row + 291, 1, 1)});
    }
    page.Tables.emplace_back();
    top = DrawTable(content, plan, page.Tables.back());
    top = Line(content, 72, top, "Note: enterprises with fewer than ten persons employed are estimated.");
    top = Line(content, 72, top, "Source: structural business statistics, annual enterprise survey.") + 14;
    Prose(content, 72, top, 468, 6, 19);
    return page;
}

// Row labels that wrap onto a second line (the branch names of an industry
// table) under a header rule, the figures on the label's first line.
CTablePage TwoLineLabelsPage() {
    CTablePage page{"two-line-labels", {612, 792}, {}};
    std::string& content = page.Page.content;
    double top = Prose(content, 72, 72, 468, 3, 20) + 12;
    top = Line(content, 72, top, "Table 11: Production index by branch, 2015 = 100") + 6;
    CTablePlan plan;
    plan.Top = top;
    plan.Widths = {170, 60, 60, 60, 60};
    plan.Align = "lrrrr";
    plan.Rules = TR_Booktabs;
    plan.Rows.push_back({"Branch", "2019", "2020", "2021", "2022"});
    const char* const branches[] = {"Mining and quarrying",
                                    "Manufacture of food\nproducts and beverages",
                                    "Textiles and clothing",
                                    "Manufacture of basic\nmetals",
                                    "Electricity, gas and\nsteam supply",
                                    "Water supply and waste",
                                    "Construction"};
    for (int row = 0; row < 7; row++) {
        plan.Rows.push_back({branches[row], Figure(row + 301, 3, 1), Figure(row + 311, 3, 1), Figure(row + 321, 3, 1),
                             Figure(row + 331, 3, 1)});
    }
    page.Tables.emplace_back();
    top = DrawTable(content, plan, page.Tables.back()) + 12;
    Prose(content, 72, top, 468, 5, 21);
    return page;
}

} // namespace

// Builds the pages afresh from fixed seeds, so two calls give equal pages. A new page function has
// to be added to this list to be part of the set.
std::vector<CTablePage> TablePageSet() {
    return {RuledPage(),
            BorderlessPage(),
            MultiLineHeaderPage(),
            SpanningHeaderPage(),
            NarrowColumnsPage(),
            NotesAndSecondTablePage(),
            ChartBesideTablePage(),
            TwoColumnPage(),
            StatisticsReleasePage(),
            TwoLineLabelsPage()};
}

} // namespace EngineTesting
