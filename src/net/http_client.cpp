#include "net/http_client.h"

#include "core/file_encoders.h"
#include "core/ini_values.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/trusted_hosts.h"
#include "net/transfer.h"
#include "platform/ascii.h"
#include "platform/control_escape.h"
#include "platform/convert.h"
#include "platform/interaction.h"
#include "platform/text_file.h"
#include "platform/translation.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx {

namespace {

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
}

void initCurlOnce() {
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

std::string systemError(const std::string& what, const std::string& path, int error) {
    return what + " \"" + path + "\": " + std::strerror(error);
}

// What the reply's header lines told: the last status line ("HTTP/1.1 404 Not Found"; interim 100
// replies come first) and whether the body comes compressed.
struct ReplyHeaders {
    std::string statusLine;
    bool encodedBody = false;
};

// Where a reply body goes: memory or an open file, never more than kMaxReplyBytes.
struct Sink {
    std::string* memory = nullptr;
    std::FILE* file = nullptr;
    std::size_t limit = kMaxReplyBytes;
    std::size_t total = 0;
    CURL* curl = nullptr; // to size the body buffer from the reply's Content-Length
    const ReplyHeaders* headers = nullptr;
    bool tooLarge = false;
    bool writeFailed = false;
    int writeErrno = 0;
};

// A body whose length was not told (compressed, chunked) grows by doubling while small. Past
// kGrowByDoublingUpTo it gets room for the whole cap at once: doubling a large buffer holds the old
// and the new one together, near three times the body, so a body refused at the cap would have
// cost far more than the cap. The room costs address space only, until the body fills it; it is
// marked for huge pages so that filling it costs a fault per 2 MiB, not per 4 KiB.
constexpr std::size_t kGrowByDoublingUpTo = std::size_t{8} << 20;

void makeRoom(std::string& memory, std::size_t n, std::size_t limit) {
    const std::size_t needed = memory.size() + n;
    if (needed <= memory.capacity() || std::max(needed, 2 * memory.capacity()) <= kGrowByDoublingUpTo) return;
    try {
        memory.reserve(limit);
    } catch (const std::exception&) {
        return; // no such room to be had: the body grows as it comes
    }
    constexpr std::uintptr_t kHugePage = 2 << 20;
    const auto begin = (reinterpret_cast<std::uintptr_t>(memory.data()) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(memory.data()) + memory.capacity()) & ~(kHugePage - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

size_t writeBody(char* data, size_t size, size_t count, void* userdata) {
    auto* sink = static_cast<Sink*>(userdata);
    const size_t n = size * count;
    if (n > sink->limit - sink->total) {
        sink->tooLarge = true;
        return 0; // aborts the transfer
    }
    if (sink->memory && sink->total == 0 && sink->curl) {
        // Room for the whole body at once: a large reply appended by doubling is copied again at
        // each step. The room is taken from the heap, whose huge-page range the rows and pages need
        // too, so it is what the reply needs: its length, or for a compressed body (whose decoded
        // size is not told) three times that, which scrambled print data fill.
        constexpr std::size_t kDecodedRoom = 3;
        curl_off_t length = -1;
        if (curl_easy_getinfo(sink->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
            length > 0) {
            const bool encoded = sink->headers && sink->headers->encodedBody;
            const std::size_t room = static_cast<std::size_t>(length) * (encoded ? kDecodedRoom : 1);
            sink->memory->reserve(std::min(sink->limit, room));
        }
    }
    sink->total += n;
    if (sink->memory) {
        makeRoom(*sink->memory, n, sink->limit);
        sink->memory->append(data, n);
    } else if (std::fwrite(data, 1, n, sink->file) != n) {
        sink->writeFailed = true;
        sink->writeErrno = errno;
        return 0;
    }
    return n;
}

size_t readHeader(char* data, size_t size, size_t count, void* userdata) {
    auto* headers = static_cast<ReplyHeaders*>(userdata);
    const size_t n = size * count;
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/") {
        headers->statusLine.assign(line);
        headers->encodedBody = false;
    } else if (constexpr std::string_view name = "content-encoding:";
               platform::equalsIgnoreCase(line.substr(0, name.size()), name)) {
        const std::string_view value = platform::trimBlanks(line.substr(name.size()));
        headers->encodedBody = !value.empty() && !platform::equalsIgnoreCase(value, "identity");
    }
    return n;
}

std::string tooLargeMessage(std::size_t limit) {
    if (limit % (1 << 20) == 0) return "The reply is larger than " + std::to_string(limit >> 20) + " MiB";
    return "The reply is larger than " + std::to_string(limit) + " bytes";
}

// Reads a whole file; false with the reason in `error`.
bool readFileBytes(const std::string& path, std::string& out, std::string& error) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = systemError("Cannot open file", path, errno);
        return false;
    }
    out.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            error = systemError("Cannot read file", path, errno);
            ::close(fd);
            return false;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// A Do operation without a successful Init: a failure like any other, never a crash.
std::string notInitialised(const char* logTitle) {
    // The log keeps the English.
    WriteLog(std::string(kFailurePrefix) + "The HTTP client is not initialised", logTitle);
    return kFailurePrefix + platform::translate("vx::TVXHttp", "The HTTP client is not initialised");
}

// "name[:port]" of an absolute URL as libcurl reads it; empty when it reads none.
std::string urlHost(const std::string& url) {
    std::string result;
    CURLU* parsed = curl_url();
    if (!parsed) return result;
    char* host = nullptr;
    char* port = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK) {
        result = host;
        if (curl_url_get(parsed, CURLUPART_PORT, &port, 0) == CURLUE_OK) result += std::string(":") + port;
    }
    curl_free(host);
    curl_free(port);
    curl_url_cleanup(parsed);
    return result;
}

// One request of a client: the easy handle runs on the client's multi handle, moved on in short
// slices by the waiting thread's TransferWatch, which handles its window's events between them.
// The reply is read on the requesting thread, into that thread's memory, as a blocking call would.
class CurlTransfer final : public RunningTransfer {
  public:
    CurlTransfer(CURLM* multi, CURL* curl) : multi_(multi), curl_(curl) {
        curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, this);
        added_ = curl_multi_add_handle(multi_, curl_) == CURLM_OK;
        if (!added_) end(CURLE_FAILED_INIT);
    }
    ~CurlTransfer() {
        if (added_) curl_multi_remove_handle(multi_, curl_);
        curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, nullptr);
    }

    CURLcode run() {
        if (TransferWatch* watch = CurrentTransferWatch())
            watch->waitFor(*this);
        else
            while (!waitEnd(kSlice)) {
            }
        return result_;
    }

    bool waitEnd(std::chrono::milliseconds timeout) override {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!ended_) {
            if (cancelled()) {
                end(CURLE_ABORTED_BY_CALLBACK);
                break;
            }
            int running = 0;
            if (curl_multi_perform(multi_, &running) != CURLM_OK) {
                end(CURLE_RECV_ERROR);
                break;
            }
            if (running == 0) {
                end(CURLE_ABORTED_BY_CALLBACK); // unless libcurl tells the outcome
                int left = 0;
                while (CURLMsg* message = curl_multi_info_read(multi_, &left))
                    if (message->msg == CURLMSG_DONE && message->easy_handle == curl_)
                        result_ = message->data.result;
                break;
            }
            const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (rest.count() <= 0) return false;
            if (curl_multi_poll(multi_, nullptr, 0, static_cast<int>(rest.count()), nullptr) != CURLM_OK) {
                end(CURLE_RECV_ERROR);
                break;
            }
        }
        return true;
    }

    // libcurl's progress callback: the bytes so far, and non-zero to abort on a cancel.
    static int progress(void* self, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
        if (!self) return 0;
        auto* transfer = static_cast<CurlTransfer*>(self);
        transfer->received_.store(static_cast<std::uint64_t>(std::max<curl_off_t>(received, 0)),
                                  std::memory_order_relaxed);
        return transfer->cancelled() ? 1 : 0;
    }

  private:
    // Without a watch the thread still looks at a signal's cancel this often.
    static constexpr std::chrono::milliseconds kSlice{20};

    void wake() override { curl_multi_wakeup(multi_); }
    void end(CURLcode result) {
        result_ = result;
        ended_ = true;
    }

    CURLM* multi_;
    CURL* curl_;
    bool added_ = false;
    bool ended_ = false;
    CURLcode result_ = CURLE_ABORTED_BY_CALLBACK;
};

} // namespace

