// The file formats the image services' format check knows. The host knows
// none of its own: the library that reads a format registers it while it is
// loaded (the engine registers IF_PDF), so "Image.ImageServices" stays one
// class owned by the host whichever libraries are loaded.
#pragma once

#include "Host/ImageServices.h"

namespace EngineHost {

// Makes a new object of a format, holding one reference.
using TCreateImageFormat = OxObj::CPtr<Image::IImageFormat> (*)();

// Enters the format under its number; a number already entered is an
// internal error (two libraries would read the same format).
void RegisterImageFormat(int format, TCreateImageFormat creator);
// Withdraws the format; a number not entered is an internal error.
void UnregisterImageFormat(int format);

// Registers T (an Image::IImageFormat) for the lifetime of the object: a
// static object of the library that reads the format.
template <class T>
class CRegisterImageFormat {
public:
    explicit CRegisterImageFormat(int format_) : format(format_) { RegisterImageFormat(format, &Create); }
    ~CRegisterImageFormat() { UnregisterImageFormat(format); }
    CRegisterImageFormat(const CRegisterImageFormat&) = delete;
    CRegisterImageFormat& operator=(const CRegisterImageFormat&) = delete;

private:
    static OxObj::CPtr<Image::IImageFormat> Create() { return OxObj::CPtr<Image::IImageFormat>(new T); }
    int format;
};

} // namespace EngineHost
