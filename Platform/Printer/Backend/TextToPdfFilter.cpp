// calvex-texttopdf: the CUPS filter of the queue "PDF-Calvex-3.0" for text
// files: the text on A4 pages in a monospaced font, drawn with cairo as the
// printer draws a printed text file (any encoding, every character, at most
// the printer's pages of a job), whose PDF keeps the characters' Unicode
// values (a text extractor reads them back), written to standard output.
// The text is read as a stream and each page goes out as it is drawn, so the
// filter's memory does not grow with the text. A text past the page limit
// fails the job with a message; the PDF then stops short of its end, so that
// the backend takes no cut document.
//
//   calvex-texttopdf JOB USER TITLE COPIES OPTIONS [FILE]
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "TextPages.h"

namespace {

// The arguments of a job: the program, job id, user, title, copies, options, [file].
constexpr int jobArguments = 6;

// Standard output, until the document is refused: then nothing more of it is written.
struct COutput {
    bool refused = false;
};

cairo_status_t WriteOut(void* closure, const unsigned char* data, unsigned int length) {
    if (static_cast<COutput*>(closure)->refused) {
        return CAIRO_STATUS_SUCCESS;
    }
    return std::fwrite(data, 1, length, stdout) == length ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

} // namespace

int main(int argc, char** argv) {
    using namespace Printer::Detail;
    if (argc < jobArguments || argc > jobArguments + 1) {
        std::fprintf(stderr, "Usage: %s job-id user title copies options [file]\n", argv[0]);
        return 1;
    }
    std::ios::sync_with_stdio(false);
    std::ifstream file;
    if (argc > jobArguments) {
        file.open(argv[jobArguments], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "ERROR: cannot read %s\n", argv[jobArguments]);
            return 1;
        }
    }
    COutput output;
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(WriteOut, &output, pageWidth, pageHeight);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, argv[3]);
    cairo_t* context = cairo_create(surface);
    const TTextPagesResult drawn =
            DrawTextPages(argc > jobArguments ? static_cast<std::istream&>(file) : std::cin, context,
                          [context] { return cairo_status(context) == CAIRO_STATUS_SUCCESS; });
    output.refused = drawn == TP_TooManyPages;
    const cairo_status_t drawing = cairo_status(context);
    cairo_destroy(context);
    cairo_surface_finish(surface);
    const cairo_status_t status = drawing != CAIRO_STATUS_SUCCESS ? drawing : cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (drawn == TP_TooManyPages) {
        std::fprintf(stderr, "ERROR: %s\n", TooManyPagesText("The text").c_str());
        return 1;
    }
    if (status != CAIRO_STATUS_SUCCESS || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "ERROR: the text cannot be printed: %s\n",
                     status != CAIRO_STATUS_SUCCESS ? cairo_status_to_string(status) : "the output cannot be written");
        return 1;
    }
    return 0;
}
