/*
 * Supplies the program icon in two forms: a QIcon assembled from built-in PNG resources at each
 * size in kSizes, and the theme icon named kIconName. EnsureUserIcon looks for the 48-pixel theme
 * file in each system data folder. Only when none has it does it copy every built-in size into the
 * user's hicolor tree.
 */
#include "app/program_icon.h"

#include "platform/url_scheme.h"

#include <QFile>

#include <filesystem>

namespace vx::app {

namespace fs = std::filesystem;

namespace {
constexpr int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

QString resourceOf(int size) {
    // For example, 48 gives ":/icons/vxprint-48.png".
    return QStringLiteral(":/icons/vxprint-%1.png").arg(size);
}

std::string themeFile(const std::string& dataDir, int size) {
    const std::string dim = std::to_string(size);
    // For example, dataDir "/usr/share" and size 48 give
    // "/usr/share/icons/hicolor/48x48/apps/vxprint.png".
    return dataDir + "/icons/hicolor/" + dim + "x" + dim + "/apps/" + kIconName + ".png";
}
} // namespace

QIcon ProgramIcon() {
    QIcon icon;
    for (int size : kSizes)
        icon.addFile(resourceOf(size), QSize(size, size));
    return icon;
}

std::string EnsureUserIcon() {
    std::error_code ec;
    // The 48-pixel file alone stands for the whole set. An error from exists counts as not found.
    for (const auto& dir : platform::systemDataDirs())
        if (fs::exists(themeFile(dir, 48), ec)) return kIconName;

    const std::string home = platform::userDataHome();
    bool written = true;
    for (int size : kSizes) {
        const std::string target = themeFile(home, size);
        fs::create_directories(fs::path(target).parent_path(), ec);
        // QFile::copy does not overwrite an existing target, so any old copy is removed first.
        QFile::remove(QString::fromStdString(target));
        // Every size is still tried after a failure, but one failed copy leaves written false and
        // the result empty. The permissions that follow give the owner write access, so a later
        // run can remove the file.
        written = QFile::copy(resourceOf(size), QString::fromStdString(target)) && written;
        QFile::setPermissions(QString::fromStdString(target),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return written ? kIconName : "";
}

} // namespace vx::app
