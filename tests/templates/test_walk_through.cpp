// An office's walk through its templates, in the real windows (offscreen) against the sample print
// service: New → design → save → print → Export → Import of a bad file → Restore. Each step is
// checked on the service and, for the prints, in the PDF. Message boxes are scripted.
#include "app/mode_design_form.h"
#include "designer/print_design_form.h"
#include "templates/select_print_mode_form.h"
#include "templates/template_list_panel.h"
#include "templates/template_manager.h"

#include "core/launch.h"
#include "net/net_test_session.h"
#include "print/print_job.h"
#include "report/designer/report_designer.h"
#include "support/print_service.h"
#include "support/process.h"
#include "support/qt_app.h"
#include "support/template_walk.h"
#include "support/when_modal.h"

#include <QApplication>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vx::templates {
namespace {

namespace fs = std::filesystem;

using test::whenModal;

class WalkThrough : public test::TemplateWalk {
  protected:
    void SetUp() override {
        TemplateWalk::SetUp();
        boxes_->setDocumentsFolder(dir_.file("Documents"));
        fs::create_directories(dir_.file("Documents"));
    }

    std::string stored(int printId) const {
        return test::readFile(service_.dataDir() + "/templates/" + std::to_string(printId) + "-1-2012.grf");
    }
    static void chooseRow(app::TModeDesignForm& form, const std::string& name) {
        platform::DataSet& list = form.templateManager().cdsPrint;
        ASSERT_TRUE(list.locate("printname", platform::Variant(name))) << name;
    }
};

TEST_F(WalkThrough, NewDesignSavePrintExportImportABadFileRestore) {
    const std::string systemTemplate = stored(101);
    const auto window = openTemplateList();
    ASSERT_TRUE(window);
    app::TModeDesignForm& form = *window;
    TemplateManager& manager = form.templateManager();
    ASSERT_EQ(manager.Listing(),
              "1\t1\t2012\t销售订单\n2\t1\t2012\t销售订单(大批量明细)\n12\t1\t2012\t销售订单(作废标记)\n");

    // New: named, from 销售订单; the designer changes the heading, saves and sends, and closes.
    whenModal<TSelectPrintModeForm>([&](TSelectPrintModeForm& dialog) {
        dialog.edtRptname->setText(QStringLiteral("走查订单"));
        EXPECT_TRUE(dialog.lkpTemplate->selectKey(1));
        whenModal<designer::TPrintDesignForm>([&](designer::TPrintDesignForm& designer) {
            designer.grdDesign()->Edit(QStringLiteral("标题"), [](report::ReportDefinition& d) {
                for (auto& control : d.reportHeader->controls)
                    if (control.text == "销 售 订 单") control.text = "走查订单样张";
            });
            boxes_->queueAnswer(platform::IdYes); // 是否保存打印设计？
            designer.grdDesign()->RunSaveCommand();
            designer.close();
        });
        dialog.btOkClick();
    });
    form.AddBtnClick();
    EXPECT_EQ(shown(), (std::vector<std::string>{"[询问] 是否保存打印设计？", "[提示] 上传成功"}));
    ASSERT_EQ(manager.Listing(), "1\t1\t2012\t销售订单\n2\t1\t2012\t销售订单(大批量明细)"
                                 "\n12\t1\t2012\t销售订单(作废标记)\n103\t1\t2012\t走查订单\n");
    EXPECT_NE(stored(103).find("走查订单样张"), std::string::npos) << "the service holds the design";
    EXPECT_EQ(stored(1).find("走查订单样张"), std::string::npos) << "the base is untouched";

    // Print: the bill comes out with the new heading.
    boxes_->clear();
    EXPECT_NE(printed(103, "new.pdf").find("走查订单样张"), std::string::npos);
    EXPECT_EQ(shown(), std::vector<std::string>{});

    // Export: the dialog starts in the documents folder; the copy is what the service holds.
    chooseRow(form, "走查订单");
    const std::string exported = dir_.file("Documents/走查订单.grf");
    boxes_->queueFileName(exported);
    form.OutputBtnClick();
    EXPECT_EQ(boxes_->fileDialogStarts().back(), dir_.file("Documents") + "/走查订单");
    EXPECT_EQ(shown(), std::vector<std::string>{"[提示] Print style exported successfully!"});
    EXPECT_EQ(test::readFile(exported), stored(103));

    // Import of a file that is no template: refused, named, nothing sent.
    boxes_->clear();
    const std::string bad = dir_.file("Documents/bad.grf");
    test::writeFile(bad, "这不是模板\n");
    const std::string before = stored(103);
    whenModal<TSelectPrintModeForm>([&](TSelectPrintModeForm& dialog) {
        EXPECT_EQ(dialog.lkpTemplate->key(), 103) << "the list's row is chosen";
        boxes_->queueFileName(bad);
        dialog.edtRptnameClick();
        dialog.btOkClick();
    });
    form.InputBtnClick();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].rfind("[错误] The file " + bad + " is not a print template of this program", 0), 0u)
        << shown()[0];
    EXPECT_EQ(stored(103), before);

    // Restore from the system template, which the dialog offers chosen; the next print has its
    // heading again.
    boxes_->clear();
    whenModal<TSelectPrintModeForm>([&](TSelectPrintModeForm& dialog) {
        EXPECT_EQ(dialog.lkpTemplate->key(), 101);
        dialog.btOkClick();
    });
    form.RestoreBtnClick();
    EXPECT_EQ(shown(), std::vector<std::string>{"[提示] 恢复成功"});
    EXPECT_EQ(stored(103), systemTemplate);
    const std::string restored = printed(103, "restored.pdf");
    EXPECT_EQ(restored.find("走查订单样张"), std::string::npos);
    EXPECT_NE(restored.find("销售订单"), std::string::npos) << restored;
    unsetenv("VXPRINT_SECRET_CHAR");
}

} // namespace
} // namespace vx::templates
