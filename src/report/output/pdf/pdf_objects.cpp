/*
 * Serialises a PDF file object by object. The writer hands out 1-based object numbers, records
 * each object's byte offset as it is written, and at finish emits the cross-reference table built
 * from those offsets, then the trailer. Streams are deflated with zlib either inline or on a
 * single worker thread. writeStreamInBackground keeps at most one stream in flight, and
 * writePendingStream puts that stream into the file, which finish also does itself. Small
 * formatting helpers for integers, reals and UTF-16 hex strings are shared with the page and font
 * writers.
 */
#include "report/output/pdf/pdf_objects.h"

#include "platform/ascii.h"
#include "report/model/report_error.h"

#include <QString>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace vx::report {

namespace {

// One-shot zlib compression into a buffer sized by compressBound, the worst case for this input
// length, so compress2 never runs out of room; any zlib error becomes a ReportError.
std::string deflate(std::string_view data, int level) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                  static_cast<uLong>(data.size()), level) != Z_OK)
        throw ReportError("PDF stream compression failed");
    // compress2 reports the real packed length back through size, so the spare part of the bound
    // is trimmed off.
    out.resize(size);
    return out;
}

} // namespace

// Compresses one stream at a time on a second thread, so that a page's content is packed while
// the next page is built; the writer itself stays on the caller's thread.
class BackgroundDeflate {
  public:
    BackgroundDeflate() = default;
    BackgroundDeflate(const BackgroundDeflate&) = delete;
    BackgroundDeflate& operator=(const BackgroundDeflate&) = delete;
    // Only a started worker needs stopping. Setting stopping_ under the lock before notifying
    // keeps the worker from missing the wake-up, and join ensures it no longer touches members
    // that are about to be destroyed.
    ~BackgroundDeflate() {
        if (!worker_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        worker_.join();
    }

    // Starts packing `data`; the stream started before must have been taken.
    void start(std::string data, int level) {
        // The thread is created lazily on the first stream, so a writer that never packs in the
        // background never starts one.
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
        {
            std::lock_guard lock(mutex_);
            input_ = std::move(data);
            level_ = level;
            // busy_ stays true until the worker stores its result, and take waits on it; queued_
            // is what wakes the worker.
            queued_ = busy_ = true;
        }
        wake_.notify_all();
    }

    // Waits for the stream started last and hands it over packed.
    std::string take() {
        std::unique_lock lock(mutex_);
        // Blocks until the worker clears busy_. A compression error thrown on the worker is
        // rethrown here on the caller's thread, and error_ is reset so it is reported only once.
        done_.wait(lock, [this] { return !busy_; });
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
        return std::move(output_);
    }

  private:
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            // The lock is released while deflating so start and take are not blocked. Input and
            // level are copied out first, so the shared fields are only touched under the lock.
            wake_.wait(lock, [this] { return queued_ || stopping_; });
            // Shutdown takes precedence even over a queued stream, which is then dropped unpacked.
            if (stopping_) return;
            queued_ = false;
            const std::string input = std::move(input_);
            const int level = level_;
            lock.unlock();
            std::string packed;
            std::exception_ptr error;
            try {
                packed = deflate(input, level);
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            output_ = std::move(packed);
            error_ = error;
            busy_ = false;
            done_.notify_all();
        }
    }

    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::string input_, output_;
    std::exception_ptr error_;
    int level_ = 6;
    bool queued_ = false, busy_ = false, stopping_ = false;
};

void appendInt(std::string& s, long long v) {
    char buffer[24];
    // 24 characters cover any long long (at most 20 with the sign). to_chars writes no terminator,
    // so only the bytes up to r.ptr are appended.
    auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    s.append(buffer, r.ptr);
}

void appendReal(std::string& s, double v) {
    char buffer[32];
    // Rounded to thousandths before formatting, so 12.34567 prints as 12.346. Fixed format without
    // a precision gives the shortest form, so 2.0 prints as 2.
    auto r =
        std::to_chars(buffer, buffer + sizeof buffer, std::round(v * 1000) / 1000, std::chars_format::fixed);
    s.append(buffer, r.ptr);
}

