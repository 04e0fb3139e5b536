/*
 * Answers the print program's form requests and serves template files. The POST handler in install
 * splits the path with ParseActionPath and accepts a known action under one of the line bases
 * (GetPrintData and GetTplField under any base). It passes the decoded form to answer, which runs
 * the matching handler on templates_ or documents_ under mutex_; encode then scrambles the reply
 * unless it is plain. GetPrintData instead goes through sendPrintData, which keeps encoded and
 * gzipped replies per modeid and billid. The GET handler serves files of the templates folder, and
 * both handlers log every request.
 */
#include "sample_service.h"

#include "gzip_body.h"

#include "platform/convert.h"
#include "platform/text_file.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <httplib.h>

namespace vx::service {

namespace fs = std::filesystem;

namespace {

// The actions answer can dispatch; a name outside this list gets a 404 in install before reaching
// answer.
constexpr std::array kActions = {"GetTplList",   "GetSysTplList", "AppendTpl",     "ModifTplFile",
                                 "DeleteTpl",    "RecoveryTpl",   "UploadTplFile", "ExportTplFile",
                                 "GetPrintData", "GetTplField"};

// The base paths of the four service lines.
constexpr std::array kLineBases = {"/common/print/printdata", "/OA/common/print/printdata",
                                   "/WB/common/print/printdata", "/ERP/common/print/printdata"};

// A missing or non-numeric field reads as 0.
int intValue(const FormFields& f, const char* name) {
    return platform::tryStrToInt(FormValue(f, name)).value_or(0);
}

// Removes blanks and tabs at both ends: "  Bill " gives "Bill", and an all-blank name becomes
// empty, which appendTemplate refuses.
std::string trimmed(std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
}

void addLocation(Reply& reply, const TemplateEntry& entry) {
    // Windows separators, as the service of the business system sends them.
    AddText(reply.data(), "filename", entry.storeName());
    AddText(reply.data(), "path", "print\\tpl\\" + entry.storeName());
}

// localtime_r keeps concurrent handler threads from sharing one static tm; the 19-character result
// fits the buffer.
std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S", &local);
    return buffer;
}

bool isDecimalList(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789,") == std::string_view::npos;
}

// Bound on cached (modeid, billid) entries; reaching it clears the whole cache rather than
// evicting one entry.
constexpr std::size_t kKeptPrintDataReplies = 64;

// Even length is required so that every byte gets two digits; the empty text passes, but
// DecodeUploadedFile handles it earlier.
bool isHex(std::string_view text) {
    return text.size() % 2 == 0 && text.find_first_not_of("0123456789ABCDEFabcdef") == std::string_view::npos;
}

} // namespace

// Two path forms give a base and an action. "/OA/common/print/printdata!doGetTplList.action"
// yields base "/OA/common/print/printdata" and action "GetTplList".
// "/common/print/printdata/doGetPrintData" yields base "/common/print/printdata" and action
// "GetPrintData". The second form is refused when a slash follows the last "/do".
std::optional<ActionAddress> ParseActionPath(const std::string& path) {
    constexpr std::string_view suffix = ".action";
    if (path.size() > suffix.size() &&
        path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        size_t bang = path.rfind("!do");
        if (bang == std::string::npos) return std::nullopt;
        return ActionAddress{path.substr(0, bang),
                             path.substr(bang + 3, path.size() - suffix.size() - bang - 3)};
    }
    size_t slash = path.rfind("/do");
    if (slash == std::string::npos || path.find('/', slash + 1) != std::string::npos) return std::nullopt;
    return ActionAddress{path.substr(0, slash), path.substr(slash + 3)};
}

// Accepts an upload as hex pairs or as a comma-separated list of decimal bytes, trying hex first:
// "12" is one byte of value 0x12, not 12, and "1,2,255" gives three bytes. Empty text is an empty
// file; anything else returns nullopt.
std::optional<std::string> DecodeUploadedFile(std::string_view text) {
    if (text.empty()) return std::string{};
    std::string bytes;
    if (isHex(text)) {
        bytes.reserve(text.size() / 2);
        for (size_t i = 0; i < text.size(); i += 2)
            bytes += static_cast<char>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16));
        return bytes;
    }
    if (!isDecimalList(text)) return std::nullopt;
    for (size_t pos = 0; pos <= text.size();) {
        size_t comma = text.find(',', pos);
        std::string_view item =
            text.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
        // Empty items, as in "1,,2" or after a trailing comma, are refused, as are items over
        // three digits; the three-digit limit also keeps stoi from overflowing before the 255
        // check.
        if (item.empty() || item.size() > 3) return std::nullopt;
        int value = std::stoi(std::string(item));
        if (value > 255) return std::nullopt;
        bytes += static_cast<char>(value);
        if (comma == std::string_view::npos) break;
        pos = comma + 1;
    }
    return bytes;
}

