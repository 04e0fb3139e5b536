/*
 * Turns the program's argument list into a CommandLine. Each argument starting with "--" is
 * matched against the plain flags, then the NAME=VALUE options; the first other argument becomes
 * the LaunchUrl. Value checks run in small helpers that fill the shared error string only while it
 * is still empty, so the first problem found is the one reported. After the loop, options that
 * need a partner option are refused. UsageText holds the help text.
 */
#include "app/command_line.h"

#include "platform/ascii.h"
#include "platform/control_escape.h"
#include "platform/convert.h"
#include "report/output/page_output.h"

#include <cctype>

namespace vx::app {

namespace {
// Upper bound for --copies. It is also quoted in the error message and matches the 1 to 999 in the
// usage text.
constexpr int kMaxCopies = 999;
constexpr int kMaxLabelSkip = 20000; // as a template's own (property_schema.cpp)

// Matches arg against "--NAME=" and stores everything after it in target. It returns true whenever
// the prefix matched, even for an empty value, so the caller tries no other option. For example,
// "--copies=" stores "" and sets the error to "--copies needs a value".
bool takeValue(const std::string& arg, const std::string& name, std::optional<std::string>& target,
               std::string& error) {
    const std::string prefix = "--" + name + "=";
    // rfind starting at position 0 only tests whether arg begins with the prefix.
    if (arg.rfind(prefix, 0) != 0) return false;
    target = arg.substr(prefix.size());
    if (target->empty()) error = "--" + name + " needs a value";
    return true;
}

// Only what an address of the print service can hold, as it becomes part of a URL. Sets the error
// for anything else; true either way (the option was given).
bool acceptServiceAddress(const std::string& value, std::string& error) {
    // Letters, digits, dots, hyphens, colons and brackets are allowed, so "printsrv:8080" and
    // "[::1]:8080" pass.
    auto allowed = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
               c == ']';
    };
    // An empty value, or one starting with ':' (a port with no host), is refused outright. The
    // loop then requires every character to be allowed; "host/path" fails at '/'.
    bool ok = !value.empty() && value.front() != ':';
    for (char c : value)
        ok = ok && allowed(c);
    // Returning true tells the caller the option was given, and it sets doctor from this result.
    // The bad address is reported through the error string instead.
    if (!ok && error.empty()) error = "--doctor needs HOST:PORT";
    return true;
}

// The printer options' values; each sets the error for a value it cannot use.
void acceptCopies(const std::string& value, int& copies, std::string& error) {
    // n is empty when the value is not a whole number. "3" sets copies to 3, while "0", "1000" and
    // "x" leave copies at its default and report the first such error.
    const auto n = platform::tryStrToInt(value);
    if (n && *n >= 1 && *n <= kMaxCopies)
        copies = *n;
    else if (error.empty())
        error = "--copies needs a number from 1 to " + std::to_string(kMaxCopies) + ", not " +
                platform::escapeControls(value);
}

void acceptDuplex(const std::string& value, std::optional<report::PrintOptions::Duplex>& duplex,
                  std::string& error) {
    using Duplex = report::PrintOptions::Duplex;
    // Only these three lowercase words are accepted. Anything else leaves duplex unset, so the
    // printer's own setting stays in effect.
    if (value == "long")
        duplex = Duplex::LongSide;
    else if (value == "short")
        duplex = Duplex::ShortSide;
    else if (value == "none")
        duplex = Duplex::Off;
    else if (error.empty())
        error = "--duplex needs long, short or none, not " + platform::escapeControls(value);
}

void acceptPaper(const std::string& value, std::string& paper, std::string& error) {
    // What is stored is the name printPaperName returns, not the argument as typed.
    if (auto known = report::printPaperName(value)) {
        paper = *known;
        return;
    }
    if (!error.empty()) return;
    // The message lists every name from printPaperNames, then the escaped value that was refused.
    error = "--paper needs one of";
    for (const std::string& name : report::printPaperNames())
        error += " " + name;
    error += ", not " + platform::escapeControls(value);
}
} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    // Only the first non-option argument is kept as the LaunchUrl; later ones are skipped without
    // an error.
    bool launchUrlSeen = false;
    for (const auto& arg : args) {
        if (arg.rfind("--", 0) != 0) {
            if (!launchUrlSeen) {
                cl.launchUrl = arg;
                launchUrlSeen = true;
            }
            continue;
        }
        // Exact flags are tested before the "=" forms. Plain "--doctor" sets doctor with no
        // service address, while "--doctor=H:P" also stores the address.
        if (arg == "--batch")
            cl.batch = true;
        else if (arg == "--help")
            cl.help = true;
        else if (arg == "--version")
            cl.version = true;
        else if (arg == "--register")
            cl.registerHandler = true;
        else if (arg == "--timings")
            cl.timings = true;
        else if (arg == "--doctor")
            cl.doctor = true;
        else if (takeValue(arg, "doctor", cl.doctorService, cl.error))
            cl.doctor = acceptServiceAddress(*cl.doctorService, cl.error);
        else if (std::optional<std::string> value; takeValue(arg, "copies", value, cl.error)) {
            // The value declared in this if's init is still in scope in the later else-if
            // branches, so copies, duplex, label-skip and paper all share it. An empty value was
            // already reported by takeValue, so it is not checked again.
            if (value && !value->empty()) acceptCopies(*value, cl.copies, cl.error);
        } else if (takeValue(arg, "duplex", value, cl.error)) {
            if (value && !value->empty()) acceptDuplex(*value, cl.duplex, cl.error);
        } else if (takeValue(arg, "label-skip", value, cl.error)) {
            // Unlike --copies, 0 is allowed here: K=0 leaves no label empty. "20001" and "x" are
            // refused with the range in the message.
            const auto n = value ? platform::tryStrToInt(*value) : std::nullopt;
            if (n && *n >= 0 && *n <= kMaxLabelSkip)
                cl.labelSkip = *n;
            else if (cl.error.empty())
                cl.error = "--label-skip needs a number from 0 to " + std::to_string(kMaxLabelSkip) +
                           ", not " + platform::escapeControls(value.value_or(""));
        } else if (takeValue(arg, "paper", value, cl.error)) {
            // The chained takeValue calls below store their option's text exactly as given; only
            // an empty value is refused.
            if (value && !value->empty()) acceptPaper(*value, cl.paper, cl.error);
        } else if (takeValue(arg, "output", cl.output, cl.error) ||
                   takeValue(arg, "printer", cl.printer, cl.error) ||
                   takeValue(arg, "data-dir", cl.dataDir, cl.error) ||
                   takeValue(arg, "design", cl.design, cl.error) ||
                   takeValue(arg, "sample", cl.sample, cl.error) ||
                   takeValue(arg, "calibrate", cl.calibrate, cl.error))
            ;
        else if (cl.error.empty())
            cl.error = "unknown option " + arg;
    }
    // These checks run after every argument has been read, so options may come in any order. Each
    // check still keeps only the first error.
    if (cl.sample && !cl.design && cl.error.empty()) cl.error = "--sample needs --design";
    // Options that nothing would use are refused rather than silently dropped.
    const bool pdfOutput = cl.output && platform::endsWithIgnoreCase(*cl.output, ".pdf");
    // Copies other than 1 need a printer or an output whose name ends in ".pdf", in any case.
    // "--output=R.PDF --copies=2" passes, while "--output=r.xlsx --copies=2" fails.
    if (cl.copies != 1 && !cl.printer && !pdfOutput && cl.error.empty())
        cl.error = "--copies needs --printer or --output=FILE.pdf";
    if (cl.duplex && !cl.printer && cl.error.empty()) cl.error = "--duplex needs --printer";
    // --paper is also accepted with --calibrate alone, since the calibration page takes a paper of
    // its own.
    if (!cl.paper.empty() && !cl.printer && !cl.calibrate && cl.error.empty())
        cl.error = "--paper needs --printer or --calibrate";
    // A CommandLine with an error still carries every value parsed before and after it; callers
    // must test error first.
    return cl;
}