std::string hex4(std::uint32_t v) {
    std::string s(4, '0');
    // Fills from the last digit back, shifting v four bits right per step so each position takes
    // the next nibble.
    for (int i = 3; i >= 0; --i, v >>= 4)
        s[std::size_t(i)] = platform::hexDigit(v);
    return s;
}

std::string pdfTextString(const std::string& utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    std::string s = "<FEFF";
    // Iterating a QString yields UTF-16 code units, so a character beyond U+FFFF comes out as its
    // two surrogates; 'é' gives <FEFF00E9>.
    for (QChar c : text)
        s += hex4(c.unicode());
    return s + ">";
}

// ------------------------------------------------------------------------------------------------

PdfObjectWriter::PdfObjectWriter(const std::string& path)
    : path_(path), packer_(std::make_unique<BackgroundDeflate>()) {
    // Binary mode, because stream data is raw bytes and the recorded offsets must count them
    // exactly.
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) throw ReportError("cannot write the PDF file " + path);
    // The header goes through write so that offset_ counts from the file's first byte.
    write("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
}

PdfObjectWriter::~PdfObjectWriter() {
    if (file_) std::fclose(file_);
}

void PdfObjectWriter::write(std::string_view s) {
    // A short write is only remembered. offset_ still advances by the full length so later offsets
    // stay consistent, and finish turns the flag into an error.
    if (std::fwrite(s.data(), 1, s.size(), file_) != s.size()) failed_ = true;
    offset_ += static_cast<long>(s.size());
}

int PdfObjectWriter::newObject() {
    // Ids are 1-based and map to offsets_[id - 1]; the offset stays 0 until the object is written.
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
}

void PdfObjectWriter::writeObject(int id, std::string_view body) {
    // The offset is recorded before the header goes out, because the xref entry must point at the
    // 'id 0 obj' line.
    offsets_[std::size_t(id - 1)] = offset_;
    write(std::to_string(id) + " 0 obj\n");
    write(body);
    write("\nendobj\n");
}

// Compresses on the caller's thread and blocks until done, unlike writeStreamInBackground.
void PdfObjectWriter::writeStream(int id, const std::string& dict, std::string_view data, int level) {
    writePacked(id, dict, deflate(data, level));
}

void PdfObjectWriter::writeEncodedStream(int id, const std::string& dict, std::string_view data) {
    offsets_[std::size_t(id - 1)] = offset_;
    // Length is the byte count of data as given, since no filter is added here.
    write(std::to_string(id) + " 0 obj\n<< " + dict + " /Length " + std::to_string(data.size()) +
          " >>\nstream\n");
    write(data);
    write("\nendstream\nendobj\n");
}

void PdfObjectWriter::writePacked(int id, const std::string& dict, const std::string& packed) {
    offsets_[std::size_t(id - 1)] = offset_;
    write(std::to_string(id) + " 0 obj\n<< " + dict + " /Filter /FlateDecode /Length " +
          std::to_string(packed.size()) + " >>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");
}

void PdfObjectWriter::writeStreamInBackground(int id, std::string data, int level) {
    // The single packer holds only one stream, so the previous one is taken and written first;
    // this also places it in the file before the new one.
    writePendingStream();
    packer_->start(std::move(data), level);
    pendingStream_ = id;
}

void PdfObjectWriter::writePendingStream() {
    // pendingStream_ is 0 when nothing is in flight, which works because ids start at 1.
    if (!pendingStream_) return;
    writePacked(std::exchange(pendingStream_, 0), "", packer_->take());
}

void PdfObjectWriter::finish(int catalog, int info) {
    // The pending stream must land before the xref table, whose offset is taken from the current
    // end of file.
    writePendingStream();
    const long xref = offset_;
    // Entry 0 is the head of the free list, so the count is one more than the objects. Each entry
    // line is exactly 20 bytes, as the table format requires.
    std::string x = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (long o : offsets_) {
        char line[24];
        std::snprintf(line, sizeof line, "%010ld 00000 n \n", o);
        x += line;
    }
    x += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + std::to_string(catalog) +
         " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    write(x);
    // fclose flushes buffered data, so a late write error also shows up here. file_ is cleared on
    // both paths so the destructor does not close it a second time.
    if (std::fclose(file_) != 0 || failed_) {
        file_ = nullptr;
        throw ReportError("cannot write the PDF file " + path_);
    }
    file_ = nullptr;
}

} // namespace vx::report
