// Small PDF files written by the tests (Pdf/TestPdfWriter.h), and a scratch
// folder per test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Pdf/TestPdfWriter.h"

#include "OxObj/Exception.h"
#include "OxObj/Messages.h"

namespace EngineTesting {

// Encrypts a PDF with qpdf (AES-256); false when qpdf is missing.
bool EncryptPdf(const std::string& source, const std::string& target, const std::string& userPassword,
                const std::string& ownerPassword);

// A fresh folder under the build's temporary folder, removed at the end.
class CScratchFolder {
public:
    CScratchFolder();
    ~CScratchFolder();
    const std::string& Path() const { return path; }
    std::string File(const std::string& name) const { return path + "/" + name; }

private:
    std::string path;
};

// The name of the check error a call raised (empty when it raised none; the
// exception is deleted).
template <class F>
std::u16string CheckErrorOf(F call) {
    try {
        call();
    } catch (OxObj::CCheckException* exception) {
        std::u16string name = exception->GetError().GetName();
        exception->Delete();
        return name;
    } catch (OxObj::CException* exception) {
        exception->Delete();
        return u"(other exception)";
    }
    return {};
}

} // namespace EngineTesting
