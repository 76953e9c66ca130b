#pragma once

// A counted holder of one line of a grey or colour image: it takes the line from the
// image's line reader when it is made and hands it back when the last holder lets go,
// so a stage can keep a few lines of an image at hand (a ring of lines around the
// current one) and share them.

#include "Host/Image.h"
#include "OxObj/Exception.h"
#include "OxObj/Object.h"

// The host's line reader of a pixel type.
template <class T>
struct CLineReaderOf;

template <>
struct CLineReaderOf<Image::CGrayColor> {
    using TReader = Image::IGrayImageReader;
};

template <>
struct CLineReaderOf<Image::CRGBColor> {
    using TReader = Image::IRGBImageReader;
};

template <class T>
class CLineWrapper : public OxObj::CObject {
public:
    using TReader = typename CLineReaderOf<T>::TReader;

    // Takes a reference to the reader and asks it for the line. A null reader is an
    // internal error ("Object" 252).
    CLineWrapper(int lineNumber, TReader* lineReader) : reader(lineReader), lineNumber(lineNumber) {
        if (reader.IsNull()) {
            OX_INTERNAL_ERROR_AT("Object", 252);
            return;
        }
        line = reader->GetRow(lineNumber);
    }
    CLineWrapper(const CLineWrapper&) = delete;
    CLineWrapper& operator=(const CLineWrapper&) = delete;

    int LineNumber() const { return lineNumber; }
    // The pixels of the line, owned by the reader.
    const T* Line() const { return line; }

protected:
    // Hands the line back to the reader, then lets the reader go.
    ~CLineWrapper() override {
        if (!reader.IsNull()) {
            reader->ReleaseRow(lineNumber);
        }
    }

private:
    OxObj::CPtr<TReader> reader;
    int lineNumber;
    const T* line = nullptr;
};

using CGrayLineWrapper = CLineWrapper<Image::CGrayColor>;
using CRGBLineWrapper = CLineWrapper<Image::CRGBColor>;
