// The designer window against the sample print service: what closing, saving and opening do with
// the local file and the service, the catalogue while it opens, the copy of a design that never
// reached the service, and the edited template in the next print job.
#include "core/launch.h"
#include "designer/bill_preview.h"
#include "designer/print_design_form.h"
#include "designer/unsent_copies.h"
#include "designer_fixture.h"
#include "print/print_job.h"
#include "report/designer/design_workspace.h"
#include "report/designer/report_designer.h"
#include "report/model/template_file.h"
#include "report/viewer/print_viewer.h"
#include "support/process.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace vx;
using designer::TPrintDesignForm;
namespace fs = std::filesystem;

namespace {

// Message box texts as boxes() renders them, "[title] message" followed by a newline. The
// kept-copy notice ends in "\r\n", and the copy's path follows it in the same box.
constexpr char kCloseQuestion[] = "[打印设计] 退出前是否保存打印设计？\n";
constexpr char kUploadQuestion[] = "[询问] 是否保存打印设计？\n";
constexpr char kUploaded[] = "[提示] 上传成功\n";
constexpr char kKeptNotice[] = "[提示] The print design was not uploaded to the server; a copy was kept:\r\n";

// Each test starts with the order template fetched into the session's template folder. Its bytes
// are held in original so that cases can put the file back.
class DesignFormTest : public test::DesignerTest {
  protected:
    void SetUp() override {
        test::DesignerTest::SetUp();
        fileName = fetchOrder();
        // An empty file name means the fetch failed, so the test stops before a window opens on
        // nothing.
        ASSERT_FALSE(fileName.empty());
        original = test::readFile(localFile());
    }
    // The form has no parent, is owned by the returned pointer, and is shown at once. Calling
    // close() on it then acts as a user closing the window.
    std::unique_ptr<TPrintDesignForm> open(int printid = test::kOrderPrintid) {
        auto form = std::make_unique<TPrintDesignForm>(nullptr, session, fileName, printid,
                                                       test::kOrderMenukind, test::kOrderModid);
        form->show();
        return form;
    }
    // Changes the title through the designer's Edit command, which leaves the design changed. Only
    // changed designs get the save question when they close.
    static void retitle(TPrintDesignForm& form, const std::string& title) {
        form.grdDesign()->Edit("标题", [&](report::ReportDefinition& d) { d.title = title; });
    }
    // Setting m_asTplPath moves both the file the form reads and the file it writes.
    std::string localFile() const { return session.m_asTplPath + fileName; }
    // The service keeps its request log for the whole test, so the tests compare this count before
    // and after a step.
    size_t uploads() const { return requestsOf("UploadTplFile").size(); }
    std::vector<std::string> unsentFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        // Passing error_code makes a missing unsent folder give an empty list instead of throwing.
        for (const auto& entry : fs::directory_iterator(designer::UnsentFolder(), ec))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The boxes shown, with the kept copy's path cut off after the notice.
    std::string boxesUpToPaths() const {
        // Cuts everything after the kept-copy notice, including the path, which the tests check
        // separately by its name prefix. Text without the notice is returned whole.
        std::string text = boxes();
        const size_t at = text.find(kKeptNotice);
        if (at != std::string::npos) text.resize(at + std::string(kKeptNotice).size());
        return text;
    }

    std::string fileName;
    std::string original;
};

} // namespace

