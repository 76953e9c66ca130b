/*
 * Unpacks the main part of a DOCX archive, parses it as XML and turns each table found in the tree
 * into a list of cells with grid places, spans and text. DocxTables drives it: ZipPart gives the
 * bytes, CollectTables walks the tree, and ReadTable converts one table element with the help of
 * the small node lookups. These compare local names only, so a namespace prefix plays no part. An
 * archive that does not open and XML that does not parse both end as an empty list.
 */
#include "DocxTables.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <map>

namespace TablesBench {

using EngineTesting::CTruthCell;
using EngineTesting::CTruthTable;

namespace {

// A missing archive, a missing part and an incomplete read all give an empty string, so the caller
// has one failure case to handle.
std::string ZipPart(const std::string& path, const char* name) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (archive == nullptr) {
        return {};
    }
    std::string data;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        if (zip_file_t* file = zip_fopen(archive, name, 0)) {
            data.resize(stat.size);
            if (zip_fread(file, data.data(), stat.size) != static_cast<zip_int64_t>(stat.size)) {
                data.clear();
            }
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return data;
}

bool Named(xmlNodePtr node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Takes a null node and then returns null, so lookups can be chained: a cell without tcPr simply
// has no gridSpan and no vMerge.
xmlNodePtr Child(xmlNodePtr node, const char* name) {
    for (xmlNodePtr child = node != nullptr ? node->children : nullptr; child != nullptr; child = child->next) {
        if (Named(child, name)) {
            return child;
        }
    }
    return nullptr;
}

// The val attribute of the node. A null node, an absent attribute and an empty one all give an
// empty string.
std::string Value(xmlNodePtr node) {
    if (node == nullptr) {
        return {};
    }
    for (xmlAttrPtr attribute = node->properties; attribute != nullptr; attribute = attribute->next) {
        if (xmlStrcmp(attribute->name, reinterpret_cast<const xmlChar*>("val")) == 0) {
            xmlChar* text = xmlNodeListGetString(node->doc, attribute->children, 1);
            std::string value = text != nullptr ? reinterpret_cast<const char*>(text) : "";
            // The string belongs to the caller of libxml2, so it is freed here, after its copy was
            // made.
            xmlFree(text);
            return value;
        }
    }
    return {};
}

// The texts of the w:t below node, a space between paragraphs.
void CellText(xmlNodePtr node, std::string& text) {
    // Recursion reaches the texts however deep runs are wrapped, but stops at a nested table,
    // whose text does not count for the outer cell.
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        if (Named(child, "t")) {
            xmlChar* content = xmlNodeGetContent(child);
            text += content != nullptr ? reinterpret_cast<const char*>(content) : "";
            xmlFree(content);
        } else if (child->type == XML_ELEMENT_NODE && !Named(child, "tbl")) {
            if (Named(child, "p") && !text.empty()) {
                text += ' ';
            }
            CellText(child, text);
        }
    }
}

// Cells get their column by adding up the spans before them: with a gridSpan of 2 on the first
// cell, the second stands in column 2. A cell that continues a vertical merge adds no cell of its
// own but lengthens the one above.
CTruthTable ReadTable(xmlNodePtr table) {
    CTruthTable result;
    // The cell that a vertical merge continues, by column.
    std::map<int, size_t> openAbove;
    int row = 0;
    for (xmlNodePtr tr = table->children; tr != nullptr; tr = tr->next) {
        if (!Named(tr, "tr")) {
            continue;
        }
        int column = 0;
        for (xmlNodePtr tc = tr->children; tc != nullptr; tc = tc->next) {
            if (!Named(tc, "tc")) {
                continue;
            }
            xmlNodePtr properties = Child(tc, "tcPr");
            const std::string span = Value(Child(properties, "gridSpan"));
            const int columns = span.empty() ? 1 : std::max(1, std::stoi(span));
            xmlNodePtr merge = Child(properties, "vMerge");
            // A vMerge without a value means "continue", hence the test against "restart". A
            // continuation with nothing open above it in its column is taken as a new cell, so its
            // text is not lost.
            if (merge != nullptr && Value(merge) != "restart" && openAbove.count(column)) {
                result.Cells[openAbove[column]].RowSpan++;
            } else {
                CTruthCell cell{row, column, 1, columns, {}};
                CellText(tc, cell.Text);
                result.Cells.push_back(cell);
                if (merge != nullptr) {
                    // An index and not a pointer, since Cells still grows. A cell without vMerge
                    // closes the column instead, so that a later continuation cannot lengthen a
                    // cell further up.
                    openAbove[column] = result.Cells.size() - 1;
                } else {
                    openAbove.erase(column);
                }
            }
            // Done for continued cells too; otherwise the cells right of a merge would slip to the
            // left.
            column += columns;
        }
        row++;
    }
    return result;
}

// Does not go into a table once it is found, so nested tables give no entries of their own.
void CollectTables(xmlNodePtr node, std::vector<CTruthTable>& tables) {
    for (xmlNodePtr child = node->children; child != nullptr; child = child->next) {
        if (Named(child, "tbl")) {
            tables.push_back(ReadTable(child));
        } else if (child->type == XML_ELEMENT_NODE) {
            CollectTables(child, tables);
        }
    }
}

} // namespace

std::vector<CTruthTable> DocxTables(const std::string& path) {
    const std::string xml = ZipPart(path, "word/document.xml");
    std::vector<CTruthTable> tables;
    xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "document.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (document != nullptr) {
        CollectTables(xmlDocGetRootElement(document), tables);
        xmlFreeDoc(document);
    }
    return tables;
}

} // namespace TablesBench
