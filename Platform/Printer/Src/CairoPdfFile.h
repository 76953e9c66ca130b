// A PDF file drawn with cairo and put in place only when it is whole.
//
// The drawing goes through a checked stream (Win::CReplacementFile); Finish()
// checks the drawing's status and every write before the file replaces its
// target, so that a refused drawing or a full disk is an error and never a
// cut file.
#pragma once

#include <cairo.h>

#include <string>

#include "Win/ReplacementFile.h"

namespace Printer::Detail {

class CCairoPdfFile {
public:
    // Starts a PDF file of pages of the given size in points.
    CCairoPdfFile(const std::string& target, double width, double height);
    ~CCairoPdfFile();
    CCairoPdfFile(const CCairoPdfFile&) = delete;
    CCairoPdfFile& operator=(const CCairoPdfFile&) = delete;

    cairo_t* Context() const { return context; }
    // Empty while the drawing and its writes went well; else what failed.
    std::string Failure() const;
    // Ends the file and puts it in place; false (with Failure()) when
    // anything failed, the target then being left as it was.
    bool Finish();

private:
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length);
    void Close();

    Win::CReplacementFile file;
    cairo_surface_t* surface = nullptr;
    cairo_t* context = nullptr;
    std::string drawingFailure;
};

} // namespace Printer::Detail
