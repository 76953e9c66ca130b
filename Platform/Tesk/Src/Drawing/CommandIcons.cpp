// Command icons: the theme's icon first, the bundled SVG drawing second.
#include "Tesk/CommandIcons.h"

#include "Drawing/CommandQtIcons.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>

#include <map>
#include <mutex>

namespace {

// Where the bundled drawings sit among the library's Qt resources.
const QString bundledFolder = QStringLiteral(":/calvex/icons/");

// The program's icon name, in the theme and in the bundled set.
const QString programIconName = QStringLiteral("calvex");

// Two separate tables behind one lock: command numbers in one, resource names in the other, so the
// same icon name may stand in both.
struct CIconNames {
    std::mutex mutex;
    std::map<UINT, std::string> names;
    std::map<std::u16string, std::string> resources;
};

CIconNames& Names() {
    // Allocated once and not deleted, so code that runs during static destruction can still look a
    // name up.
    static CIconNames* names = new CIconNames; // lives to process end
    return *names;
}

QString BundledPath(const QString& name) { return bundledFolder + name + QStringLiteral(".svg"); }

// Gives the key of one of the tables its name; an empty name takes it away.
template <typename TKey>
void SetName(std::map<TKey, std::string>& table, const TKey& key, const std::string& name) {
    // The table passed in is a member of Names(), so this one lock covers it; the mutex is not
    // recursive, so a caller must not hold it already.
    std::lock_guard<std::mutex> guard(Names().mutex);
    if (name.empty()) {
        table.erase(key);
    } else {
        table[key] = name;
    }
}

} // namespace

namespace Tesk {

void SetCommandIconName(UINT command, const std::string& name) { SetName(Names().names, command, name); }

void SetResourceIconName(const std::u16string& resource, const std::string& name) {
    SetName(Names().resources, resource, name);
}

// An empty result means the command has no name, since SetName stores no empty ones.
std::string GetCommandIconName(UINT command) {
    CIconNames& names = Names();
    std::lock_guard<std::mutex> guard(names.mutex);
    auto found = names.names.find(command);
    return found == names.names.end() ? std::string() : found->second;
}

bool HasBundledIcon(const std::string& name) {
    return !name.empty() && QFile::exists(BundledPath(QString::fromStdString(name)));
}

// A name without a drawing or a side of 0 or less gives a null image; otherwise the SVG is
// rendered for the asked size and turned into 32-bit colour with alpha.
QImage BundledIconImage(const std::string& name, int side) {
    if (!HasBundledIcon(name) || side <= 0) {
        return QImage();
    }
    const QIcon icon(BundledPath(QString::fromStdString(name)));
    return icon.pixmap(QSize(side, side)).toImage().convertToFormat(QImage::Format_ARGB32);
}

void UseProgramIcon() {
    const QIcon icon = Detail::NamedIcon(programIconName);
    // The window icon is set only once the application object exists; the desktop file name below
    // is set either way.
    if (!icon.isNull() && QCoreApplication::instance() != nullptr) {
        QApplication::setWindowIcon(icon);
    }
    QGuiApplication::setDesktopFileName(programIconName);
}

} // namespace Tesk

namespace Tesk::Detail {

QIcon NamedIcon(const QString& name) {
    const QString bundled = BundledPath(name);
    const QIcon fallback = QFile::exists(bundled) ? QIcon(bundled) : QIcon();
    // Names with this prefix skip the theme and give the bundled drawing or a null icon; plain
    // "calvex" has no dash, so it still asks the theme first.
    if (name.startsWith(QStringLiteral("calvex-"))) {
        return fallback;
    }
    return QIcon::fromTheme(name, fallback);
}

QIcon CommandIcon(UINT command) {
    const std::string name = GetCommandIconName(command);
    return name.empty() ? QIcon() : NamedIcon(QString::fromStdString(name));
}

QIcon ResourceIcon(const std::u16string& resource) {
    std::string name;
    {
        CIconNames& names = Names();
        std::lock_guard<std::mutex> guard(names.mutex);
        auto found = names.resources.find(resource);
        if (found == names.resources.end()) {
            return QIcon();
        }
        // The name is copied out so that the lock is released before NamedIcon looks at files and
        // the theme.
        name = found->second;
    }
    return NamedIcon(QString::fromStdString(name));
}

} // namespace Tesk::Detail
