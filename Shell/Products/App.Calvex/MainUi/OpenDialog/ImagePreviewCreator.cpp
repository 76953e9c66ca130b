#include "MainUi/OpenDialog/ImagePreviewCreator.h"

#include <cstdlib>
#include <utility>

#include "Engine/Engine.h"
#include "OxObj/Exception.h"
#include "OxObj/FileSystem.h"
#include "Base/Application/StartupMessages.h"
#include "Win/Types.h"

namespace {

const char* const sourceName = "Ui\\OpenDialog\\ImagePreviewCreator";

// The resolution the pages are first measured at.
constexpr OxObj::rational measureResolution(300);

// |b - a| of two rationals as a rational.
OxObj::rational Distance(const OxObj::rational& a, const OxObj::rational& b) {
    const std::int64_t numerator = static_cast<std::int64_t>(b.numerator) * a.denominator -
                                   static_cast<std::int64_t>(a.numerator) * b.denominator;
    const std::int64_t denominator = static_cast<std::int64_t>(a.denominator) * b.denominator;
    return OxObj::rational(numerator < 0 ? -numerator : numerator, denominator);
}

// 72 × pixels / points.
OxObj::rational FillResolution(int pixels, const OxObj::rational& points) {
    if (points.numerator == 0) {
        return OxObj::rational(0);
    }
    return OxObj::rational(72 * static_cast<std::int64_t>(pixels) * points.denominator,
                           static_cast<std::int64_t>(points.numerator));
}

} // namespace

bool CPdfPasswordCallbackBase::GetPassword(OxObj::CUnicodeString& password, bool permissions, int attempt) {
    OxObj::CString answer;
    const bool given = QueryPassword(answer, permissions, attempt);
    password = OxObj::CUnicodeString::FromUtf8(std::string_view(answer.Ptr(), answer.GetLength()));
    return given;
}

bool CHasPasswordCallback::QueryPassword(OxObj::CString&, bool, int) {
    asked = true;
    return false;
}

CImagePreviewCreator::~CImagePreviewCreator() { Close(); }

void CImagePreviewCreator::Close() { document = nullptr; }

bool CImagePreviewCreator::Open(const OxObj::CUnicodeString& path, OxObj::CUnicodeString& error) {
    Close();
    OxObj::CPtr<CHasPasswordCallback> callback(new CHasPasswordCallback);
    try {
        OxObj::CPtr<Image::IPDFReader> reader = OxObj::CreateObject<Image::IPDFReader>(Engine::PdfReaderName);
        reader->Open(document, path, callback.Get());
        if (document != nullptr && document->GetPageCount() > 0) {
            return true;
        }
        error = MSG_CV_IMAGE_CONTAINS_NO_PAGES.GetText();
    } catch (OxObj::CCheckException* exception) {
        error = callback->WasAsked() ? MSG_CV_FILE_PASSWORD_PROTECTED.GetText(OxObj::FileSystem::GetNameExt(path))
                                     : exception->GetErrorText();
        exception->Delete();
    } catch (OxObj::CException* exception) {
        OxObj::Warning(exception);
        exception->Delete();
    }
    Close();
    return false;
}

OxObj::CUnicodeString CImagePreviewCreator::GetFileName() const {
    return document != nullptr ? document->GetPath() : OxObj::CUnicodeString();
}

int CImagePreviewCreator::GetPageCount() const {
    if (document == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 108);
        return 0;
    }
    return document->GetPageCount();
}

OxObj::CPtr<Image::IPDFPage> CImagePreviewCreator::GetCheckedPage(int page) const {
    OxObj::CPtr<Image::IPDFPage> result;
    if (document == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 152);
        return result;
    }
    if (page < 0 || page >= document->GetPageCount()) {
        OX_INTERNAL_ERROR_AT(sourceName, 153);
        return result;
    }
    document->GetPage(page, result);
    if (result == nullptr || result->GetPixelRect(measureResolution).IsEmpty()) {
        OxObj::GenerateCheck(ERR_CV_CANT_ACCESS_PDF_FILE);
    }
    return result;
}

OxObj::rational CImagePreviewCreator::FitResolution(OxObj::rational width, OxObj::rational height,
                                                    OxObj::CSize maximal) {
    const OxObj::rational rx = FillResolution(maximal.cx, width);
    const OxObj::rational ry = FillResolution(maximal.cy, height);
    return rx >= ry ? ry : rx;
}

void CImagePreviewCreator::FitPage(Image::IPDFPage& page, OxObj::CSize maximal, OxObj::rational& resolution,
                                   OxObj::CRect& rect) const {
    OxObj::rational box[4];
    page.GetBox(box);
    const OxObj::rational w = Distance(box[0], box[2]);
    const OxObj::rational h = Distance(box[1], box[3]);
    const bool portrait = h > w;
    resolution = FitResolution(w, h, maximal);
    rect = page.GetPixelRect(resolution);
    const bool upright = rect.Height() >= rect.Width();
    if (upright != portrait) {
        // The page is shown turned by a quarter: fit it the other way round.
        resolution = FitResolution(h, w, maximal);
        rect = page.GetPixelRect(resolution);
    }
    if (rect.Width() > maximal.cx) {
        OX_INTERNAL_ERROR_AT(sourceName, 207);
    }
    if (rect.Height() > maximal.cy) {
        OX_INTERNAL_ERROR_AT(sourceName, 208);
    }
}

OxObj::CSize CImagePreviewCreator::GetPreviewSize(int page, OxObj::CSize maximal) const {
    if (document == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 120);
        return {};
    }
    OxObj::CPtr<Image::IPDFPage> pdfPage = GetCheckedPage(page);
    OxObj::rational resolution;
    OxObj::CRect rect;
    FitPage(*pdfPage, maximal, resolution, rect);
    return rect.Size();
}

CPreviewPicture CImagePreviewCreator::CreatePreviewBitmap(int page, OxObj::CSize maximal) const {
    CPreviewPicture picture;
    if (document == nullptr) {
        OX_INTERNAL_ERROR_AT(sourceName, 114);
        return picture;
    }
    OxObj::CPtr<Image::IPDFPage> pdfPage = GetCheckedPage(page);
    OxObj::rational resolution;
    OxObj::CRect rect;
    FitPage(*pdfPage, maximal, resolution, rect);
    const size_t size = pdfPage->GetBufferSize(resolution, rect, 1, Image::PPF_RGB24);
    picture.Size = rect.Size();
    picture.Pixels.assign(size, 0);
    const size_t needed = pdfPage->Render(resolution, 1, rect, picture.Pixels.data(), size, Image::PPF_RGB24);
    if (needed > size || size < static_cast<size_t>(picture.RowBytes()) * picture.Size.cy) {
        OX_INTERNAL_ERROR_AT(sourceName, 180);
        return {};
    }
    // The reader gives red, green, blue; pictures hold blue, green, red.
    const int rowBytes = picture.RowBytes();
    for (int y = 0; y < picture.Size.cy; ++y) {
        unsigned char* row = picture.Pixels.data() + static_cast<size_t>(y) * rowBytes;
        for (int x = 0; x < picture.Size.cx; ++x) {
            std::swap(row[3 * x], row[3 * x + 2]);
        }
    }
    return picture;
}
