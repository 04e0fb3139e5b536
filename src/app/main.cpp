// Program entry: command line, data folder, interaction backend, main window.
#include "app/calibration_command.h"
#include "app/command_line.h"
#include "app/design_window.h"
#include "app/doctor_probes.h"
#include "app/mode_design_form.h"
#include "app/program_icon.h"
#include "app/transfer_wait.h"
#include "app/ui_language.h"
#include "app/url_protocol.h"
#include "core/data_folder.h"
#include "core/log.h"
#include "core/messages.h"
#include "core/process_config.h"
#include "core/secret_key.h"
#include "net/transfer.h"
#include "platform/interaction.h"
#include "platform/qt_interaction.h"
#include "print/printer_shift.h"
#include "print/step_timings.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <malloc.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef VXPRINT_VERSION
#define VXPRINT_VERSION "0.0.0"
#endif

using namespace vx;

namespace {

// A large print job allocates and frees tens of megabytes in turn (the reply, the rows, the pages,
// the PDF), and a page fresh from the kernel costs a fault each: on a virtual machine 10 µs and
// more, which made faults a third of a 100,000-row job. So the heap is set up once, first thing:
// - freed memory is kept for the next step: blocks up to 32 MiB come from the heap (not mappings
//   of their own that go back when freed), handed back only past 1 GiB unused;
// - the heap is grown by 256 MiB at once and that range is marked for transparent huge pages, so
//   that it is faulted in 2 MiB at a time. Untouched, the range costs address space only; a job's
//   peak grows by a few MiB at most. Where huge pages are off or the range cannot be had, the
//   heap works as before.
void prepareHeap() {
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_TOP_PAD, 64 << 20);

    constexpr std::size_t kHeapReserve = std::size_t{256} << 20;
    constexpr std::uintptr_t kHugePage = 2 << 20;
    mallopt(M_MMAP_MAX, 0); // the block from the heap itself, not a mapping of its own
    void* block = std::malloc(kHeapReserve);
    mallopt(M_MMAP_MAX, 65536); // the default
    if (!block) return;
    const auto begin = (reinterpret_cast<std::uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    std::free(block); // back into the heap's free top, which now ends at the break
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~(kHugePage - 1);
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace

int main(int argc, char** argv) {
    print::ProgramStart();
    prepareHeap();
    std::vector<std::string> args(argv + 1, argv + argc);
    const app::CommandLine cl = app::ParseCommandLine(args);
    if (cl.help) {
        std::fputs(app::UsageText().c_str(), stdout);
        return 0;
    }
    if (cl.version) {
        std::printf("vxprint %s\n", VXPRINT_VERSION);
        return 0;
    }
    if (!cl.error.empty()) {
        std::fprintf(stderr, "vxprint: %s\n%s", cl.error.c_str(), app::UsageText().c_str());
        return app::kExitBadCommandLine;
    }
    // No window in --batch or --doctor: the offscreen platform still gives fonts and painting.
    // --register from a terminal answers there, not in a message box.
    const bool registerInTerminal = cl.registerHandler && !cl.batch && ::isatty(STDOUT_FILENO);
    const bool windowless = cl.batch || cl.doctor || cl.calibrate || registerInTerminal;
    if (windowless && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (windowless && !std::getenv("XDG_RUNTIME_DIR")) {
        // Qt wants a runtime folder and warns on every start without one.
        std::string runtime = "/tmp/runtime-" + std::to_string(getuid());
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName("vxprint");
    QApplication::setApplicationVersion(VXPRINT_VERSION);
    // Our texts and Qt's dialogs in the desktop's language (the system's own texts stay as they are).
    app::InstallTranslations();
    // The preview's Print shifts the page for the printer as the print job does.
    print::ShiftKitPrintsByPrinterOffsets();
    // Decoding the icon's sizes costs a few ms of every start; nothing shows it without a window.
    if (!windowless) QApplication::setWindowIcon(app::ProgramIcon());

    if (windowless)
        platform::setInteraction(std::make_unique<platform::ScriptedInteraction>((cl.batch || cl.calibrate) &&
                                                                                 !registerInTerminal));
    else
        platform::setInteraction(std::make_unique<platform::QtInteraction>());
    // Requests never hold a window up. In a terminal Ctrl-C cancels the request and the job (the
    // modes that make requests; elsewhere it ends the program as ever).
    app::WindowTransferWatch windowWatch;
    std::optional<TransferWatchScope> windowsWait;
    if (!windowless) windowsWait.emplace(windowWatch);
    if ((cl.batch && !cl.design) || cl.doctor) CancelOnSignals();

    SetDataPaths(ResolveDataPaths(ProgramFolder(), cl.dataDir));
    // The log holds its newest lines after every run: cut once now, once on the way out.
    TrimLog();
    struct TrimLogOnReturn {
        ~TrimLogOnReturn() { TrimLog(); }
    } trimLogOnReturn;
    SetProcessConfig(LoadProcessConfig());
    KeepOutOfSight(processConfig().secret_char);

    if (cl.doctor) return app::RunDoctorCommand(cl.doctorService);
    if (cl.calibrate) return app::RunCalibrationCommand(*cl.calibrate, cl.paper);
    if (cl.design)
        return cl.batch ? app::CheckTemplate(*cl.design, cl.sample)
                        : app::RunDesignMode(*cl.design, cl.sample);

    if (cl.registerHandler) {
        app::RegisterUrlProtocol("");
        if (registerInTerminal) {
            const auto& shown = static_cast<platform::ScriptedInteraction&>(platform::interaction()).shown();
            for (const auto& box : shown)
                std::fprintf((box.flags & platform::kIconMask) == platform::MbIconError ? stderr : stdout,
                             "%s\n", box.message.c_str());
        }
        return ErrorBoxShown() ? 1 : 0;
    }

    std::unique_ptr<app::TModeDesignForm> form;
    try {
        form = std::make_unique<app::TModeDesignForm>(cl);
    } catch (const std::exception& e) {
        MsgError(e.what(), platform::kErrorTitle);
        return 1;
    }

    if (cl.batch) {
        form->FormShow();
        int code = form->exitCode();
        if (code != app::kExitErrorShown && code != app::kExitCancelled && ErrorBoxShown())
            code = app::kExitErrorShown;
        return code;
    }
    form->show();
    return QApplication::exec();
}
