#pragma once
// The PDF file as objects: numbers objects, writes them and their streams (deflated), and ends the
// file with the cross-reference table and trailer. Page content streams are packed on a second
// thread while the next page is built. Also the few bits of PDF syntax the writer's parts share.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx::report {

void appendInt(std::string& s, long long v);
// Fixed-point with at most three decimals, as content streams and widths use.
void appendReal(std::string& s, double v);
// Four upper-case hex digits: a glyph id or a UTF-16 unit in a hex string.
std::string hex4(std::uint32_t v);
// UTF-16BE with a byte order mark, as a PDF hex string: text outside ASCII in the document info.
std::string pdfTextString(const std::string& utf8);

class BackgroundDeflate;

class PdfObjectWriter {
  public:
    // Creates the file and writes the header; throws ReportError when it cannot be created.
    explicit PdfObjectWriter(const std::string& path);
    ~PdfObjectWriter();
    PdfObjectWriter(const PdfObjectWriter&) = delete;
    PdfObjectWriter& operator=(const PdfObjectWriter&) = delete;

    // A new object number; the object is written later, in any order.
    int newObject();
    void writeObject(int id, std::string_view body);
    // A stream deflated at `level`; `dict` holds the dictionary's entries beside Filter and Length.
    void writeStream(int id, const std::string& dict, std::string_view data, int level = 6);
    // A stream written as it is: `dict` names its own filter (a JPEG picture's /DCTDecode).
    void writeEncodedStream(int id, const std::string& dict, std::string_view data);
    // A stream without dictionary entries of its own (a page's content), packed on the second
    // thread and written when the next one starts or at finish.
    void writeStreamInBackground(int id, std::string data, int level);
    // Writes what is still packing, the cross-reference table and the trailer, and closes the file;
    // throws ReportError when anything could not be written.
    void finish(int catalog, int info);
    // Waits for the stream packing in the background and writes it.
    void writePendingStream();

  private:
    void write(std::string_view s);
    void writePacked(int id, const std::string& dict, const std::string& packed);

    std::string path_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    long offset_ = 0;
    std::vector<long> offsets_; // by object id - 1
    std::unique_ptr<BackgroundDeflate> packer_;
    int pendingStream_ = 0;
};

} // namespace vx::report
