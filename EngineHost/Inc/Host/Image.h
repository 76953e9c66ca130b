// Images of the host: information, row readers and writers, fetchers.
#pragma once

#include "Host/ImageTypes.h"
#include "OxObj/Object.h"

namespace Image {

// Size, resolution and colour kind of an image.
class IImageInfo : public virtual OxObj::IObject {
public:
    virtual int GetColorKind() const = 0;            // slot 0: TColorKind
    virtual int GetBitsPerPixel() const = 0;         // slot 1: 1, 8 or 24
    virtual int GetWidth() const = 0;                // slot 2
    virtual int GetHeight() const = 0;               // slot 3: the number of lines
    virtual int GetHorizontalResolution() const = 0; // slot 4: dots per inch
    virtual int GetVerticalResolution() const = 0;   // slot 5: dots per inch
};

// Common base of the row readers: a row handed out stays valid until it is
// released; several rows may be held at once, and a row taken twice must be
// released twice.
class IImageReader : public virtual OxObj::IObject {
public:
    virtual void ReleaseRow(int y) = 0; // slot 0
};

// Black-and-white rows as run-length pairs ended by RLETerminator.
class IRLEImageReader : public IImageReader {
public:
    virtual const CRLEPair* GetRow(int y) = 0; // slot 1
};

// Grey rows: width bytes, 0 black, 255 white.
class IGrayImageReader : public IImageReader {
public:
    virtual const CGrayColor* GetRow(int y) = 0; // slot 1
};

// Colour rows: width pixels of blue, green, red.
class IRGBImageReader : public IImageReader {
public:
    virtual const CRGBColor* GetRow(int y) = 0; // slot 1
};

// Common base of the row writers: take a row buffer, fill it, commit it,
// release it. A row may be rewritten.
class IImageWriter : public virtual OxObj::IObject {
public:
    virtual void ReleaseRow(int y) = 0; // slot 0
};

// Black-and-white rows: the buffer holds GetRowCapacity pairs; CommitRow
// takes the end of the written pairs (the terminator included).
class IRLEImageWriter : public IImageWriter {
public:
    virtual CRLEPair* GetRow(int y) = 0;                    // slot 1
    virtual int GetRowCapacity() const = 0;                 // slot 2: pairs a row buffer holds
    virtual void CommitRow(int y, const CRLEPair* end) = 0; // slot 3
};

class IGrayImageWriter : public IImageWriter {
public:
    virtual CGrayColor* GetRow(int y) = 0; // slot 1
    virtual void CommitRow(int y) = 0;     // slot 2
};

class IRGBImageWriter : public IImageWriter {
public:
    virtual CRGBColor* GetRow(int y) = 0; // slot 1
    virtual void CommitRow(int y) = 0;    // slot 2
};

// An image. The reader and writer are those of the image's colour kind:
// IRLEImageReader/Writer for black-and-white, IGray… for grey, IRGB… for colour.
class IImage : public virtual OxObj::IObject {
public:
    virtual IImageInfo* GetInfo() = 0;                 // slot 0: never null
    virtual int GetColorKind() const = 0;              // slot 1: TColorKind
    virtual OxObj::CPtr<IImageReader> GetReader() = 0; // slot 2: a new reader of the image's kind
    virtual OxObj::CPtr<IImageWriter> GetWriter() = 0; // slot 3: a new writer of the image's kind
    virtual int GetKindSetting() const = 0;            // slot 4: a value the image's kind gives meaning to (0 default)
    virtual void SetKindSetting(int value) = 0;        // slot 5
};

// Where a fetcher delivers the rows it makes.
class IGrayRowSink : public virtual OxObj::IObject {
public:
    virtual CGrayColor* GetRowBuffer(int y) = 0; // slot 0: the writable row y
    virtual bool RowDone(int y) = 0;             // slot 1: completes row y; false stops the fetch
};

class IRGBRowSink : public virtual OxObj::IObject {
public:
    virtual CRGBColor* GetRowBuffer(int y) = 0; // slot 0
    virtual bool RowDone(int y) = 0;            // slot 1
};

// Makes the rows of an image on demand; the host asks for each row once, in
// any order.
class IGrayImageFetcher : public virtual OxObj::IObject {
public:
    virtual bool FetchLine(int y, IGrayRowSink* sink) = 0; // slot 0: returns what RowDone returned
};

class IRGBImageFetcher : public virtual OxObj::IObject {
public:
    virtual bool FetchLine(int y, IRGBRowSink* sink) = 0; // slot 0
};

} // namespace Image