struct TVXHttp::Client {
    CURLM* multi = nullptr; // holds the open connection from one request to the next
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ReplyHeaders replyHeaders;

    ~Client() {
        if (headers) curl_slist_free_all(headers);
        if (curl) curl_easy_cleanup(curl);
        if (multi) curl_multi_cleanup(multi);
    }

    // Runs the prepared request into `sink`; empty on success, else the reason of the failure,
    // control characters escaped: it may hold the peer's status line.
    std::string perform(const std::string& url, Sink& sink) {
        return platform::escapeControls(performRaw(url, sink));
    }

    std::string performRaw(const std::string& url, Sink& sink) {
        // The last line of defence: whatever built the address, nothing goes to an untrusted host.
        const std::string host = urlHost(url);
        if (!IsHostAllowed(host)) return "\"" + host + "\" is not a trusted print service; nothing was sent";
        errorBuffer[0] = '\0';
        replyHeaders = {};
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_REFERER, url.c_str());
        sink.curl = curl;
        sink.headers = &replyHeaders;
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.limit));
        CurlTransfer transfer(multi, curl);
        const CURLcode rc = transfer.run();
        if (transfer.cancelled()) return kCancelledReason;
        if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) return tooLargeMessage(sink.limit);
        if (sink.writeFailed)
            return std::string("Cannot write the downloaded file: ") + std::strerror(sink.writeErrno);
        if (rc != CURLE_OK) return errorBuffer[0] ? std::string(errorBuffer) : curl_easy_strerror(rc);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        const std::string& statusLine = replyHeaders.statusLine;
        if (status >= 400) return statusLine.empty() ? "HTTP status " + std::to_string(status) : statusLine;
        return {};
    }
};

