#pragma once
// TVXHttp: the program's only network component. libcurl requests with the fixed request headers of
// the print service; each operation returns when its request has ended, and meanwhile the caller's
// thread goes on as its TransferWatch says (transfer.h): a window keeps handling its events. No
// operation throws: each returns the reply body, or a FailureText ("连接服务失败：" + reason) that
// callers recognise with HttpMessage (reply.h); a cancelled request's reason is kCancelledReason.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vx {

// Start of every FailureText (full-width colon).
inline constexpr const char* kFailurePrefix = "连接服务失败：";
// A reply (or downloaded file) larger than this is a failure, not an out-of-memory crash.
inline constexpr std::size_t kMaxReplyBytes = std::size_t{256} << 20;
inline constexpr long kConnectTimeoutSeconds = 10;
inline constexpr long kDefaultTimeoutSeconds = 60;

// The address as sent on service line `isA4`: for line "9" every "!" becomes "/" and every
// ".action" is dropped; other lines send it unchanged.
std::string AdaptServiceUrl(const std::string& url, const std::string& isA4);

// Whole-request time-out: system.ini VXPRINT/timeout (seconds), default 60.
long ConfiguredTimeoutSeconds();
// The certificate authorities an HTTPS service's certificate is checked against: system.ini
// VXPRINT/ca_file (a PEM file); empty for the system's, libcurl's default.
std::string ConfiguredCaFile();

class TVXHttp {
  public:
    TVXHttp();
    virtual ~TVXHttp();
    TVXHttp(const TVXHttp&) = delete;
    TVXHttp& operator=(const TVXHttp&) = delete;

    // Creates and configures the client for `host` ("name[:port]") on service line `isA4` (the
    // session's m_asIsA4), which the addresses are adapted to. On failure shows "初始化HTTP失败!" and
    // returns false; the Do operations must then not be called.
    bool Init(const std::string& host, const std::string& isA4 = {});

    // POSTs `params` (UTF-8 form text, sent byte for byte) and returns the reply body or a FailureText.
    std::string DoPost(const std::string& url, const std::string& params);
    // GETs `url` into `localPath`; empty on success, else a FailureText. The download goes to a
    // temporary file beside the target and is renamed into place only when complete, so a failed
    // download leaves an older copy untouched and never leaves half a file under the target's name.
    std::string DoGetFile(const std::string& url, const std::string& localPath);
    // Uploads folder + fileName inside the form: params + "&filehex=" + the bytes as upper-case
    // hexadecimal (DoUpFile) or as a decimal list (DoUpPgFile). A missing file shows
    // "文件不存在,请检查!" and then fails with a FailureText.
    std::string DoUpFile(const std::string& url, const std::string& params, const std::string& folder,
                         const std::string& fileName);
    std::string DoUpPgFile(const std::string& url, const std::string& params, const std::string& folder,
                           const std::string& fileName);
    // How an upload writes the file's bytes into the form.
    enum class FileForm { Hex, ByteList };
    // Uploads bytes the caller has already read, as DoUpFile or DoUpPgFile would send a file
    // holding them: what was checked is what is sent.
    std::string DoUpContent(const std::string& url, const std::string& params, std::string_view content,
                            FileForm form);

    const std::string& host() const { return host_; }
    // Lowers the reply cap (tests of the cap without hundreds of MiB).
    void setReplyLimit(std::size_t bytes) { replyLimit_ = bytes; }

  private:
    struct Client;
    // POSTs `body` as it is; the reply body or a FailureText (logged under `logTitle`).
    std::string post(const std::string& url, std::string_view body, const char* logTitle);
    std::string sendUpload(const std::string& url, const std::string& params, std::string_view content,
                           FileForm form, const char* logTitle);
    std::string upload(const std::string& url, const std::string& params, const std::string& folder,
                       const std::string& fileName, FileForm form, const char* logTitle);

    std::unique_ptr<Client> client_;
    std::string host_;
    std::string isA4_;
    std::string contentType_ = "application/x-www-form-urlencoded";
    std::string userName_;
    std::string password_;
    std::size_t replyLimit_ = kMaxReplyBytes;
};

} // namespace vx
