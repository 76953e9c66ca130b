/*
 * Keeps a scale as a kind plus a number, and registers the class under a name during static
 * initialisation, so that callers create it through OxObj::CreateObject without seeing the type.
 */
#include "OxbelUI/Scale.h"

namespace OxbelUI {

const WCHAR* const ScaleClassName = u"OxbalUI.Scale";

namespace {

class CScale : public IScale, public OxObj::CObject {
public:
    void CopyFrom(const IScale& other) override { Set(other.GetKind(), other.GetValue()); }
    void Set(int newKind, int newValue) override {
        SetKind(newKind);
        value = newValue;
    }
    int GetKind() const override { return kind; }
    void SetKind(int newKind) override {
        if (newKind < SK_Percent || newKind > SK_FitPage) {
            OX_INTERNAL_ERROR();
        }
        kind = newKind;
    }
    int GetValue() const override { return value; }
    void SetValue(int newValue) override { value = newValue; }
    bool IsEqual(const IScale& other) const override {
        // The value counts for SK_Percent alone: two SK_FitPage scales holding 100 and 50 are
        // equal.
        return kind == other.GetKind() && (kind != SK_Percent || value == other.GetValue());
    }

private:
    int kind = SK_FitPage;
    int value = 100;
};

const OxObj::CRegisterCreateObject<CScale> registerScale(ScaleClassName);

} // namespace

} // namespace OxbelUI