// Each case starts clean: no boxes, no unsent folder, and the original local file. An answer of 0
// queues nothing, because an unchanged design asks no question; iCloseAnswer() then stays 0. Yes
// writes and uploads the file. No leaves the file as it was but keeps a copy of the edit. Cancel
// keeps the window open, and it is destroyed at the end of the iteration.
TEST_F(DesignFormTest, CloseMatrix) {
    struct Case {
        const char* name;
        bool edit;
        int answer; // to the close question
        bool closes;
        bool written;
        bool uploaded;
        bool copyKept;
        std::string boxes;
    };
    const Case cases[] = {
        {"unchanged", false, 0, true, false, false, false, ""},
        {"changed, Yes", true, platform::IdYes, true, true, true, false,
         std::string(kCloseQuestion) + kUploaded},
        {"changed, No", true, platform::IdNo, true, false, false, true,
         std::string(kCloseQuestion) + kKeptNotice},
        {"changed, Cancel", true, platform::IdCancel, false, false, false, false, kCloseQuestion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui->clear();
        fs::remove_all(designer::UnsentFolder());
        test::writeFile(localFile(), original);
        const size_t uploadsBefore = uploads();
        auto form = open();
        if (c.edit) retitle(*form, "Edited order");
        if (c.answer) ui->queueAnswer(c.answer);

        EXPECT_EQ(form->close(), c.closes);
        EXPECT_EQ(form->isVisible(), !c.closes);
        EXPECT_EQ(boxesUpToPaths(), c.boxes);
        EXPECT_EQ(test::readFile(localFile()).find("Edited order") != std::string::npos, c.written);
        EXPECT_EQ(uploads() - uploadsBefore, c.uploaded ? 1u : 0u);
        EXPECT_EQ(!form->unsentCopy().empty(), c.copyKept);
        EXPECT_EQ(unsentFiles().size(), c.copyKept ? 1u : 0u);
        if (c.copyKept) {
            EXPECT_NE(test::readFile(form->unsentCopy()).find("Edited order"), std::string::npos);
            // A copy's name starts with the module id, then the printid. Printid 77 and a new id
            // of 55 show the same pattern below.
            EXPECT_EQ(fs::path(form->unsentCopy()).filename().string().rfind("2012-1-", 0), 0u);
        }
        if (c.uploaded) {
            // The service's stored template for printid 1 now matches the local file byte for
            // byte.
            EXPECT_EQ(storedTemplate(1, 1, 2012), test::readFile(localFile()));
        }
        EXPECT_EQ(form->iCloseAnswer(), c.answer);
    }
}

// A save followed by No writes the file and clears the changed state but sends nothing. The close
// then asks nothing and still keeps a copy. A later successful upload of the same template removes
// only that template's copies.
TEST_F(DesignFormTest, ASavedDesignNotSentIsKeptUntilALaterUploadOfTheTemplateSucceeds) {
    // Saved, but the user does not send it: the file is written, nothing goes to the service.
    auto first = open();
    retitle(*first, "Kept order");
    ui->queueAnswer(platform::IdNo);
    first->grdDesign()->RunSaveCommand();
    EXPECT_EQ(boxes(), kUploadQuestion);
    EXPECT_NE(test::readFile(localFile()).find("Kept order"), std::string::npos);
    EXPECT_EQ(uploads(), 0u);
    EXPECT_FALSE(first->grdDesign()->Dirty());
    // No question at the close, as the design is saved; but it has not reached the service.
    ui->clear();
    EXPECT_TRUE(first->close());
    EXPECT_EQ(boxesUpToPaths(), kKeptNotice);
    EXPECT_EQ(test::readFile(first->unsentCopy()), test::readFile(localFile()));
    fs::remove(localFile()); // as the Edit command does when the designer returns

    // Another template's copy is no business of this one's upload.
    test::writeFile(designer::UnsentFolder() + "2012-2-20260101-000000.grf", "other");
    ASSERT_EQ(unsentFiles().size(), 2u);

    // Edited again and sent: the kept copy goes.
    fileName = fetchOrder();
    ui->clear();
    auto second = open();
    retitle(*second, "Sent order");
    ui->queueAnswer(platform::IdYes);
    second->grdDesign()->RunSaveCommand();
    EXPECT_EQ(boxes(), std::string(kUploadQuestion) + kUploaded);
    EXPECT_EQ(unsentFiles(), std::vector<std::string>{"2012-2-20260101-000000.grf"});
    ui->clear();
    EXPECT_TRUE(second->close());
    EXPECT_EQ(boxes(), "");
    EXPECT_NE(storedTemplate(1, 1, 2012).find("Sent order"), std::string::npos);
}

// The service refuses printid 77 with an error box. The close still goes ahead and keeps the edit
// under "2012-77-".
TEST_F(DesignFormTest, ARefusedUploadStillClosesAndKeepsTheDesign) {
    auto form = open(77); // a template the service does not know
    retitle(*form, "Refused order");
    ui->queueAnswer(platform::IdYes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxesUpToPaths(), std::string(kCloseQuestion) + "[错误] 打印模板不存在\n" + kKeptNotice);
    EXPECT_EQ(fs::path(form->unsentCopy()).filename().string().rfind("2012-77-", 0), 0u);
    EXPECT_NE(test::readFile(form->unsentCopy()).find("Refused order"), std::string::npos);
}

// A new template record is made on the service from the base printid. The form edits the base
// file, and SetNewPrintid sends the upload to the new id; iPrintid() reports that id afterwards.
// The base template on the service is unchanged.
TEST_F(DesignFormTest, ANewTemplateIsEditedFromTheBaseFileAndUploadedUnderItsNewId) {
    pugi::xml_document reply;
    ActionResult added =
        RunServerAction(session, AppendTplRequest(session, "新订单", test::kOrderPrintid, 1), reply);
    ASSERT_TRUE(added.ok()) << boxes();
    const std::string newId = ReplyText(added.data, "printid");
    ASSERT_NE(newId, "1");

    auto form = open();
    form->SetNewPrintid(newId);
    retitle(*form, "New order");
    ui->queueAnswer(platform::IdYes);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxes(), std::string(kCloseQuestion) + kUploaded);
    EXPECT_EQ(std::to_string(form->iPrintid()), newId);
    const auto sent = requestsOf("UploadTplFile");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].body.rfind(std::string(test::kSessionPairs) + "&modeid=2012&printid=" + newId +
                                     "&menukind=1&opid=7&filehex=",
                                 0),
              0u);
    EXPECT_EQ(storedTemplate(std::stoi(newId), 1, 2012), test::readFile(localFile()));
    EXPECT_EQ(storedTemplate(1, 1, 2012), original); // the base template stays as it was
}

