#include "Base/Toolbars/ProgramCommandIcons.h"

#include <mutex>
#include <string>
#include <utility>

#include "Tesk/CommandIcons.h"

namespace {

// Each command of the command sets with its freedesktop icon name; "calvex-"
// names are the program's own pictures. The zoom box (40020) and the
// page-number box (40025) are controls and have none.
const std::pair<unsigned, const char*> commandIcons[] = {
        {40000, "edit-undo"},
        {40001, "edit-redo"},
        {40002, "view-preview"},
        {40003, "transform-browse"},
        {40004, "draw-text"},
        {40005, "insert-table"},
        {40006, "insert-image"},
        {40007, "transform-move"},
        {40008, "list-add"},
        {40009, "edit-cut"},
        {40010, "format-list-ordered"},
        {40011, "edit-clear-all"},
        {40012, "calvex-add-vertical-separator"},
        {40013, "calvex-add-horizontal-separator"},
        {40014, "calvex-delete-separator"},
        {40015, "calvex-table-structure"},
        {40016, "edit-table-cell-split"},
        {40017, "edit-table-cell-merge"},
        {40018, "zoom-fit-width"},
        {40019, "zoom-fit-height"},
        {40021, "zoom-in"},
        {40022, "zoom-out"},
        {40023, "go-first"},
        {40024, "go-previous"},
        {40026, "go-next"},
        {40027, "go-last"},
        {40028, "calvex-dock-left"},
        {40029, "calvex-dock-right"},
        {40030, "calvex-view"},
        {40033, "calvex-redact"},
        {40035, "calvex-stamp"},
        {40036, "zoom-fit-best"},
        {40037, "go-previous"},
        {40038, "go-next"},
        {40039, "calvex-pages"},
        {40040, "help-contents"},
        {40451, "format-text-bold"},
        {40452, "format-text-italic"},
        {40453, "format-text-underline"},
        {40456, "calvex-insert-page-number"},
        {40457, "calvex-insert-bates"},
        {40458, "calvex-insert-date"},
        {40459, "calvex-insert-time"},
        {40497, "object-rotate-left"},
        {40498, "object-rotate-right"},
        {40499, "calvex-split-pages"},
};

// The icons of the resource modules drawn from named icons: the task
// windows' header icons (combine, create, append, help, e-mail) and the main
// window's own icon.
const std::pair<const char16_t*, const char*> resourceIcons[] = {
        {u"#120", "calvex-combine-pdf"}, {u"#121", "calvex-create-pdf"}, {u"#122", "calvex-append-pdf"},
        {u"#123", "help-contents"},      {u"#150", "mail-send"},         {u"IDR_CALVEX", "calvex"},
};

} // namespace

void NameCommandIcons() {
    static std::once_flag named;
    std::call_once(named, [] {
        for (const auto& [command, name] : commandIcons) {
            Tesk::SetCommandIconName(command, name);
        }
        for (const auto& [resource, name] : resourceIcons) {
            Tesk::SetResourceIconName(resource, name);
        }
    });
}
