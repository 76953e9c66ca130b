/*
 * Opens each listed PDF once with a password callback and keeps the typed answer, so that names[i]
 * and passwords[i] belong to the same file.
 */
#include "Runs/PrintProcessor/FilePasswords.h"

#include "Engine/PdfReader.h"
#include "OxObj/Exception.h"
#include "Runs/PrintProcessor/PasswordPrompt.h"

void CollectPdfPasswords(HWND parent, OxObj::CArray<OxObj::CUnicodeString>& names,
                         OxObj::CArray<OxObj::CString>& passwords) {
    passwords.Empty();
    OxObj::CPtr<Image::IPDFReader> reader = OxObj::CreateObject<Image::IPDFReader>(u"Image.PdfReader");
    // Going backwards keeps the indexes still to visit valid after DeleteAt, and inserting at 0
    // restores the order: for a, b, c with b declined, the lists end as a, c.
    for (int i = names.Size(); i-- > 0;) {
        OxObj::CPtr<CGetPdfPasswordCallback> question(new CGetPdfPasswordCallback(parent, names[i]));
        try {
            OxObj::CPtr<Image::IPDFDocument> document;
            reader->Open(document, names[i], question.Get());
        } catch (OxObj::CException* exception) {
            exception->Delete();
            if (question->WasAsked()) {
                names.DeleteAt(i);
                continue;
            }
        }
        passwords.InsertAt(0, question->GetLastPassword());
    }
    if (names.Size() != passwords.Size()) {
        OX_INTERNAL_ERROR_AT("MergeHolder", 102);
    }
}