// With No, the local file stays as fetched, and the copy is named for the new id 55, not the base
// id.
TEST_F(DesignFormTest, ANewTemplateClosedUnsavedIsKeptUnderItsNewId) {
    auto form = open();
    form->SetNewPrintid("55");
    retitle(*form, "New, unsaved");
    ui->queueAnswer(platform::IdNo);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(fs::path(form->unsentCopy()).filename().string().rfind("2012-55-", 0), 0u);
    EXPECT_EQ(test::readFile(localFile()), original);
}

// The folder does not exist, so opening reports one read error. Saving fails with an error box,
// the design stays changed, and nothing is sent. On close, Yes fails the same way, so the close is
// abandoned with the question and the error box shown.
TEST_F(DesignFormTest, AFileThatCannotBeWrittenFailsTheSaveAndNothingIsSent) {
    session.m_asTplPath = dir.path() + "/no-such-folder/";
    auto form = open();
    ASSERT_EQ(ui->shown().size(), 1u); // it could not be read either
    ui->clear();
    retitle(*form, "Nowhere");
    form->grdDesign()->RunSaveCommand();
    ASSERT_EQ(ui->shown().size(), 1u) << boxes();
    EXPECT_EQ(ui->shown()[0].title, "错误");
    EXPECT_TRUE(form->grdDesign()->Dirty());
    EXPECT_EQ(uploads(), 0u);

    ui->clear();
    ui->queueAnswer(platform::IdYes);
    EXPECT_FALSE(form->close()); // the edit is nowhere but in the window
    EXPECT_EQ(ui->shown().size(), 2u) << boxes();
    EXPECT_EQ(uploads(), 0u);
}

// The file is written before the id is converted. "12a" then fails the conversion, so no upload is
// sent and the design stays changed.
TEST_F(DesignFormTest, ANonNumericNewIdFailsTheSaveAfterTheFileIsWrittenAndSendsNothing) {
    auto form = open();
    form->SetNewPrintid("12a");
    retitle(*form, "Broken id");
    form->grdDesign()->RunSaveCommand();
    EXPECT_EQ(boxes(), "[错误] '12a' is not a valid integer value\n");
    EXPECT_NE(test::readFile(localFile()).find("Broken id"), std::string::npos);
    EXPECT_EQ(uploads(), 0u);
    EXPECT_TRUE(form->grdDesign()->Dirty());

    // The close question's Yes fails the same way: the window stays open with the edit.
    ui->clear();
    ui->queueAnswer(platform::IdYes);
    EXPECT_FALSE(form->close());
    EXPECT_EQ(boxes(), std::string(kCloseQuestion) + "[错误] '12a' is not a valid integer value\n");
    EXPECT_TRUE(form->isVisible());
    // No: it closes, and the design that never reached the service is kept.
    ui->clear();
    ui->queueAnswer(platform::IdNo);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(boxesUpToPaths(), std::string(kCloseQuestion) + kKeptNotice);
    EXPECT_EQ(uploads(), 0u);
}

