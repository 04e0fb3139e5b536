/*
 * Keeps template downloads inside the local template folder. ReadTemplateLocation takes a reply's
 * file name and path and reduces the name with LocalTemplateName. FetchTemplateFile first deletes
 * cached .grf/.zip copies for the print id and menu kind through ClearCachedTemplates. It then
 * downloads the path from the session's host into the session's template file.
 */
#include "net/template_files.h"

#include "core/log.h"
#include "core/session.h"
#include "net/reply.h"
#include "platform/ascii.h"
#include "platform/shared_file_use.h"
#include "platform/translation.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vx {

namespace fs = std::filesystem;

std::string LocalTemplateName(std::string_view filename) {
    // "a\\b/c:d.grf" gives "d.grf", while "dir/" gives an empty name because nothing follows the
    // last separator.
    size_t cut = filename.find_last_of("\\/:");
    std::string_view name = cut == std::string_view::npos ? filename : filename.substr(cut + 1);
    if (name == "." || name == "..") return {};
    return std::string(name);
}

void ClearCachedTemplates(const std::string& folder, const std::string& printId,
                          const std::string& menukind) {
    const std::string key = printId + "-" + menukind + "-";
    std::error_code ec;
    // Iteration stops at the first error, so a missing or unreadable folder clears nothing and
    // reports nothing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!platform::endsWithIgnoreCase(name, ".GRF") && !platform::endsWithIgnoreCase(name, ".ZIP"))
            continue;
        if (name.find(key) == std::string::npos || it->is_directory(ec)) continue;
        // A template another job of this folder has downloaded and still uses stays.
        std::error_code removeError;
        // A false return without an error code is not logged, and neither is a file that is
        // already gone.
        if (!platform::RemoveUnusedFile(it->path().string(), removeError) && removeError &&
            removeError != std::errc::no_such_file_or_directory)
            WriteLog("Cannot delete the cached template " + it->path().string() + ": " +
                         removeError.message(),
                     "模板");
    }
}

// The name itself is left out: reply text is never quoted.
// The log's English, and the same text as the user reads it.
constexpr const char* kNoUsableFile =
    "The reply names no usable template file (its name is empty, \".\" or \"..\")";
std::string shownNoUsableFile() {
    return platform::translate(
        "vx::ReplyError", "The reply names no usable template file (its name is empty, \".\" or \"..\")");
}

TemplateLocation ReadTemplateLocation(pugi::xml_node data) {
    TemplateLocation location;
    const std::string filename = ReplyText(data, "filename");
    location.fileName = LocalTemplateName(filename);
    location.path = ReplyText(data, "path");
    if (location.fileName.empty()) throw ReplyError(shownNoUsableFile());
    return location;
}

std::string FetchTemplateFile(const Session& session, TVXHttp& http, const std::string& fileName,
                              const std::string& path, int printId, int menukind) {
    // Cached copies are cleared before the name is checked, so they are gone even when no download
    // follows.
    ClearCachedTemplates(session.m_asTplPath, std::to_string(printId), std::to_string(menukind));
    std::string remote = path;
    // "\\tpl\\a.grf" becomes "/tpl/a.grf".
    std::replace(remote.begin(), remote.end(), '\\', '/');
    const std::string local = LocalTemplateName(fileName);
    if (local.empty()) {
        // The log gets the English text and the caller gets the translated one, both behind
        // kFailurePrefix.
        WriteLog(std::string(kFailurePrefix) + kNoUsableFile, "DoGetFile请求");
        return kFailurePrefix + shownNoUsableFile();
    }
    return http.DoGetFile(ServiceScheme() + session.m_Host + "/" + remote, session.TemplateFile(local));
}

} // namespace vx