bool PrintService::isAction(const std::string& action) {
    return std::find(kActions.begin(), kActions.end(), action) != kActions.end();
}

// The later initialisers read config_ after it has been moved into, which depends on config_ being
// declared before templates_, documents_ and log_.
PrintService::PrintService(ServiceConfig config)
    : config_(std::move(config)), templates_(config_.dataDir), documents_(config_.dataDir / "documents"),
      log_(config_.dataDir / "requests.log") {}

// The lock is held for the whole handler, so handlers run one at a time. Any exception becomes a
// failure reply carrying its message, and an action with no handler gets an unknown-action
// failure.
Reply PrintService::answer(const std::string& action, const FormFields& f) {
    std::lock_guard lock(mutex_);
    try {
        if (action == "GetTplList") return listTemplates(f, false);
        if (action == "GetSysTplList") return listTemplates(f, true);
        if (action == "AppendTpl") return appendTemplate(f);
        if (action == "ModifTplFile") return templateLocation(f, false);
        if (action == "DeleteTpl") return deleteTemplate(f);
        if (action == "RecoveryTpl") return recoverTemplate(f);
        if (action == "UploadTplFile") return uploadTemplate(f);
        if (action == "ExportTplFile") return templateLocation(f, FormValue(f, "optype") == "0");
        if (action == "GetPrintData") return printData(f);
        if (action == "GetTplField") return fieldCatalogue(f);
    } catch (const std::exception& e) {
        return Reply::failure(std::string("服务内部错误：") + e.what());
    }
    return Reply::failure("未知的操作：" + action);
}

Reply PrintService::listTemplates(const FormFields& f, bool system) const {
    Reply reply;
    pugi::xml_node list = reply.data().append_child("list");
    for (const auto& e : templates_.list(FormValue(f, "modeid"), FormValue(f, "menukind"), system)) {
        pugi::xml_node row = list.append_child("row");
        AddText(row, "printid", std::to_string(e.printid));
        if (!e.menukind.empty()) AddText(row, "menukind", e.menukind);
        AddText(row, "modid", e.modid);
        AddText(row, "printname", e.printname);
    }
    return reply;
}

Reply PrintService::appendTemplate(const FormFields& f) {
    const std::string name = trimmed(FormValue(f, "printName"));
    const std::string modid = FormValue(f, "modeid");
    if (name.empty()) return Reply::failure("模板名称不能为空");
    // The base template is the one named by printid, else the first system template of the module,
    // else the module's default; it must exist and have a file.
    const TemplateEntry* base = templates_.find(intValue(f, "printid"));
    if (!base) {
        auto system = templates_.list(modid, "", true);
        base = system.empty() ? templates_.defaultFor(modid) : templates_.find(system.front().printid);
    }
    if (!base || !templates_.hasFile(*base)) return Reply::failure("没有可作为基础的模板");
    TemplateEntry added = templates_.append(*base, modid, FormValue(f, "menukind"), name);
    Reply reply;
    reply.setMessage("新增成功");
    addLocation(reply, added);
    AddText(reply.data(), "printid", std::to_string(added.printid));
    return reply;
}

// ModifTplFile always needs a valid printid; ExportTplFile with optype 0 falls back to the
// module's default template when printid names none.
Reply PrintService::templateLocation(const FormFields& f, bool forPrinting) const {
    const TemplateEntry* entry = templates_.find(intValue(f, "printid"));
    if (!entry && forPrinting) entry = templates_.defaultFor(FormValue(f, "modeid"));
    if (!entry) return Reply::failure("打印模板不存在");
    if (!templates_.hasFile(*entry)) return Reply::failure("打印模板文件不存在");
    Reply reply;
    addLocation(reply, *entry);
    return reply;
}

Reply PrintService::deleteTemplate(const FormFields& f) {
    const TemplateEntry* entry = templates_.find(intValue(f, "printid"));
    if (!entry || entry->system) return Reply::failure("打印模板不存在");
    templates_.remove(entry->printid);
    Reply reply;
    reply.setMessage("删除成功");
    return reply;
}

