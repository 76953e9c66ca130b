// Helpers of the host tests: creation by name, regions from rectangles and
// checks that a call raises an internal or a check error.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "EngineHost/EngineHost.h"
#include "OxObj/Exception.h"

namespace EngineHost::Testing {

using EngineHost::DrawDocument;
using EngineHost::PictureOf;
using EngineHost::TPicture;

template <class I>
OxObj::CPtr<I> Create(const WCHAR* name) {
    return OxObj::CreateObject<I>(name);
}

inline OxObj::CPtr<Image::IImageServices> Services() { return Create<Image::IImageServices>(u"Image.ImageServices"); }


OxObj::CPtr<Image::IRegion> RegionOf(std::initializer_list<OxObj::CRect> rects);
std::vector<OxObj::CRect> RectsOf(const Image::IRegion* region);

// Whether the call raised an internal error (the exception is deleted).
bool RaisesInternalError(const std::function<void()>& call);
// Whether the call raised a check error (the exception is deleted).
bool RaisesCheckError(const std::function<void()>& call);

} // namespace EngineHost::Testing

namespace OxObj {
inline void PrintTo(const CRect& rect, std::ostream* out) {
    *out << "(" << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom << ")";
}
inline void PrintTo(const CPoint& point, std::ostream* out) { *out << "(" << point.x << "," << point.y << ")"; }
} // namespace OxObj