// The peer replaces the service. It gets two requests, the catalogue when the window opens and
// then the upload. A reply that cannot be parsed shows an error and keeps the window open. An
// empty reply closes the window, but counts as not sent, so a copy is kept.
TEST_F(DesignFormTest, AnUnreadableUploadReplyAbandonsTheCloseAndAQuietOneClosesKeepingTheDesign) {
    struct Case {
        const char* name;
        std::string body;
        bool closes;
    };
    const Case cases[] = {{"unreadable", "<response><errno>", false}, {"empty", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto peer = answerWith(c.body);
        ui->clear();
        test::writeFile(localFile(), original);
        auto form = open();
        retitle(*form, "Peer order");
        ui->queueAnswer(platform::IdYes);
        EXPECT_EQ(form->close(), c.closes);
        EXPECT_EQ(peer->requests().size(), 2u) << "the field catalogue as the window opened, the upload";
        EXPECT_NE(test::readFile(localFile()).find("Peer order"), std::string::npos);
        if (c.closes) {
            EXPECT_EQ(boxesUpToPaths(), std::string(kCloseQuestion) + kKeptNotice);
        } else {
            ASSERT_EQ(ui->shown().size(), 2u) << boxes();
            EXPECT_EQ(ui->shown()[1].title, "错误");
        }
    }
}

// With no changes, the open command asks nothing. With changes, No keeps the edit: Post applies
// the designer's state to rptMain, so the title reads "Unsaved". Yes reloads the sample's title
// from the file and clears the changed state.
TEST_F(DesignFormTest, TheOpenCommandReloadsTheFileOnlyWhenChangesAreGivenUp) {
    auto form = open();
    report::ReportDesigner& design = *form->grdDesign();
    design.RunOpenCommand(); // unchanged: nothing to ask, nothing to load
    EXPECT_EQ(boxes(), "");
    EXPECT_FALSE(design.DefaultAction());

    retitle(*form, "Unsaved");
    ui->queueAnswer(platform::IdNo);
    design.RunOpenCommand();
    EXPECT_EQ(boxes(), "[打印设计] 您确定要重新加载打印设计吗？\n");
    design.Post();
    EXPECT_EQ(form->rptMain().Title(), "Unsaved");

    ui->queueAnswer(platform::IdYes);
    design.RunOpenCommand();
    design.Post();
    EXPECT_EQ(form->rptMain().Title(), "销售订单");
    EXPECT_FALSE(design.Dirty());
    EXPECT_FALSE(design.DefaultAction());
}

// The error box names the path. The designer then holds a design with no detail grid, and it
// closes without a question.
TEST_F(DesignFormTest, AFileThatCannotBeReadIsNamedAndTheDesignerOpensEmpty) {
    fileName = "gone.grf";
    auto form = open();
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].title, "错误");
    EXPECT_EQ(ui->shown()[0].message.rfind("Cannot read the print template file " + localFile() + "\r\n", 0),
              0u);
    form->grdDesign()->Post(); // what the designer shows
    EXPECT_FALSE(form->rptMain().Definition().detailGrid.has_value());
    EXPECT_TRUE(form->close());
}

// Another program's template, or one damaged past reading: one sentence, and the detail in the log.
TEST_F(DesignFormTest, ATemplateOfAnotherProgramIsNamedAsSuch) {
    // A Report root of another format: the box gives one fixed sentence, and the parse detail goes
    // to the log file.
    test::writeFile(localFile(), "<?xml version=\"1.0\"?><Report Version=\"6\"/>");
    auto form = open();
    ASSERT_EQ(ui->shown().size(), 1u);
    EXPECT_EQ(ui->shown()[0].title, "错误");
    EXPECT_EQ(ui->shown()[0].message,
              "The print template is not one of this program's templates (it was made with another program, "
              "or the file is damaged); make one in design mode with 新增.");
    EXPECT_NE(test::readFile(dataPaths().logFile).find("not a valid template file (line 1"),
              std::string::npos);
    EXPECT_TRUE(form->close());
}