// Copies a system template's file over a user template's file; both ids must name a template of
// the right kind.
Reply PrintService::recoverTemplate(const FormFields& f) {
    const TemplateEntry* target = templates_.find(intValue(f, "printid"));
    if (!target || target->system) return Reply::failure("打印模板不存在");
    const TemplateEntry* source = templates_.find(intValue(f, "templateid"));
    if (!source || !source->system) return Reply::failure("请选择要恢复的系统模板");
    templates_.copyFile(*source, *target);
    Reply reply;
    reply.setMessage("恢复成功");
    return reply;
}

Reply PrintService::uploadTemplate(const FormFields& f) {
    const TemplateEntry* target = templates_.find(intValue(f, "printid"));
    if (!target || target->system) return Reply::failure("打印模板不存在");
    // The file arrives in the filehex field, as hex or as a decimal byte list, in the forms
    // DecodeUploadedFile accepts.
    auto bytes = DecodeUploadedFile(FormValue(f, "filehex"));
    if (!bytes) return Reply::failure("模板文件内容无效");
    templates_.storeFile(*target, *bytes);
    Reply reply;
    reply.setMessage("上传成功");
    return reply;
}

Reply PrintService::printData(const FormFields& f) const {
    const std::string modeid = FormValue(f, "modeid");
    const std::vector<std::string> billIds = SplitBillIds(FormValue(f, "billid"));
    const std::vector<pugi::xml_node> docs = documents_.find(modeid, billIds);
    // When no document matches the type and bill ids, the failure names both as they were sent.
    if (docs.empty())
        return Reply::failure("单据不存在（类型 " + modeid + "，单据 " + FormValue(f, "billid") + "）");

    Reply reply;
    print::AppendPrintPayload(reply.data(), docs, billIds);
    return reply;
}

Reply PrintService::fieldCatalogue(const FormFields& f) const {
    const std::string modeid = FormValue(f, "modeid");
    const pugi::xml_node doc = documents_.first(modeid);
    if (!doc) return Reply::failure("单据类型 " + modeid + " 没有字段目录");
    Reply reply;
    pugi::xml_node list = reply.data().append_child("list");
    // Master fields get billtype 1; userdefname is the field's title attribute, falling back to
    // the element name.
    auto addFields = [&](const char* listName, const char* billtype) {
        for (pugi::xml_node field : doc.child(listName).children()) {
            pugi::xml_node row = list.append_child("row");
            if (billtype) AddText(row, "billtype", billtype);
            AddText(row, "fieldenname", field.name());
            AddText(row, "userdefname", field.attribute("title").as_string(field.name()));
            AddText(row, "fieldspecs", field.child_value());
        }
    };
    addFields("master_field", "1");
    addFields("detail1_field", nullptr); // detail fields leave billtype out, which means "4"
    return reply;
}

std::string PrintService::encode(const Reply& reply) const {
    return config_.plain ? reply.xml() : Scramble(reply.xml(), config_.key);
}

// Scrambled replies are the Base64 text that Scramble returns; plain replies are the XML itself.
const char* PrintService::contentType() const {
    return config_.plain ? "text/xml; charset=utf-8" : "text/plain; charset=us-ascii";
}

// The cache key is the raw modeid and billid text, so equal requests written differently are
// cached separately.
void PrintService::sendPrintData(const httplib::Request& req, httplib::Response& res, const FormFields& f) {
    const std::pair<std::string, std::string> key{FormValue(f, "modeid"), FormValue(f, "billid")};
    const std::string accepted = req.get_header_value("Accept-Encoding");
    // Any Accept-Encoding containing "gzip" selects the compressed body; q-values are not read.
    const bool gzip = accepted.find("gzip") != std::string::npos;
    std::shared_ptr<const std::string> text;
    {
        std::lock_guard lock(mutex_);
        if (auto it = printDataReplies_.find(key); it != printDataReplies_.end()) text = it->second.text;
    }
    // On a miss the reply is built without holding mutex_, because answer locks it itself and the
    // mutex is not recursive. Two concurrent misses both build the reply, and the later store
    // wins.
    if (!text) {
        text = std::make_shared<const std::string>(encode(answer("GetPrintData", f)));
        std::lock_guard lock(mutex_);
        // Every bill id asked for is an entry, found or not: a bound keeps a long run's memory flat.
        if (printDataReplies_.size() >= kKeptPrintDataReplies) printDataReplies_.clear();
        printDataReplies_[key].text = text;
    }
    // Sent from the kept copy itself: set_content would copy a reply of tens of megabytes per request.
    auto send = [&res, this](std::shared_ptr<const std::string> body) {
        // Each provider holds its own shared_ptr, so a body stays alive while it is sent even if
        // the cache is cleared meanwhile.
        res.set_content_provider(body->size(), contentType(),
                                 [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return sink.write(body->data() + offset, length);
                                 });
    };
    if (!gzip) {
        send(text);
        return;
    }
    std::shared_ptr<const std::string> body;
    {
        std::lock_guard lock(mutex_);
        body = printDataReplies_[key].gzip;
    }
    if (!body) {
        body = std::make_shared<const std::string>(GzipFast(*text));
        std::lock_guard lock(mutex_);
        printDataReplies_[key].gzip = body;
    }
    // A content provider of known length is sent as it is: the server compresses only bodies
    // set with set_content.
    res.set_header("Content-Encoding", "gzip");
    send(body);
}

