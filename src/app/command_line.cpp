#include "app/command_line.h"

#include <cctype>

namespace vx::app {

namespace {
bool takeValue(const std::string& arg, const std::string& name, std::optional<std::string>& target,
               std::string& error) {
    const std::string prefix = "--" + name + "=";
    if (arg.rfind(prefix, 0) != 0) return false;
    target = arg.substr(prefix.size());
    if (target->empty()) error = "--" + name + " needs a value";
    return true;
}

// Only what an address of the print service can hold, as it becomes part of a URL. Sets the error
// for anything else; true either way (the option was given).
bool acceptServiceAddress(const std::string& value, std::string& error) {
    auto allowed = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
               c == ']';
    };
    bool ok = !value.empty() && value.front() != ':';
    for (char c : value)
        ok = ok && allowed(c);
    if (!ok && error.empty()) error = "--doctor needs HOST:PORT";
    return true;
}
} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    bool launchUrlSeen = false;
    for (const auto& arg : args) {
        if (arg.rfind("--", 0) != 0) {
            if (!launchUrlSeen) {
                cl.launchUrl = arg;
                launchUrlSeen = true;
            }
            continue;
        }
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
        else if (takeValue(arg, "output", cl.output, cl.error) ||
                 takeValue(arg, "printer", cl.printer, cl.error) ||
                 takeValue(arg, "data-dir", cl.dataDir, cl.error) ||
                 takeValue(arg, "design", cl.design, cl.error) ||
                 takeValue(arg, "sample", cl.sample, cl.error))
            ;
        else if (cl.error.empty())
            cl.error = "unknown option " + arg;
    }
    if (cl.sample && !cl.design && cl.error.empty()) cl.error = "--sample needs --design";
    return cl;
}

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
           "  --printer=NAME     print mode: print to NAME without the print dialog\n"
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