// The preview lays the design out with a real bill fetched as a print job fetches it, and goes
// back to the made-up rows with an empty id; a bill the service does not have changes nothing.
TEST_F(DesignFormTest, ThePreviewShowsARealBillByItsId) {
    ForceLocaleFormats(); // as the launch of design mode does
    auto form = open();
    auto* bill = form->findChild<designer::BillPreview*>();
    ASSERT_NE(bill, nullptr);
    report::PrintViewer& viewer = form->grdDesign()->workspace().previewViewer();
    // Polls up to 500 times at 10 ms each, about five seconds. It is true only when the layout
    // finished with no error text.
    auto laidOut = [&viewer] {
        for (int i = 0; i < 500 && !viewer.layoutDone(); ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        return viewer.layoutDone() && viewer.errorText().isEmpty();
    };
    const struct {
        const char* label;
        const char* billId;
        bool shown;
        int rows; // of the previewed report's detail grid
        std::string boxes;
    } cases[] = {
        {"a bill of the service", " 1001 ", true, 30, ""},
        {"a bill it does not have", "4711", false, 30, "[错误] 单据不存在（类型 2012，单据 4711）\n"},
        {"no id: made-up rows", "", true, 30, ""},
    };
    report::Report* billReport = nullptr;
    // The cases run in order: the first stores its report in billReport, and the later cases
    // compare against it. A leading space marks an id typed into the edit and confirmed with
    // Enter. The request's "billid=1001" shows the spaces are trimmed. Tab index 1 is the one
    // shown after every case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ui->clear();
        service.clearRequestLog();
        if (*c.billId == ' ') { // typed and confirmed with Enter, as a user does
            bill->billIdEdit()->setText(QString::fromUtf8(c.billId));
            QTest::keyClick(bill->billIdEdit(), Qt::Key_Return);
        } else {
            EXPECT_EQ(bill->showBill(c.billId), c.shown);
        }
        EXPECT_EQ(boxes(), c.boxes);
        ASSERT_TRUE(laidOut()) << viewer.errorText().toStdString();
        EXPECT_EQ(form->grdDesign()->workspace().tabs().currentIndex(), 1);
        ASSERT_NE(viewer.Report(), nullptr);
        EXPECT_EQ(viewer.Report()->DetailGrid()->Recordset().RecordCount(), c.rows);
        if (*c.billId == ' ') {
            billReport = viewer.Report();
            form->resize(1200, 800);
            fs::create_directories(VX_BINARY_DIR "/screenshots");
            EXPECT_TRUE(form->grab().save(VX_BINARY_DIR "/screenshots/print-design-bill-preview.png"));
            EXPECT_NE(viewer.Report(), &form->rptMain());
            const auto sent = requestsOf("GetPrintData");
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_NE(sent[0].body.find("modeid=2012&billid=1001&printid=1&"), std::string::npos)
                << sent[0].body;
        } else if (c.shown) {
            EXPECT_NE(viewer.Report(), billReport) << "the made-up rows' report";
        } else {
            EXPECT_EQ(viewer.Report(), billReport) << "the bill shown before stays";
        }
    }
    EXPECT_TRUE(form->close());
}