// Maps a URL under kTemplateUrlFolder to a file directly inside the templates folder. Names with
// separators, "." and ".." are refused; weakly_canonical also resolves symbolic links, so a link
// leading out of the folder fails the parent check. Called under mutex_ from the GET handler.
std::optional<fs::path> PrintService::templateFile(const std::string& urlPath) const {
    const std::string prefix = kTemplateUrlFolder;
    if (urlPath.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    const std::string name = urlPath.substr(prefix.size());
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(templates_.folder(), ec);
    const fs::path file = fs::weakly_canonical(templates_.folder() / name, ec);
    if (ec || file.parent_path() != folder || !fs::is_regular_file(file, ec)) return std::nullopt;
    return file;
}

void PrintService::logRequest(const httplib::Request& req, const httplib::Response& res,
                              const std::string& body) {
    LoggedRequest entry;
    entry.time = timestamp();
    entry.method = req.method;
    entry.path = req.path;
    entry.status = res.status == -1 ? 200 : res.status; // httplib fills in 200 after the handler
    // httplib adds connection details such as REMOTE_ADDR as headers; those are left out of the
    // log.
    for (const auto& [key, value] : req.headers)
        if (key.rfind("REMOTE_", 0) != 0 && key.rfind("LOCAL_", 0) != 0)
            entry.headers.emplace_back(key, value);
    entry.body = body;
    log_.write(entry);
    if (!config_.echoRequests) return;
    std::printf("%s %s %s %d\n", entry.time.c_str(), req.method.c_str(), req.path.c_str(), entry.status);
    std::fflush(stdout);
}

void PrintService::install(httplib::Server& server) {
    // Headers and body go out as separate writes; with Nagle on, the body would wait for the
    // client's delayed ACK (about 40 ms on Linux) on every reused connection.
    server.set_tcp_nodelay(true);
    // POST bodies are read by the handler: httplib itself refuses form bodies over 8 KiB (a limit
    // compiled into Debian's library), and a template upload is several times its file's size.
    server.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& read) {
        // The whole body is gathered before the action is known, so even a refused request is
        // logged with its body.
        std::string body;
        read([&](const char* data, size_t size) {
            body.append(data, size);
            return true;
        });
        auto address = ParseActionPath(req.path);
        const bool known = address && isAction(address->action);
        // GetPrintData and GetTplField are accepted under any base; the other actions only under
        // one of kLineBases.
        const bool alternativeBase =
            known && (address->action == "GetPrintData" || address->action == "GetTplField");
        const bool lineBase =
            known && std::find(kLineBases.begin(), kLineBases.end(), address->base) != kLineBases.end();
        if (!lineBase && !alternativeBase) {
            res.status = 404;
            res.set_content("No such action: " + req.path + "\n", "text/plain");
            logRequest(req, res, body);
            return;
        }
        if (address->action == "GetPrintData")
            sendPrintData(req, res, ParseFormText(body));
        else
            res.set_content(encode(answer(address->action, ParseFormText(body))), contentType());
        logRequest(req, res, body);
    });
    // Every GET path is tried as a template file, with the path check done under mutex_ and the
    // file read outside it.
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        std::optional<fs::path> file;
        {
            std::lock_guard lock(mutex_);
            file = templateFile(req.path);
        }
        auto bytes = file ? platform::readWholeFile(file->string()) : std::nullopt;
        if (!bytes) {
            res.status = 404;
            res.set_content("Not found: " + req.path + "\n", "text/plain");
            logRequest(req, res, req.body);
            return;
        }
        res.set_content(*bytes, "application/octet-stream");
        logRequest(req, res, req.body);
    });
    // Exceptions that escape a handler become a 500 reply with their message; such a request is
    // not written to requests.log.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(ep);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        res.status = 500;
        res.set_content("Internal error: " + what + "\n", "text/plain");
    });
}

} // namespace vx::service