std::string AdaptServiceUrl(const std::string& url, const std::string& isA4) {
    if (isA4 != "9") return url;
    std::string adapted = url;
    replaceAll(adapted, "!", "/");
    replaceAll(adapted, ".action", "");
    return adapted;
}

long ConfiguredTimeoutSeconds() {
    auto seconds = platform::tryStrToInt(ReadIniString("VXPRINT", "timeout", ""));
    if (!seconds || *seconds <= 0) return kDefaultTimeoutSeconds;
    return *seconds;
}

std::string ConfiguredCaFile() {
    return ReadIniString("VXPRINT", "ca_file", "");
}

TVXHttp::TVXHttp() = default;
TVXHttp::~TVXHttp() = default;

bool TVXHttp::Init(const std::string& host, const std::string& isA4) {
    host_ = host;
    isA4_ = isA4;
    client_.reset();
    initCurlOnce();
    auto client = std::make_unique<Client>();
    client->multi = curl_multi_init();
    client->curl = curl_easy_init();
    bool ok = client->multi && client->curl;

    const std::string fixed[] = {
        "Content-Type: " + contentType_,
        "Content-Encoding: utf-8",
        "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8,"
        "application/signed-exchange;v=b3;q=0.7",
        "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8,en-GB;q=0.7,en-US;q=0.6",
        "Cache-Control: no-cache",
        "Pragma: no-cache",
        "Expect:", // no "100-continue" round trip for large uploads
    };
    if (ok && !host.empty())
        ok = (client->headers = curl_slist_append(client->headers, ("Host: " + host).c_str()));
    for (const auto& header : fixed) {
        if (!ok) break;
        curl_slist* grown = curl_slist_append(client->headers, header.c_str());
        ok = grown != nullptr;
        if (ok) client->headers = grown;
    }

    if (ok) {
        CURL* c = client->curl;
        ok = curl_easy_setopt(c, CURLOPT_HTTPHEADER, client->headers) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "gzip, deflate") == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_ERRORBUFFER, client->errorBuffer) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, readHeader) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_HEADERDATA, &client->replyHeaders) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_TIMEOUT, ConfiguredTimeoutSeconds()) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxReplyBytes)) ==
                 CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::progress) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
#if LIBCURL_VERSION_NUM >= 0x075500
             curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
#endif
             // HTTPS (system.ini "https"): the certificate and the host name are always checked.
             curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
             curl_easy_setopt(c, CURLOPT_USERAGENT, "VXPrint") == CURLE_OK;
        // A private certificate authority instead of the system's (system.ini "ca_file").
        const std::string caFile = ConfiguredCaFile();
        if (ok && !caFile.empty()) ok = curl_easy_setopt(c, CURLOPT_CAINFO, caFile.c_str()) == CURLE_OK;
        // Basic authentication is on, but with an empty user name no credentials are sent.
        if (ok && !userName_.empty()) {
            ok = curl_easy_setopt(c, CURLOPT_HTTPAUTH, CURLAUTH_BASIC) == CURLE_OK &&
                 curl_easy_setopt(c, CURLOPT_USERNAME, userName_.c_str()) == CURLE_OK &&
                 curl_easy_setopt(c, CURLOPT_PASSWORD, password_.c_str()) == CURLE_OK;
        }
    }
    if (!ok) {
        MsgError("初始化HTTP失败!", platform::kErrorTitle);
        return false;
    }
    client_ = std::move(client);
    return true;
}