// The exit statuses listed here are the values of the kExit constants in the header.
std::string UsageText() {
    return "Usage: vxprint [OPTIONS] [LaunchUrl]\n"
           "\n"
           "Prints business documents and keeps their print templates for the web system.\n"
           "Web pages start it through the URL scheme with a LaunchUrl; without one it shows its settings.\n"
           "\n"
           "Options:\n"
           "  --batch            no window or dialog: message boxes go to standard error as\n"
           "                     \"[TITLE] MESSAGE\"; exit status 1 when an error was shown. Design mode\n"
           "                     (optype 2) writes the template list to standard output, one a line:\n"
           "                     printid, menukind, modid, printname, tab-separated\n"
           "  --output=FILE      print mode: write the report to FILE (.pdf or .xlsx) instead of printing\n"
           "  --printer=NAME     print mode: print to NAME without the print dialog, shifted by\n"
           "                     NAME's offset from the settings\n"
           "  --copies=N         with --printer: N copies (1 to 999), collated; with --output=FILE.pdf:\n"
           "                     the document N times in the one file; a template with captioned\n"
           "                     copies prints all of them N times\n"
           "  --duplex=SIDES     with --printer: long (two-sided, long edge), short (short edge) or\n"
           "                     none (one-sided); default: the printer's own setting\n"
           "  --paper=NAME       with --printer or --calibrate: the paper to print on, one of A3, A4,\n"
           "                     A5, B5, Letter, Legal; default: the template's paper\n"
           "  --label-skip=K     print mode, a label template: leave the first K labels of the first\n"
           "                     sheet empty (a sheet already partly used); default: the template's\n"
           "  --calibrate=PRINTER\n"
           "                     print PRINTER's calibration page (mm rulers crossing at the middle of\n"
           "                     the paper, with its offset applied) to read its offset off the paper\n"
           "  --timings          print mode: at the end, the time of each step on standard error\n"
           "  --data-dir=DIR     folder for vxprint.log, system.ini, the template folder temp/ and\n"
           "                     unsent/ (designs that did not reach the print service)\n"
           "  --design=FILE.grf  open the report designer on the template FILE (no print service);\n"
           "                     saving writes FILE back; a missing or bad FILE is named on standard\n"
           "                     error and nothing is written (exit status 1); with --batch, check\n"
           "                     FILE instead: each finding on standard error, exit status 0 when none\n"
           "  --sample=DOC.xml   with --design: the designer's preview shows the rows of this print\n"
           "                     data document (XML: a document's field and row lists, as the print\n"
           "                     service sends them) instead of sample rows\n"
           "  --register         register the URL-scheme handler for this user and exit\n"
           "  --doctor[=HOST:PORT]\n"
           "                     check what printing needs (link handler, CUPS, printers, Chinese font,\n"
           "                     folders, scramble key, system.ini; with HOST:PORT also the print\n"
           "                     service), one line each with the fix; exit status 0 when all pass, else 1\n"
           "  --help             show this text\n"
           "  --version          show the version\n"
           "\n"
           "Exit status:\n"
           "  0  printed (or the mode's work done)\n"
           "  1  an error box was shown\n"
           "  2  bad command line\n"
           "  3  nothing printed: the print service sent no template\n"
           "  4  cancelled by the user (Cancel, closing the window, or Ctrl-C / SIGTERM in --batch);\n"
           "     nothing was printed or written\n";
}

} // namespace vx::app
