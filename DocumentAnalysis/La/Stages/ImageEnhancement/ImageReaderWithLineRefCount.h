#pragma once

// The row cache through which every reader of the enhancement takes rows from
// a host image: a row that several windows or passes use at the same time is
// read from the host once and given back to the host when its last user
// releases it.

#include <unordered_map>

#include "Host/Image.h"
#include "OxObj/Exception.h"
#include "OxObj/Object.h"

namespace ImageEnhancement {

template <class T>
struct CRowReaderOf;
template <>
struct CRowReaderOf<Image::CGrayColor> {
    using Type = Image::IGrayImageReader;
};
template <>
struct CRowReaderOf<Image::CRGBColor> {
    using Type = Image::IRGBImageReader;
};

} // namespace ImageEnhancement

template <class T>
class CImageReaderWithLineRefCount : public ImageEnhancement::CRowReaderOf<T>::Type {
public:
    using TReader = typename ImageEnhancement::CRowReaderOf<T>::Type;

    explicit CImageReaderWithLineRefCount(TReader* hostReader) : reader(hostReader) {
        if (hostReader == nullptr) {
            OX_INTERNAL_ERROR();
        }
    }

    // The cached row y; the first user's request reads it from the host.
    const T* GetRow(int y) override {
        auto found = uses.find(y);
        if (found != uses.end()) {
            found->second.count++;
            return found->second.row;
        }
        const T* row = reader->GetRow(y);
        uses.emplace(y, CUse{1, row});
        return row;
    }
    // One user is done with row y; the last one gives it back to the host.
    // A row nobody holds is internal error "Map" 258.
    void ReleaseRow(int y) override {
        auto found = uses.find(y);
        if (found == uses.end()) {
            OX_INTERNAL_ERROR_AT("Map", 258);
            return;
        }
        if (--found->second.count == 0) {
            uses.erase(found);
            reader->ReleaseRow(y);
        }
    }
    // How many users hold row y (0 when it is not cached).
    int GetUseCount(int y) const {
        auto found = uses.find(y);
        return found == uses.end() ? 0 : found->second.count;
    }

private:
    struct CUse {
        int count;
        const T* row;
    };
    OxObj::CPtr<TReader> reader;
    std::unordered_map<int, CUse> uses;
};

using CGrayRowCache = CImageReaderWithLineRefCount<Image::CGrayColor>;
using CRGBRowCache = CImageReaderWithLineRefCount<Image::CRGBColor>;

namespace ImageEnhancement {

// A row cache over the image's reader of the pixel type; null when the image
// offers no such reader.
template <class T>
OxObj::CPtr<CImageReaderWithLineRefCount<T>> MakeRowCache(Image::IImage* image) {
    OxObj::CPtr<Image::IImageReader> reader = image->GetReader();
    auto* typed = dynamic_cast<typename CRowReaderOf<T>::Type*>(reader.Get());
    if (typed == nullptr) {
        OX_INTERNAL_ERROR();
        return OxObj::CPtr<CImageReaderWithLineRefCount<T>>();
    }
    return OxObj::CPtr<CImageReaderWithLineRefCount<T>>(new CImageReaderWithLineRefCount<T>(typed));
}

} // namespace ImageEnhancement
