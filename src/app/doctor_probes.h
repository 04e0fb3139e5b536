#pragma once
// Looks at the real machine for the self-check (doctor.h). Every probe is bounded in time.
#include "app/doctor.h"
#include "core/session.h"

#include <optional>
#include <string>

namespace vx::app {

// Everything the checks read. `serviceHost` ("name:port"): also try the print service there, asking
// as `session` would (without a LaunchUrl: the session's initial values).
// Needs a QGuiApplication (fonts, printers).
DoctorFacts GatherDoctorFacts(const std::optional<std::string>& serviceHost, const Session& session = {});

// `vxprint --doctor`: gathers, prints the report to standard output, returns the exit status
// (0 when every check passes, else 1).
int RunDoctorCommand(const std::optional<std::string>& serviceHost);

// The pieces.
DoctorFacts::Handler ProbeLinkHandler();                   // runs `xdg-mime query default`
std::string CupsServer();                                  // CUPS_SERVER, client.conf, else the local socket
bool CanConnect(const std::string& server, int timeoutMs); // a socket path or host[:port] (port 631)
bool FolderWritable(const std::string& folder);            // creates the folder if needed and a file in it
DoctorFacts::Service ProbePrintService(const std::string& host, const Session& session = {});

} // namespace vx::app
