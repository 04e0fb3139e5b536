#pragma once
#include "report/output/print_options.h"

#include <optional>
#include <string>
#include <vector>

namespace vx::app {

// Exit statuses of the program.
inline constexpr int kExitPrinted = 0;        // done (printed, or the mode's work finished)
inline constexpr int kExitErrorShown = 1;     // an error box was shown
inline constexpr int kExitBadCommandLine = 2; // the arguments cannot be used
inline constexpr int kExitNothingPrinted = 3; // print mode ended without printing and without an error
inline constexpr int kExitCancelled = 4;      // cancelled by the user (取消, closing the window, Ctrl-C)

struct CommandLine {
    bool batch = false;
    bool help = false;
    bool version = false;
    bool registerHandler = false;
    bool timings = false;                     // --timings: print mode reports the time of each step
    bool doctor = false;                      // --doctor or --doctor=HOST:PORT
    std::optional<std::string> doctorService; // HOST:PORT of --doctor=
    std::optional<std::string> output;
    std::optional<std::string> printer;
    int copies = 1;                                     // --copies=N, 1 to 999
    std::optional<report::PrintOptions::Duplex> duplex; // --duplex=long|short|none
    std::string paper;                                  // --paper: a report::printPaperNames() name
    std::optional<std::string> calibrate;               // --calibrate=PRINTER
    std::optional<int> labelSkip;                       // --label-skip=K: labels left on the first sheet
    std::optional<std::string> dataDir;
    std::optional<std::string> design; // --design=FILE.grf: the designer on a local template
    std::optional<std::string> sample; // --sample=DOC.xml: print data for the designer's preview
    std::string launchUrl;             // the first argument that is not an option
    std::string error;                 // set when the arguments cannot be used
};

// Options begin with "--" and may stand anywhere; the first other argument is the LaunchUrl.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

} // namespace vx::app
