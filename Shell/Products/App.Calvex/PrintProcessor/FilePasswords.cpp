#include "FilePasswords.h"

#include "Engine/PdfReader.h"
#include "OxObj/Exception.h"
#include "OxObj/Messages.h"

namespace {

// The password question of an open. No password dialog belongs to this
// program yet: the question is declined, which the reader reports as a
// password that was not given.
class CDeclinedPasswordQuestion : public Image::IPDFPasswordCallback, public OxObj::CObject {
public:
    bool GetPassword(OxObj::CUnicodeString&, bool, int) override { return false; }
    bool QueryPassword(OxObj::CString&, bool, int) override { return false; }
};

bool IsPasswordNotGiven(OxObj::CCheckException* exception) {
    return std::u16string(exception->GetError().GetName()) == u"ERR_ENGINE_PDF_PASSWORD_REQUIRED";
}

} // namespace

void CollectFilePasswords(HWND, OxObj::CArray<OxObj::CUnicodeString>& names, OxObj::CArray<OxObj::CString>& passwords) {
    passwords.Empty();
    OxObj::CPtr<Image::IPDFReader> reader = OxObj::CreateObject<Image::IPDFReader>(u"Image.PdfReader");
    OxObj::CPtr<CDeclinedPasswordQuestion> question(new CDeclinedPasswordQuestion);
    for (int i = names.Size(); i-- > 0;) {
        try {
            OxObj::CPtr<Image::IPDFDocument> document;
            reader->Open(document, names[i], question.Get());
            passwords.InsertAt(0, OxObj::CString());
        } catch (OxObj::CCheckException* exception) {
            const bool declined = IsPasswordNotGiven(exception);
            OxObj::Warning(exception);
            exception->Delete();
            if (declined) {
                names.DeleteAt(i);
            } else {
                passwords.InsertAt(0, OxObj::CString());
            }
        } catch (OxObj::CException* exception) {
            OxObj::Warning(exception);
            exception->Delete();
            passwords.InsertAt(0, OxObj::CString());
        }
    }
    if (names.Size() != passwords.Size()) {
        OX_INTERNAL_ERROR();
    }
}
