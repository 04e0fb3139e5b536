#pragma once
// The print services this machine trusts. Any web page can start the program with a LaunchUrl that
// names a host of its choosing, which would then decide what the default printer prints and receive
// a POST from inside the office network. So no request goes to a host that is not on this list or
// was not allowed for this run by the user.
//
// An entry is "host" or "host:port" (port "*" for any). Names compare without regard to case and an
// [IPv6] address by its value. An entry without a port matches only an address without one (the
// scheme's default port): a service on another port of the same machine is another service.
#include <string>
#include <string_view>
#include <vector>

namespace vx {

inline constexpr char kTrustedHostsVariable[] = "VXPRINT_TRUSTED_HOSTS";
inline constexpr char kTrustedHostsKey[] = "trusted_hosts"; // in section [VXPRINT]
inline constexpr char kMachineIniFile[] = "/etc/vxprint/system.ini";

enum class TrustSource { Environment, UserIni, MachineIni };

struct TrustedHost {
    std::string entry;
    TrustSource source;
};

// The list, in order: the environment variable, the user's system.ini, the machine's system.ini
// (`machineIni`). Entries are comma-separated; blanks around them are ignored.
std::vector<TrustedHost> ReadTrustedHosts(const std::string& machineIni = kMachineIniFile);
// Where an entry came from, as --doctor shows it.
std::string TrustSourceName(TrustSource source, const std::string& machineIni = kMachineIniFile);

// Whether `entry` covers `host` ("name[:port]" as the LaunchUrl gives it).
bool EntryMatchesHost(std::string_view entry, std::string_view host);
bool IsOnTrustedList(const std::vector<TrustedHost>& list, std::string_view host);

// On the list (as ReadTrustedHosts reads it now) or allowed for this run.
bool IsHostAllowed(std::string_view host);
void AllowHostForThisRun(std::string_view host);
void ForgetHostsAllowedForThisRun();
// Appends `host` to trusted_hosts of the user's system.ini; false when it cannot be written.
bool AddUserTrustedHost(std::string_view host);
// The user's own list as the settings panel edits it: "a, b" is stored as "a,b".
std::string UserTrustedHosts();
bool SetUserTrustedHosts(std::string_view list);

// The check before the first request to `host`, the request named `request` ("GetTplList"): true
// when it may be sent. An unknown host is asked about where the interaction can ask (Allow once /
// Always allow / Refuse, Escape refuses; a refusal is logged); where it cannot (--batch) it is an
// error box naming the host and the setting.
bool ConfirmServiceHost(const std::string& host, const std::string& request);

// The question's buttons, in the order the interaction shows them.
enum TrustAnswer : int { AllowOnce = 0, AllowAlways = 1, Refuse = 2 };

} // namespace vx
