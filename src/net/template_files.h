#pragma once
// Template files in the local template folder: download and clean-up of cached copies.
#include "core/session.h"
#include "net/http_client.h"

#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace vx {

// The local name of a reply's "filename": the text after its last "\", "/" or ":", so that the
// file always lies directly in the template folder. Empty for ".", ".." or a name ending in a
// separator.
std::string LocalTemplateName(std::string_view filename);

// Deletes the files of `folder` matching "*.grf" or "*.zip" (any case) whose name contains
// printId + "-" + menukind + "-".
void ClearCachedTemplates(const std::string& folder, const std::string& printId, const std::string& menukind);

// Where a reply says a template file lies (decoded "filename" and "path" of xml_data).
struct TemplateLocation {
    std::string fileName; // local name (LocalTemplateName applied)
    std::string path;     // relative to the server's root, "\" or "/" separated
};
// Throws ReplyError when an element is missing, does not decode, or names no usable file.
TemplateLocation ReadTemplateLocation(pugi::xml_node data);

// Clears the cached copies of the template, then downloads "http://" + m_Host + "/" + path ("\"
// turned into "/") into the session's TemplateFile of the local name of fileName. Empty on success,
// else a FailureText (check it with HttpMessage).
std::string FetchTemplateFile(const Session& session, TVXHttp& http, const std::string& fileName,
                              const std::string& path, int printId, int menukind);

} // namespace vx
