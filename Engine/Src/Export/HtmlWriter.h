// HTML (formats 14 and 15): a well-formed HTML5 document in UTF-8. With the
// layout kept (format 14, layout value 2) each page is a box of the page's
// size and margins, each section a row of its columns at their widths, and
// paragraphs keep their alignment, indents, spacing and sizes, and pictures
// and the paragraphs out of the text flow are boxes placed on the page;
// otherwise the items flow with their sizes and alignment. Text keeps its face. Tables keep their merged cells
// and column widths; pictures are PNG files in a folder beside the document.
#pragma once

#include <string>
#include <vector>

#include "DocumentModel.h"
#include "ExportParamsImpl.h"

namespace Engine::Export {

// A picture file of an HTML document: its name inside the pictures folder.
struct CHtmlPicture {
    std::string Name;
    std::string Png;
};

class CHtmlWriter {
public:
    // title: the document's title (the result's name); picturesFolder: the
    // name of the folder beside the document that will hold the pictures,
    // which are added to pictures for the caller to write.
    static std::string Write(const CDocument& document, const CExportOptions& options, const std::u16string& title,
                             const std::string& picturesFolder, std::vector<CHtmlPicture>& pictures);

    // The folder name of a document's pictures: its file name without the
    // extension, followed by "_files".
    static std::string PicturesFolderOf(const std::string& documentPath);
};

} // namespace Engine::Export
