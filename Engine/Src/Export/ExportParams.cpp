/*
 * Creates the default parameter groups and flattens a caller's parameters into the plain options
 * for one format. The format code picks which group is read; options belonging to other groups
 * keep their defaults.
 */
#include "ExportParamsImpl.h"

namespace Engine::Export {

CExportParams::CExportParams() {
    // Every slot needs its object before the layout calls below dereference slots 0 and 3.
    for (auto& group : groups) {
        group = OxObj::CPtr<CExportParamGroup>(new CExportParamGroup);
    }
    groups[0]->SetLayoutValue(ELV_WordLayout);
    groups[3]->SetLayoutValue(ELV_HtmlLayout);
}

CExportOptions CExportOptions::For(int format, IExportParams* params) {
    CExportOptions options;
    // Null parameters are allowed and give the default options for any format.
    if (params == nullptr) {
        return options;
    }
    switch (format) {
    // Format 1 is converted from the format 3 package, so both take the same options.
    case 0:
    case 1:
    case 3:
    case 22: {
        IExportParamGroup* group = params->GetWordProcessorGroup();
        options.KeepPictures = group->GetPictureValue() == EPV_KeepPictures;
        options.KeepLayout = group->GetLayoutValue() == ELV_WordLayout;
        break;
    }
    case 4:
    case 5: {
        // The flags are independent bits of one mask, so both may be set at once.
        const DWORD bits = params->GetSpreadsheetGroup()->GetAttributes();
        options.SheetIgnoreOuterText = (bits & EGB_SheetIgnoreOuterText) != 0;
        options.SheetNumbers = (bits & EGB_SheetNumbers) != 0;
        break;
    }
    case 8:
    case 9:
    case 10: {
        const DWORD bits = params->GetTextGroup()->GetAttributes();
        options.TextKeepLines = (bits & EGB_TextKeepLines) != 0;
        options.TextPageBreaks = (bits & EGB_TextPageBreaks) != 0;
        break;
    }
    case 14:
    case 15: {
        IExportParamGroup* group = params->GetHtmlGroup();
        options.KeepPictures = group->GetPictureValue() == EPV_KeepPictures;
        // Format 15 is always flowing HTML.
        options.KeepLayout = format == 14 && group->GetLayoutValue() == ELV_HtmlLayout;
        break;
    }
    // Catches every code not listed above, even an unknown one, so a new format with other
    // settings needs its own case.
    default: {
        IExportParamGroup* group = params->GetPdfGroup();
        // Format 20 forces the archive kind whatever the group says.
        options.PdfKind = format == 20 ? EPK_Archive : group->GetKind();
        options.PdfResolution = group->GetResolution();
        options.PdfSourceFile = group->GetSourceFile().ToUtf8();
        options.PdfPassword = group->GetPassword().Ptr();
        break;
    }
    }
    return options;
}

} // namespace Engine::Export
