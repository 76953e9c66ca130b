// An OOXML package (a ZIP file of named parts), written with libzip.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Engine::Export {

class CZipPackage {
public:
    // Adds a part (stored in the order added; "[Content_Types].xml" first by
    // convention of the callers).
    void Add(const std::string& name, std::string content);
    // Writes the package to path (replacing what is there);
    // ERR_ENGINE_EXPORT_WRITE_FAILED naming shownPath (the file the user
    // asked for, which path is to replace) when libzip cannot.
    void Write(const std::string& path, const std::string& shownPath) const;

private:
    std::vector<std::pair<std::string, std::string>> parts;
};

} // namespace Engine::Export
