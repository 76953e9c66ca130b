// calvex-texttopdf: the CUPS filter of the queue "PDF-Calvex-3.0" for text
// files: the text on A4 pages in a monospaced font, drawn with cairo, whose
// PDF keeps the characters' Unicode values (a text extractor reads them
// back), written to standard output.
//
//   calvex-texttopdf JOB USER TITLE COPIES OPTIONS [FILE]
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A4 in points, its margin, and the font.
constexpr double pageWidth = 595.0;
constexpr double pageHeight = 842.0;
constexpr double margin = 56.0;
constexpr double fontSize = 10.0;
constexpr double lineHeight = 12.5;
// Characters of a line before it wraps (the font's advance is 0.6 em).
constexpr size_t lineLength = 80;
// The arguments of a job: the program, job id, user, title, copies, options, [file].
constexpr int jobArguments = 6;

cairo_status_t WriteOut(void*, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, stdout) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The lines of the text, long ones wrapped at lineLength characters (UTF-8 aware), tabs as blanks.
std::vector<std::string> Lines(std::istream& in) {
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string current;
        size_t characters = 0;
        for (char c : line) {
            if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
                if (characters == lineLength) {
                    lines.push_back(current);
                    current.clear();
                    characters = 0;
                }
                characters++;
            }
            current += c == '\t' ? ' ' : c;
        }
        lines.push_back(current);
    }
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < jobArguments || argc > jobArguments + 1) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return 1;
    }
    std::ifstream file;
    if (argc > jobArguments) {
        file.open(argv[jobArguments], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "ERROR: cannot read %s\n", argv[jobArguments]);
            return 1;
        }
    }
    const std::vector<std::string> lines = Lines(argc > jobArguments ? static_cast<std::istream&>(file) : std::cin);
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(WriteOut, nullptr, pageWidth, pageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, argv[3]);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, fontSize);
    double y = margin + fontSize;
    for (const std::string& line : lines) {
        if (y > pageHeight - margin) {
            cairo_show_page(cr);
            y = margin + fontSize;
        }
        cairo_move_to(cr, margin, y);
        cairo_show_text(cr, line.c_str());
        y += lineHeight;
    }
    cairo_show_page(cr);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "ERROR: %s\n", cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
