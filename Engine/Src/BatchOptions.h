// A batch's options: attributes, languages and the option groups, with change notification.
#pragma once

#include "Host/BinaryAttributes.h"
#include "Engine/Batch.h"
#include "Export/ExportParamsImpl.h"
#include "LanguagesImpl.h"
#include "OptionGroup.h"

namespace Engine {

// Holds the options of one batch and tells subscribers when the language set is replaced. The
// groups and export parameters are handed out as plain pointers that the options own, and changes
// made through them raise no notification here.
class CBatchOptions : public CBinaryAttributesImpl<IBatchOptions>, public IGenericNotifySource, public OxObj::CObject {
public:
    CBatchOptions();
    // Returns the held set itself, not a copy. Editing it directly tells no sink; a change that
    // must be noticed goes through SetLanguages with another set.
    OxObj::CPtr<IBatchOptionsLanguage> GetLanguages() override { return languages; }
    void SetLanguages(const IBatchOptionsLanguage* set) override;
    ENGINE_RESERVED_BODY(4)
    ENGINE_RESERVED_BODY(5)
    ENGINE_RESERVED_BODY(6)
    ENGINE_RESERVED_BODY(7)
    ENGINE_RESERVED_BODY(8)
    ENGINE_RESERVED_BODY(9)
    ENGINE_RESERVED_BODY(10)
    ENGINE_RESERVED_BODY(11)
    ENGINE_RESERVED_BODY(12)
    ENGINE_RESERVED_BODY(13)
    ENGINE_RESERVED_BODY(14)
    ENGINE_RESERVED_BODY(15)
    ENGINE_RESERVED_BODY(16)
    ENGINE_RESERVED_BODY(17)
    IBatchOptionGroup* GetImageOptions() override { return groups[0].Get(); }
    IBatchOptionGroup* GetRecognitionOptions() override { return groups[1].Get(); }
    IBatchOptionGroup* GetLayoutOptions() override { return groups[2].Get(); }
    IExportParams* GetExportParams() override { return exportParams.Get(); }
    IBatchOptionGroup* GetExportOptions() override { return groups[3].Get(); }
    ENGINE_RESERVED_BODY(23)
    IBatchOptionGroup* GetSynthesisOptions() override { return groups[4].Get(); }
    void Subscribe(IGenericNotifySink* sink, DWORD flags) override;
    void Unsubscribe(IGenericNotifySink* sink) override { sinks.Unsubscribe(sink); }

private:
    OxObj::CPtr<IBatchOptionsLanguage> languages;
    // Filled by the constructor. The getters fix the order: 0 image, 1 recognition, 2 layout, 3
    // export, 4 synthesis.
    OxObj::CPtr<COptionGroup> groups[5];
    OxObj::CPtr<Engine::Export::CExportParams> exportParams{new Engine::Export::CExportParams};
    CNotifySinks sinks;
};

} // namespace Engine
