/*
 * Decides whether a print service host may be contacted. A host passes if it matches an entry on
 * one of three lists, or if it was allowed for this run. The lists come from the environment, the
 * user's system.ini and the machine's system.ini, and are reread on every check. Hosts allowed for
 * this run live in a mutex-guarded set keyed by a canonical "name[:port]" form. ConfirmServiceHost
 * ties this together: it checks, then asks the user or shows an error box, and on "Always allow"
 * writes the host into the user's list through editUserList.
 */
#include "core/trusted_hosts.h"

#include "core/data_folder.h"
#include "core/ini_values.h"
#include "core/log.h"
#include "core/messages.h"
#include "platform/ascii.h"
#include "platform/ini_file.h"
#include "platform/interaction.h"
#include "platform/translation.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <mutex>
#include <set>

namespace vx {

namespace {

constexpr char kSection[] = "VXPRINT";

// "name[:port]" split; the name lower-cased, an [IPv6] address written the one way inet_ntop does.
struct HostParts {
    std::string name;
    std::string port; // empty: none given
};

// Examples: "Srv:8080" gives name "srv", port "8080". "[0:0::1]:80" gives "[::1]", port "80". A
// bracketed text that does not parse as IPv6 falls through to plain lower-casing of the bracketed
// part.
HostParts splitHost(std::string_view host) {
    HostParts parts;
    std::string_view name = host;
    if (!host.empty() && host.front() == '[') {
        const size_t close = host.find(']');
        if (close != std::string_view::npos) {
            name = host.substr(0, close + 1);
            // A port is taken only right after "]:"; any other text after the bracket is ignored.
            if (close + 1 < host.size() && host[close + 1] == ':') parts.port = host.substr(close + 2);
        }
        // With fewer than three characters (for example "[]"), the inner text is empty and the
        // address parse fails.
        std::string inner(name.substr(1, name.size() > 2 ? name.size() - 2 : 0));
        in6_addr address;
        char text[INET6_ADDRSTRLEN];
        if (::inet_pton(AF_INET6, inner.c_str(), &address) == 1 &&
            ::inet_ntop(AF_INET6, &address, text, sizeof text)) {
            parts.name = std::string("[") + text + "]";
            return parts;
        }
    } else if (const size_t colon = host.find(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        parts.port = host.substr(colon + 1);
    }
    parts.name = platform::asciiLower(name);
    return parts;
}

// Blank and empty entries are dropped: "a, ,b," gives {"a", "b"}.
std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> entries;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string_view entry =
            platform::trimBlanks(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (!entry.empty()) entries.emplace_back(entry);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return entries;
}

void append(std::vector<TrustedHost>& list, std::string_view text, TrustSource source) {
    for (std::string& entry : splitList(text))
        list.push_back({std::move(entry), source});
}

std::mutex& onceMutex() {
    static std::mutex m;
    return m;
}
// The hosts allowed for this run, in canonical form. They are only read and changed while
// onceMutex is held.
std::set<std::string>& allowedOnce() {
    static std::set<std::string> hosts;
    return hosts;
}

// Canonical form, so that "HOST:80" and "host:80" are one key in the set.
std::string canonical(std::string_view host) {
    const HostParts parts = splitHost(host);
    return parts.port.empty() ? parts.name : parts.name + ":" + parts.port;
}

} // namespace

std::vector<TrustedHost> ReadTrustedHosts(const std::string& machineIni) {
    std::vector<TrustedHost> list;
    // An unset variable adds nothing; a set one is split like the ini values.
    if (const char* variable = std::getenv(kTrustedHostsVariable))
        append(list, variable, TrustSource::Environment);
    append(list, ReadIniString(kSection, kTrustedHostsKey, ""), TrustSource::UserIni);
    // A machine file that cannot be loaded adds nothing rather than failing.
    if (auto ini = platform::IniFile::load(machineIni))
        append(list, ini->value(kSection, kTrustedHostsKey).value_or(""), TrustSource::MachineIni);
    return list;
}

std::string TrustSourceName(TrustSource source, const std::string& machineIni) {
    switch (source) {
    case TrustSource::Environment:
        return platform::withArgs(platform::translate("vx::TrustedHosts", "environment variable %1"),
                                  {kTrustedHostsVariable});
    case TrustSource::UserIni:
        return dataPaths().iniFile;
    case TrustSource::MachineIni:
        return machineIni;
    }
    // Reached only for a value outside the enum.
    return {};
}

bool EntryMatchesHost(std::string_view entry, std::string_view host) {
    const HostParts want = splitHost(platform::trimBlanks(entry));
    const HostParts have = splitHost(host);
    // An entry that reduces to an empty name never matches, not even an empty host.
    if (want.name.empty() || want.name != have.name) return false;
    // Port "*" also matches a host given without a port.
    return want.port == "*" || want.port == have.port;
}

bool IsOnTrustedList(const std::vector<TrustedHost>& list, std::string_view host) {
    for (const TrustedHost& trusted : list)
        if (EntryMatchesHost(trusted.entry, host)) return true;
    return false;
}

bool IsHostAllowed(std::string_view host) {
    {
        // The lock covers only the set lookup. Reading the lists happens outside it, from the
        // files and environment at each call.
        std::lock_guard lock(onceMutex());
        if (allowedOnce().count(canonical(host))) return true;
    }
    return IsOnTrustedList(ReadTrustedHosts(), host);
}

void AllowHostForThisRun(std::string_view host) {
    std::lock_guard lock(onceMutex());
    allowedOnce().insert(canonical(host));
}

void ForgetHostsAllowedForThisRun() {
    std::lock_guard lock(onceMutex());
    allowedOnce().clear();
}

namespace {

std::string joined(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries)
        text += (text.empty() ? "" : ",") + entry;
    return text;
}

// Changes the user's list with `edit`; false when system.ini cannot be read or written.
template <typename Edit> bool editUserList(Edit edit) {
    const std::string& path = dataPaths().iniFile;
    if (path.empty()) return false;
    auto ini = platform::IniFile::load(path);
    if (!ini) return false;
    std::vector<std::string> entries = splitList(ini->value(kSection, kTrustedHostsKey).value_or(""));
    // If `edit` reports nothing to change, the file is left untouched and the result is true.
    if (!edit(entries)) return true;
    ini->setValue(kSection, kTrustedHostsKey, joined(entries));
    return ini->save(path);
}

} // namespace

bool AddUserTrustedHost(std::string_view host) {
    // A host already covered, including by an entry with port "*", is not added again; the result
    // is true.
    return editUserList([host](std::vector<std::string>& entries) {
        for (const std::string& entry : entries)
            if (EntryMatchesHost(entry, host)) return false;
        // The host is stored as given, not in canonical form; matching later normalises it again.
        entries.emplace_back(host);
        return true;
    });
}

std::string UserTrustedHosts() {
    // Reads through ReadIniString, not through the file editUserList loads, then normalises the
    // separators: "a, b" gives "a,b".
    return joined(splitList(ReadIniString(kSection, kTrustedHostsKey, "")));
}

bool SetUserTrustedHosts(std::string_view list) {
    return editUserList([list](std::vector<std::string>& entries) {
        // Replaces the whole list; an empty `list` writes an empty value.
        entries = splitList(list);
        return true;
    });
}

bool ConfirmServiceHost(const std::string& host, const std::string& request) {
    if (IsHostAllowed(host)) return true;
    platform::Interaction& ui = platform::interaction();
    // Without a way to ask, the host is refused with an error box. That box also sets the flag
    // ErrorBoxShown reports.
    if (!ui.canAsk()) {
        MsgError(platform::withArgs(platform::translate(
                                        "vx::TrustedHosts",
                                        "The print service %1 is not a trusted print service, so nothing "
                                        "was sent to it. An administrator adds it to %2 in section [VXPRINT] "
                                        "of %3 (or of the user's system.ini), or to the environment "
                                        "variable %4."),
                                    {host, kTrustedHostsKey, kMachineIniFile, kTrustedHostsVariable}),
                 platform::kErrorTitle);
        return false;
    }
    const std::string question = platform::withArgs(
        platform::translate("vx::TrustedHosts",
                            "A web page asks this program to send the request %1 to the print service %2. "
                            "It is not on the list of trusted print services.\n\n"
                            "A print service decides what your printer prints and receives your account and "
                            "document details. Allow it only if it is your organisation's print service."),
        {request, host});
    const std::vector<std::string> buttons = {platform::translate("vx::TrustedHosts", "Allow once"),
                                              platform::translate("vx::TrustedHosts", "Always allow"),
                                              platform::translate("vx::TrustedHosts", "Refuse")};
    switch (ui.choose(question, platform::translate("vx::TrustedHosts", "Trust a print service"), buttons)) {
    case AllowOnce:
        AllowHostForThisRun(host);
        return true;
    case AllowAlways:
        AllowHostForThisRun(host);
        // The host is allowed for the run even when the write fails; the failure is only logged.
        if (!AddUserTrustedHost(host))
            WriteLog("Cannot add " + host + " to " + kTrustedHostsKey + " of " + dataPaths().iniFile,
                     "信任打印服务");
        return true;
    // Any answer other than the two allowing ones refuses, including Refuse itself.
    default:
        WriteLog("Refused the print service " + host + " (not a trusted print service); nothing was sent.",
                 "信任打印服务");
        return false;
    }
}

} // namespace vx