std::string TVXHttp::DoPost(const std::string& url, const std::string& params) {
    return post(url, params, "DoPost请求");
}

std::string TVXHttp::post(const std::string& url, std::string_view body, const char* logTitle) {
    if (!client_) return notInitialised(logTitle);
    std::string reply;
    Sink sink;
    sink.limit = replyLimit_;
    sink.memory = &reply;
    curl_easy_setopt(client_->curl, CURLOPT_POST, 1L);
    curl_easy_setopt(client_->curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(client_->curl, CURLOPT_POSTFIELDS, body.data());
    std::string error = client_->perform(AdaptServiceUrl(url, isA4_), sink);
    if (error.empty()) return reply;
    std::string failure = kFailurePrefix + error;
    WriteLog(failure, logTitle);
    return failure;
}

std::string TVXHttp::DoGetFile(const std::string& url, const std::string& localPath) {
    if (!client_) return notInitialised("DoGetFile请求");
    const std::string target = AdaptServiceUrl(url, isA4_);
    auto fail = [](const std::string& error) {
        std::string failure = kFailurePrefix + error;
        WriteLog(failure, "DoGetFile请求");
        return failure;
    };

    // Downloaded beside the target and renamed into place only when complete.
    std::optional<platform::ReplacingFile> partial;
    try {
        partial.emplace(localPath);
    } catch (const std::exception&) {
        return fail(systemError("Cannot create file", localPath, errno)); // errno of the failed mkstemp
    }
    std::FILE* file = std::fopen(partial->path().c_str(), "wb");
    if (!file) return fail(systemError("Cannot create file", localPath, errno));

    Sink sink;
    sink.limit = replyLimit_;
    sink.file = file;
    curl_easy_setopt(client_->curl, CURLOPT_HTTPGET, 1L);
    std::string error = client_->perform(target, sink);
    if (std::fclose(file) != 0 && error.empty()) error = systemError("Cannot write file", localPath, errno);
    if (!error.empty()) return fail(error);
    try {
        partial->commit();
    } catch (const std::exception&) {
        return fail(systemError("Cannot replace file", localPath, errno)); // errno of the failed rename
    }
    return {};
}

std::string TVXHttp::DoUpFile(const std::string& url, const std::string& params, const std::string& folder,
                              const std::string& fileName) {
    return upload(url, params, folder, fileName, FileForm::Hex, "doUpFile请求");
}

std::string TVXHttp::DoUpPgFile(const std::string& url, const std::string& params, const std::string& folder,
                                const std::string& fileName) {
    return upload(url, params, folder, fileName, FileForm::ByteList, "doUpPgFile请求");
}

std::string TVXHttp::DoUpContent(const std::string& url, const std::string& params, std::string_view content,
                                 FileForm form) {
    return sendUpload(url, params, content, form, form == FileForm::Hex ? "doUpFile请求" : "doUpPgFile请求");
}

std::string TVXHttp::upload(const std::string& url, const std::string& params, const std::string& folder,
                            const std::string& fileName, FileForm form, const char* logTitle) {
    if (!client_) return notInitialised(logTitle);
    const std::string path = folder + fileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) MsgError("文件不存在,请检查!", platform::kErrorTitle);

    std::string bytes, error;
    if (!readFileBytes(path, bytes, error)) {
        std::string failure = kFailurePrefix + error;
        WriteLog(failure, logTitle);
        return failure;
    }
    return sendUpload(url, params, bytes, form, logTitle);
}

std::string TVXHttp::sendUpload(const std::string& url, const std::string& params, std::string_view content,
                                FileForm form, const char* logTitle) {
    if (!client_) return notInitialised(logTitle);
    std::string body;
    {
        std::string encoded = form == FileForm::Hex ? StreamToHex(content) : StreamToByteList(content);
        body.reserve(params.size() + 9 + encoded.size());
        body += params;
        body += "&filehex=";
        body += encoded;
    }
    return post(url, body, logTitle);
}

} // namespace vx
