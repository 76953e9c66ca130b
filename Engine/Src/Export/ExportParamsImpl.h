// The batch's export parameters (Engine/ExportParams.h) and the options a
// writer takes from them for one export.
#pragma once

#include <string>

#include "Engine/ExportParams.h"

namespace Engine::Export {

class CExportParamGroup : public CBinaryAttributesImpl<IExportParamGroup>, public OxObj::CObject {
public:
    int GetPictureValue() const override { return pictureValue; }
    void SetPictureValue(int value) override { pictureValue = value; }
    int GetLayoutValue() const override { return layoutValue; }
    void SetLayoutValue(int value) override { layoutValue = value; }
    int GetModeValue() const override { return modeValue; }
    void SetModeValue(int value) override { modeValue = value; }
    int GetKind() const override { return kind; }
    void SetKind(int value) override { kind = value; }
    int GetResolution() const override { return resolution; }
    void SetResolution(int dpi) override { resolution = dpi; }
    OxObj::CUnicodeString GetSourceFile() const override { return sourceFile; }
    void SetSourceFile(const OxObj::CUnicodeString& path) override { sourceFile = path; }
    OxObj::CString GetPassword() const override { return password; }
    void SetPassword(const OxObj::CString& value) override { password = value; }

private:
    int pictureValue = EPV_KeepPictures;
    int layoutValue = 0;
    int modeValue = 0;
    int kind = EPK_Searchable;
    int resolution = 300;
    OxObj::CUnicodeString sourceFile;
    OxObj::CString password;
};

class CExportParams : public IExportParams, public OxObj::CObject {
public:
    CExportParams();
    IExportParamGroup* GetWordProcessorGroup() override { return groups[0].Get(); }
    IExportParamGroup* GetSpreadsheetGroup() override { return groups[1].Get(); }
    IExportParamGroup* GetTextGroup() override { return groups[2].Get(); }
    IExportParamGroup* GetHtmlGroup() override { return groups[3].Get(); }
    IExportParamGroup* GetPdfGroup() override { return groups[4].Get(); }

private:
    OxObj::CPtr<CExportParamGroup> groups[5];
};

// What one export needs of the parameters, read once at its start.
struct CExportOptions {
    bool KeepPictures = true;   // pictures are written into word-processor and HTML documents
    bool KeepLayout = true;     // sections and columns are kept (otherwise flowing text)
    bool TextKeepLines = false; // text: one line per line of the page, else one per paragraph
    bool TextPageBreaks = false;
    bool SheetIgnoreOuterText = false;
    bool SheetNumbers = false;
    int PdfKind = EPK_Searchable;
    int PdfResolution = 300; // 0: the page image's own
    std::string PdfSourceFile;
    std::string PdfPassword;
    // Word processing: a frame that keeps its lines gets a width its longest
    // line fits in, not one taken from its text by the reader. The converter
    // into DOC writes a frame of the latter kind at exactly its text's width,
    // which its reader then wraps: a caption showed its first words only.
    bool FramesOfOwnWidth = false;

    // The options of the format's group.
    static CExportOptions For(int format, IExportParams* params);
};

} // namespace Engine::Export
