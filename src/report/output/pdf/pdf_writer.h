#pragma once
// Our own PDF writer for laid-out pages. Text goes out as one string a run, in the advances layout
// used (so the PDF puts every glyph where the preview does), with subsets of the TrueType fonts
// embedded as CID fonts and a ToUnicode map so the text can be copied and searched. Pages stream to
// the file as they are written; only the fonts wait for the end.
#include "report/layout/layout.h"

#include <memory>
#include <string>

namespace vx::report {

class PdfWriter {
  public:
    // Throws ReportError when the file cannot be created.
    PdfWriter(const std::string& path, const std::string& title,
              std::shared_ptr<const TextMeasurer> measurer);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // False when a font of the page cannot be embedded this way (not TrueType outlines): the caller
    // then writes the document through Qt's PDF engine instead.
    bool canWrite(const Page& page);
    void addPage(const Page& page);
    // Writes fonts, page tree and cross-reference table; throws ReportError on a write failure.
    void finish();

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vx::report