// The queued Yes answers the question about regenerating the recordset. The design stays
// unchanged, and the query and connection string are emptied. For module 887 the question and the
// refusal come twice. The queue answers them Yes, Ok, Yes. The last two GetTplField requests go to
// the alternative address with the filter.
TEST_F(DesignFormTest, TheCatalogueRunsWhileTheWindowOpensOncePerConditionThatHolds) {
    startSession("10");
    ui->queueAnswer(platform::IdYes);
    auto form = open();
    EXPECT_EQ(boxes(), "[询问] 是否需要重新生成记录集？\n");
    EXPECT_FALSE(form->grdDesign()->Dirty());
    form->grdDesign()->Post(); // what the designer shows
    const report::ReportDefinition& design = form->rptMain().Definition();
    ASSERT_TRUE(design.detailGrid);
    // The catalogue's 25, and a field the template names that the catalogue lacks, declared as text.
    EXPECT_EQ(design.detailGrid->recordset.fields.size(), 26u);
    EXPECT_EQ(design.detailGrid->recordset.querySQL, "");
    EXPECT_EQ(design.connectionString, "");
    form.reset();

    // Document type 887 on line 10: asked twice, each time at the alternative address.
    ui->clear();
    session.m_asModeID = "887";
    session.m_asOthAction = "/svc";
    session.m_asFilter = "f1";
    ui->queueAnswer(platform::IdYes);
    ui->queueAnswer(platform::IdOk); // the refusal's error box
    ui->queueAnswer(platform::IdYes);
    form = open();
    const std::string refused = "[询问] 是否需要重新生成记录集？\n[错误] 单据类型 887 没有字段目录\n";
    EXPECT_EQ(boxes(), refused + refused);
    const auto sent = requestsOf("GetTplField");
    ASSERT_EQ(sent.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(sent[i].path, "/CW/svc!doGetTplField.action");
        EXPECT_EQ(sent[i].body, std::string(test::kSessionPairs) + "&modeid=887&opid=7&asfilter=f1");
    }
}

TEST_F(DesignFormTest, ShowPrintDesignReturnsWhenTheMaximisedWindowHasClosed) {
    QString title;
    bool maximised = false;
    // The zero-delay timer fires inside ShowPrintDesign's modal loop. It records the window's
    // title and maximised state and then closes the window, which lets the call return.
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        ASSERT_NE(window, nullptr);
        title = window->windowTitle();
        maximised = window->windowState() & Qt::WindowMaximized;
        window->close();
    });
    designer::ShowPrintDesign(session, fileName, 1, 1, 2012, "");
    // The template's own title names it, before the session's.
    EXPECT_EQ(title.toStdString(), report::loadTemplateFile(localFile()).title + " - " + session.m_asTitle);
    EXPECT_TRUE(maximised);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(boxes(), "");
    // The removal succeeds only if nothing still holds the file open.
    fs::remove(localFile()); // the file is free when it returns
    EXPECT_FALSE(fs::exists(localFile()));
}

// Replaces the header text, then saves and uploads. The local file is removed, so the print job
// must fetch the template from the service. The PDF text must show the new heading, not the old
// one, and still show the bill's number.
TEST_F(DesignFormTest, AnEditedAndUploadedTemplatePrintsTheChangedLayoutInTheNextPrintJob) {
    auto form = open();
    form->grdDesign()->Edit("标题", [](report::ReportDefinition& d) {
        for (auto& control : d.reportHeader->controls)
            if (control.text == "销 售 订 单") control.text = "改版销售订单";
    });
    ui->queueAnswer(platform::IdYes);
    form->grdDesign()->RunSaveCommand();
    ASSERT_EQ(boxes(), std::string(kUploadQuestion) + kUploaded);
    EXPECT_TRUE(form->close());
    form.reset();
    fs::remove(localFile());

    ui->clear();
    test::UseScrambleKey(service.key());
    const std::string pdf = dir.file("order.pdf");
    print::PrintJob job(ParseLaunchUrl("ZEVIdadudODADudadAzu:host=" + service.host() +
                                       ";prodid=1;opid=7;optype=1;modeid=2012;billid=1001;printid=1;isa4=0"),
                        print::PrintDestination{pdf, std::nullopt, true});
    job.Run();
    ASSERT_EQ(boxes(), "");
    const std::string text = test::runProcess({"/usr/bin/pdftotext", "-layout", pdf, "-"}).out;
    EXPECT_NE(text.find("改版销售订单"), std::string::npos) << text.substr(0, 400);
    EXPECT_EQ(text.find("销 售 订 单"), std::string::npos);
    EXPECT_NE(text.find("SO-2026-1001"), std::string::npos);
}

// Processing events first lets the resized window lay itself out before it is grabbed.
TEST_F(DesignFormTest, ScreenshotOfTheWindowOnTheSampleOrder) {
    auto form = open();
    form->setWindowTitle(QString::fromStdString(session.m_asTitle));
    form->resize(1200, 800);
    QApplication::processEvents();
    fs::create_directories(VX_BINARY_DIR "/screenshots");
    EXPECT_TRUE(form->grab().save(VX_BINARY_DIR "/screenshots/print-design-window.png"));
    EXPECT_TRUE(form->close());
}
