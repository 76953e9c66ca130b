#include "LineExtractor/LineSplitter.h"

#include "OxObj/Exception.h"
#include "Src/Session/LASession.h"

namespace {

// The one empty array of vertical separator zones that every description returns.
class CEmptyVerticalSeparatorZoneArray : public IArray<IVerticalSeparatorZone> {
public:
    int GetCount() const override { return 0; }
    IVerticalSeparatorZone* GetItem(int) override {
        OX_INTERNAL_ERROR_AT("RecognizerBlock", 1018);
        return nullptr;
    }
};

// The session's first parameter object asks for the legacy blocks.
bool IsLegacyBlocksSession() {
    const CLASession* session = GetCurrentSession();
    if (session == nullptr) {
        return false;
    }
    const auto* flags = dynamic_cast<const IBinaryAttributes*>(session->GetParameter(0));
    return flags != nullptr && (flags->GetAttributes() & 0x20) != 0;
}

} // namespace

IArray<IVerticalSeparatorZone>* CTextLineImpl::GetEmptyZones() {
    static OxObj::CPtr<CEmptyVerticalSeparatorZoneArray> empty(new CEmptyVerticalSeparatorZoneArray);
    return empty.Get();
}

CLineSplitter::CLineSplitter(const CRecLinesExtractor& extractor, const Rgn::CRegion& region)
    : extractor(extractor), region(region), result(new CIArrayImpl<ITextLineDescription>) {}

bool CLineSplitter::IsLineSplittingAllowed(const IRecognizerParams& params) {
    return params.GetTextType() == 0 && (params.GetAttributes() & 0x400000) == 0 &&
           (params.GetTextTypeMask() & 0x10) == 0;
}

OxObj::CPtr<CTextLineImpl> CLineSplitter::MakeDescription(const CRecLineHypothesis& line) {
    OxObj::CPtr<CTextLineImpl> description(new CTextLineImpl);
    description->Bottom = line.bottom;
    description->Top = line.top;
    description->OuterTop = line.outerTop;
    description->OuterBottom = line.outerBottom;
    description->Rect = line.rect;
    return description;
}

bool CLineSplitter::IsSplitModeAsked(bool allowSplitting) const {
    return allowSplitting && !IsLegacyBlocksSession() && IsLineSplittingAllowed(*extractor.GetParams());
}

void CLineSplitter::Split(bool) {
    // Every line is written whole, also where the split mode is asked for: the
    // recogniser then reads a line of mixed letter heights with one body.
    DescribeLines();
}

void CLineSplitter::DescribeLines() {
    for (int i = 0; i < extractor.GetLineCount(); i++) {
        result->Add(MakeDescription(extractor.GetLine(i)).Get());
    }
}
