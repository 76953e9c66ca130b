// Engine.so is a module of the base library; its names are registered with
// the factory while the library is loaded.
#include "BatchImpl.h"
#include "Engine/Engine.h"
#include "EngineHost/ImageFormats.h"
#include "OxObj/Module.h"
#include "PdfReaderImpl.h"
#include "SupportImpl.h"

OXOBJ_MODULE(nullptr, nullptr)

namespace Engine {

namespace {

const OxObj::CRegisterCreateObject<CUserSession> userSession(UserSessionName);
const OxObj::CRegisterCreateObject<CBatch> batch(BatchName);
const OxObj::CRegisterCreateObject<CBatchOptionsLanguage> batchOptionsLanguage(BatchOptionsLanguageName);
const OxObj::CRegisterCreateObject<CBatchSupport> batchSupport(BatchSupportName);
const OxObj::CRegisterCreateObject<CPdfReader> pdfReader(PdfReaderName);
const OxObj::CRegisterCreateObject<CUndoStack> undoStack(UndoStackName);
const OxObj::CRegisterCreateObject<CShellLayoutSupport> shellLayoutSupport(ShellLayoutSupportName);
const OxObj::CRegisterCreateObject<CDataObjectSupport> dataObjectSupport(DataObjectSupportName);
const OxObj::CRegisterCreateObject<CSendToSupport> sendToSupport(SendToSupportName);
const OxObj::CRegisterCreateObject<CInstallSupport> installSupport(InstallSupportName);
// EngineHost.so, a dependency of this library, is initialised before it and
// owns "Image.ImageServices"; the PDF format joins its format check here and
// leaves it before EngineHost.so goes.
const EngineHost::CRegisterImageFormat<CPdfFormat> pdfFormat(Image::IF_PDF);

} // namespace

} // namespace Engine
