#include "TesseractEngines.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <glob.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>

#include <tesseract/baseapi.h>

#include "OxObj/Exception.h"
#include "OxObj/Messages.h"
#include "OxObj/UnicodeString.h"


// Tesseract's threads come from the GNU OpenMP runtime it is built with
// (libgomp, linked here): its one call we need, declared as the OpenMP
// interface gives it, so that the file builds with any compiler, whose own
// OpenMP header may be missing or belong to another runtime.
extern "C" void omp_set_max_active_levels(int levels);

namespace EngineHost {

namespace {

const OxObj::CError ERR_HOST_LANGUAGE_DATA_MISSING(
        u"ERR_HOST_LANGUAGE_DATA_MISSING", 1,
        u"The recognition data of the language %0 is not installed (Debian package tesseract-ocr-%1).");
const OxObj::CError ERR_HOST_RECOGNIZER_FAILED(u"ERR_HOST_RECOGNIZER_FAILED", 1,
                                               u"The text recogniser could not start for the languages %0.");

bool IsFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool IsFolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The Debian package of a language's data: tesseract-ocr-jpn-vert for jpn_vert.
std::string PackageSuffix(std::string language) {
    for (char& c : language) {
        if (c == '_') {
            c = '-';
        }
    }
    return language;
}

// The languages written in an alphabet of letters of their own widths (Latin
// and Cyrillic), whose lines Tesseract need not test for a fixed pitch.
bool IsAlphabetic(const std::string& language) {
    static const char* const alphabetic[] = {"eng", "deu", "fra", "spa", "ita", "nld",
                                             "rus", "pol", "ces", "slk", "hun"};
    return std::any_of(std::begin(alphabetic), std::end(alphabetic),
                       [&](const char* name) { return language == name; });
}

using TEngines = std::map<std::string, std::unique_ptr<tesseract::TessBaseAPI>>;

// The instances of threads that have ended, each kept for the next thread
// that asks for its language set: a run's workers end with the run, and
// initialising again would read the language data again. There are never
// more of them than threads that held instances at once.
struct CIdleEngines {
    std::mutex lock;
    std::multimap<std::string, std::unique_ptr<tesseract::TessBaseAPI>> engines;
};

std::atomic<long> starts{0}; // instances initialised in the process

CIdleEngines& IdleEngines() {
    static CIdleEngines idle;
    return idle;
}

// The calling thread's instances; handed to the idle ones when the thread ends.
struct CThreadEngines {
    TEngines engines;
    ~CThreadEngines() {
        CIdleEngines& idle = IdleEngines();
        std::lock_guard<std::mutex> guard(idle.lock);
        for (auto& [languages, engine] : engines) {
            idle.engines.emplace(languages, std::move(engine));
        }
    }
};

TEngines& ThreadEngines() {
    // The idle instances are made first, so that they outlive every thread's
    // (the main thread's included) at the process's end.
    IdleEngines();
    thread_local CThreadEngines engines;
    return engines.engines;
}

// An idle instance of the language set, taken from the idle ones; empty when none is.
std::unique_ptr<tesseract::TessBaseAPI> TakeIdle(const std::string& languages) {
    CIdleEngines& idle = IdleEngines();
    std::lock_guard<std::mutex> guard(idle.lock);
    const auto found = idle.engines.find(languages);
    if (found == idle.engines.end()) {
        return nullptr;
    }
    std::unique_ptr<tesseract::TessBaseAPI> engine = std::move(found->second);
    idle.engines.erase(found);
    return engine;
}

} // namespace

std::string CTesseractEngines::DataFolder() {
    if (const char* prefix = std::getenv("TESSDATA_PREFIX"); prefix != nullptr && *prefix != 0) {
        return prefix;
    }
    std::string folder;
    glob_t found{};
    if (::glob("/usr/share/tesseract-ocr/*/tessdata", GLOB_ONLYDIR, nullptr, &found) == 0 && found.gl_pathc > 0) {
        // The highest version installed (glob sorts).
        folder = found.gl_pathv[found.gl_pathc - 1];
    }
    ::globfree(&found);
    return IsFolder(folder) ? folder : std::string();
}

std::vector<std::string> CTesseractEngines::SplitLanguages(const std::string& languages) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= languages.size()) {
        const size_t end = std::min(languages.find('+', start), languages.size());
        if (end > start) {
            parts.push_back(languages.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

void CTesseractEngines::OneThreadForThisThread() {
    // Tesseract's recogniser asks OpenMP for a fixed team of several threads
    // whatever the caller wants; with no active parallel level allowed on this
    // thread every such region runs on this thread alone. The limit belongs to
    // the calling thread (its data environment), so nothing else in the
    // process changes and the caller's OMP_THREAD_LIMIT does not matter.
    ::omp_set_max_active_levels(0);
}

tesseract::TessBaseAPI& CTesseractEngines::ForThisThread(const std::string& languages) {
    OneThreadForThisThread();
    TEngines& engines = ThreadEngines();
    if (auto found = engines.find(languages); found != engines.end()) {
        return *found->second;
    }
    if (std::unique_ptr<tesseract::TessBaseAPI> idle = TakeIdle(languages)) {
        tesseract::TessBaseAPI& result = *idle;
        engines.emplace(languages, std::move(idle));
        return result;
    }
    const std::string folder = DataFolder();
    for (const std::string& language : SplitLanguages(languages)) {
        if (folder.empty() || !IsFile(folder + "/" + language + ".traineddata")) {
            OxObj::GenerateCheck(ERR_HOST_LANGUAGE_DATA_MISSING, OxObj::CUnicodeString::FromUtf8(language),
                                 OxObj::CUnicodeString::FromUtf8(PackageSuffix(language)));
        }
    }
    starts++;
    auto engine = std::make_unique<tesseract::TessBaseAPI>();
    // The LSTM recogniser alone: the installed data sets carry no other.
    if (languages.empty() || engine->Init(folder.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
        OxObj::GenerateCheck(ERR_HOST_RECOGNIZER_FAILED, OxObj::CUnicodeString::FromUtf8(languages));
    }
    // Blocks arrive one at a time: no adaptation from one block to the next,
    // so that a block's result never depends on the blocks before it.
    engine->SetVariable("classify_enable_learning", "0");
    engine->SetVariable("debug_file", "/dev/null");
    // Tesseract groups its lines into paragraphs after it has read them, by
    // their words (about a sixtieth of its time on a page of prose); the
    // session reads lines and words alone and the document finds the
    // paragraphs itself. Grouped from the lines' shapes before the reading,
    // the paragraphs cost little and nothing read changes.
    engine->SetVariable("paragraph_text_based", "0");
    // Before it finds the words of a row, Tesseract measures whether the row
    // is set at a fixed pitch (typewriter type, ideographs), about a
    // twenty-fifth of its time on a page of prose. The line recogniser reads a
    // row's letters and spaces whatever the pitch, so for the alphabets the
    // measure changes nothing that is read, typewriter type included; the
    // scripts Tesseract may cut into cells of a fixed pitch keep it.
    const std::vector<std::string> parts = SplitLanguages(languages);
    if (std::all_of(parts.begin(), parts.end(), IsAlphabetic)) {
        engine->SetVariable("textord_disable_pitch_test", "1");
    }
    tesseract::TessBaseAPI& result = *engine;
    engines.emplace(languages, std::move(engine));
    return result;
}

void CTesseractEngines::ReadInvertedLines(tesseract::TessBaseAPI& engine, bool read) {
    engine.SetVariable("tessedit_do_invert", read ? "1" : "0");
}

namespace {

thread_local long readingsThisThread = 0;

} // namespace

void CTesseractEngines::ReleaseThisThread() {
    ThreadEngines().clear();
    readingsThisThread = 0;
}

int CTesseractEngines::CountThisThread() { return static_cast<int>(ThreadEngines().size()); }

long CTesseractEngines::CountStarts() { return starts.load(); }

void CTesseractEngines::CountReading() { readingsThisThread++; }

long CTesseractEngines::ReadingsThisThread() { return readingsThisThread; }

} // namespace EngineHost
