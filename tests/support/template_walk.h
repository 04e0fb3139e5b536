#pragma once
// What the walk-through tests of the template windows share: the sample print service, a launch
// address of document type 2012 on it, the template list window as a design launch opens it, and
// bill 1001 printed with a template to PDF, read back as text.
#include "app/mode_design_form.h"
#include "core/launch.h"
#include "net/net_test_session.h"
#include "print/print_job.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/qt_app.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace vx::test {

class TemplateWalk : public NetTest {
  protected:
    void SetUp() override {
        qtApp();
        NetTest::SetUp();
    }

    std::string launchUrl(const std::string& items) const {
        return "ZEVIdadudODADudadAzu:host=" + service_.host() +
               ";prodid=1;accname=E58D8EE4B89C;opid=7;modeid=2012;menukind=1;isa4=0;" + items;
    }

    // The template list window, shown; nullptr (and a failure) when it ended the program instead.
    std::unique_ptr<app::TModeDesignForm> openTemplateList() {
        app::CommandLine commandLine;
        commandLine.launchUrl = launchUrl("optype=2");
        setenv("VXPRINT_SECRET_CHAR", service_.key().c_str(), 1);
        auto form = std::make_unique<app::TModeDesignForm>(commandLine);
        UseScrambleKey(service_.key());
        if (form->FormShow()) {
            ADD_FAILURE() << "the template list did not open";
            return nullptr;
        }
        form->show();
        return form;
    }

    // Bill 1001 printed with template `printId` to the file `name`, as pdftotext reads it (with
    // `layout`, in columns; else the blanks dropped).
    std::string printed(int printId, const std::string& name, bool layout = false) {
        const std::string pdf = dir_.file(name);
        print::PrintJob job(
            ParseLaunchUrl(launchUrl("optype=1;billid=1001;printid=" + std::to_string(printId))),
            print::PrintDestination{pdf, std::nullopt, true});
        job.Run();
        return layout ? runProcess({"/usr/bin/pdftotext", "-layout", pdf, "-"}).out
                      : runProcess({"/usr/bin/pdftotext", pdf, "-"}).out;
    }

    SamplePrintService service_;
};

} // namespace vx::test
