// The template commands against the sample print service: the dialog and the designer scripted,
// the message boxes and file dialogs on the scripted backend, the requests read back from the
// service's log.
#include "templates/template_manager.h"

#include "core/ini_values.h"
#include "net/net_test_session.h"
#include "net/protocol.h"
#include "support/print_service.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

namespace vx::templates {
namespace {

namespace fs = std::filesystem;
using test::SamplePrintService;

struct DesignCall {
    std::string tplPath, fileName;
    int printId, menukind, modId;
    std::string newPrintId;
    std::string content; // the file as the designer found it
};

class TemplateCommands : public test::NetTest {
  protected:
    // The order matters here. The service is applied before the session's identity is set, and the
    // list is loaded before the log is cleared. Without the final clear, every test's requests()
    // would begin with the setup's GetTplList.
    void SetUp() override {
        NetTest::SetUp();
        service_.applyTo(session, "0");
        // These identifiers appear verbatim in every request body the tests compare, such as
        // "prodid=1&accName=华东&modeid=2012&menukind=1&opid=7".
        session.m_asProdID = "1";
        session.m_asAccName = "华东";
        session.m_asOpID = "7";
        session.m_asModeID = "2012";
        session.m_asMenukind = "1";
        // An ASSERT in SetUp stops the test before its body runs if the sample list cannot be
        // loaded.
        ASSERT_TRUE(manager_.LoadTemplateList());
        service_.clearRequestLog();
    }

    // Acts as the scripted selection dialog. Each call is recorded as a DialogSeen, and the front
    // of selections_ is handed back. An empty queue returns nullopt, which the manager treats as a
    // cancel.
    std::optional<Selection> select(const SelectionRequest& request) {
        std::vector<std::string> offered;
        // Checking request.rows in the loop condition means a request without rows yields an empty
        // offered list, as in the restore test whose system list could not be fetched.
        for (int row = 0; request.rows && row < request.rows->recordCount(); ++row)
            offered.push_back(request.rows->valueAt(row, 3).toString());
        dialogs_.push_back({request.mode, request.name, offered, request.chosenKey});
        // Tests that queue nothing are testing cancellation. A queued std::nullopt cancels the
        // same way.
        if (selections_.empty()) return std::nullopt;
        auto next = selections_.front();
        selections_.pop_front();
        return next;
    }

    // The designer as a user works it: the file it was given is edited and uploaded under the new
    // printid (New) or the template's own (Edit), as the designer's save does.
    void design(const Session& given, const std::string& fileName, int printId, int menukind, int modId,
                const std::string& newPrintId) {
        // The folder comes from the session the manager passed, not from the fixture's session, so
        // the test checks where the manager really put the file.
        const std::string& tplPath = given.m_asTplPath;
        // The file is read before any edit, so DesignCall::content holds the downloaded text that
        // the New test compares with the base template.
        designs_.push_back(
            {tplPath, fileName, printId, menukind, modId, newPrintId, test::readFile(tplPath + fileName)});
        // An empty designerEdit_ stands for closing the designer without saving: nothing is
        // written and nothing is uploaded.
        if (designerEdit_.empty()) return;
        test::writeFile(tplPath + fileName, designerEdit_);
        // New passes the printid the service assigned, so "103" becomes 103. Edit passes "", so
        // the row's printId, for example 2, is used. std::stoi throws on text that is not a
        // number.
        const int uploadAs = newPrintId.empty() ? printId : std::stoi(newPrintId);
        pugi::xml_document reply;
        // The upload uses the modId and menukind from the call. A row of document type 2057 is
        // therefore uploaded under 2057, whatever the session holds.
        ActionResult saved = RunServerAction(
            given, UploadDesignRequest(given, modId, uploadAs, menukind, tplPath, fileName), reply);
        EXPECT_TRUE(saved.ok()) << saved.failure;
    }

    // The list's printnames, and the current one.
    std::vector<std::string> names() const {
        // Column 3 of cdsPrint is the printname; selectRow locates rows by the same field.
        std::vector<std::string> out;
        for (int row = 0; row < manager_.cdsPrint.recordCount(); ++row)
            out.push_back(manager_.cdsPrint.valueAt(row, 3).toString());
        return out;
    }
    void selectRow(const std::string& printName) {
        // Every row command acts on the current record, so tests pick it here. A missing name
        // fails the assertion and prints the name.
        ASSERT_TRUE(manager_.cdsPrint.locate("printname", platform::Variant(printName))) << printName;
    }

    // "Action body" of each request since the log was cleared; uploads without their file text.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& r : service_.requests()) {
            if (r.method != "POST") continue; // template downloads
            // The action is the text between "!do" and ".action", with 3 being the length of
            // "!do". A path ending in "!doDeleteTpl.action" yields "DeleteTpl".
            const size_t at = r.path.find("!do");
            std::string action = r.path.substr(at + 3, r.path.find(".action") - at - 3);
            // The body is cut at "&filehex=", so an upload shows its fields but not the file's
            // hex. When the marker is absent, find gives npos and the whole body is kept.
            std::string body = r.body.substr(0, r.body.find("&filehex="));
            out.push_back(action + " " + body);
        }
        return out;
    }
    // The first word of each request, so a sequence such as AppendTpl, UploadTplFile, GetTplList
    // can be compared without the bodies.
    std::vector<std::string> actions() const {
        std::vector<std::string> out;
        for (const auto& r : requests())
            out.push_back(r.substr(0, r.find(' ')));
        return out;
    }

    // What the service holds for template `printId` now, fetched as the print job fetches it.
    std::string serviceTemplate(int printId) {
        pugi::xml_document reply;
        Session printing = session;
        printing.m_asPrintID = std::to_string(printId);
        ActionResult result = RunServerAction(printing, PrintTemplateRequest(printing), reply);
        if (!result.ok()) return "<not served>";
        TemplateLocation where = ReadTemplateLocation(result.data);
        fs::create_directories(dir_.file("fetched"));
        printing.m_asTplPath = dir_.file("fetched") + "/";
        // FetchTemplateFile reports success as an empty string, so any error text appears in the
        // failure message.
        EXPECT_EQ(FetchTemplateFile(printing, *result.http, where.fileName, where.path, printId, 1), "");
        return test::readFile(printing.TemplateFile(where.fileName));
    }

    // Lists the session's template folder, where the manager downloads files. Tests expect it to
    // be empty after commands that delete their download.
    std::vector<std::string> templateFolder() const {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(session.m_asTplPath))
            out.push_back(entry.path().filename().string());
        return out;
    }

    // One entry per selection dialog opened, holding what the manager passed in: mode, name,
    // offered printnames and preselected key.
    struct DialogSeen {
        SelectMode mode;
        std::string name;
        std::vector<std::string> offered;
        int chosenKey;
    };

    SamplePrintService service_;
    // Consumed front first by select(), one entry per dialog opened.
    std::deque<std::optional<Selection>> selections_;
    std::vector<DialogSeen> dialogs_;
    std::vector<DesignCall> designs_;
    // The text the scripted designer saves into the file and uploads. When empty, the designer
    // saves nothing.
    std::string designerEdit_;
    // Declared after the queues and records its callbacks touch, so those already exist when the
    // manager is constructed. The lambdas capture this and forward to select() and design().
    TemplateManager manager_{session, [this](const SelectionRequest& r) { return select(r); },
                             [this](const Session& a, const std::string& b, int c, int d, int e,
                                    const std::string& f) { design(a, b, c, d, e, f); }};
};

// The printnames the sample service returns for modeid 2012, in list order.
const std::vector<std::string> kSampleNames = {"销售订单", "销售订单(大批量明细)", "销售订单(作废标记)"};

TEST_F(TemplateCommands, ListShowsTheServiceRowsWithTheLastOneCurrent) {
    EXPECT_EQ(names(), kSampleNames);
    // recNo is zero-based here: 2 of three rows is the last one.
    EXPECT_EQ(manager_.cdsPrint.recNo(), 2);
    // Each line is printid, menukind, modeid and printname separated by tabs; the printids 1, 2
    // and 12 match the requests the other tests expect.
    EXPECT_EQ(manager_.Listing(),
              "1\t1\t2012\t销售订单\n2\t1\t2012\t销售订单(大批量明细)\n12\t1\t2012\t销售订单(作废标记)\n");
    // Reloading must replace the rows rather than append them. The log, cleared in SetUp, then
    // holds just this one GetTplList.
    ASSERT_TRUE(manager_.LoadTemplateList());
    EXPECT_EQ(names(), kSampleNames) << "a reload holds exactly the second reply's rows";
    EXPECT_EQ(requests(),
              std::vector<std::string>{"GetTplList prodid=1&accName=华东&modeid=2012&menukind=1&opid=7"});
    EXPECT_EQ(shown(), std::vector<std::string>{});
}

TEST_F(TemplateCommands, NewOpensTheDesignerOnTheBaseAndTheListShowsTheUploadedTemplate) {
    const std::string base = serviceTemplate(1);
    // serviceTemplate() logged a request, so it is cleared before the command under test.
    service_.clearRequestLog();
    selectRow("销售订单");
    // The "&" in the name checks encoding: the request must carry it as %26, or it would split the
    // body into another field. Key 1 picks the base template, printid 1.
    selections_.push_back(Selection{"报价单 A&B", 1, "", ""});
    designerEdit_ = "{\"format\":\"new one\"}";
    manager_.AppendTemplate();

    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].mode, SelectMode::New);
    EXPECT_EQ(dialogs_[0].offered, kSampleNames);
    ASSERT_EQ(designs_.size(), 1u);
    const DesignCall& call = designs_[0];
    EXPECT_EQ(call.tplPath, session.m_asTplPath);
    EXPECT_EQ(call.content, base) << "the designer starts from the base template's file";
    EXPECT_EQ(call.printId, 1);
    EXPECT_EQ(call.menukind, 1);
    EXPECT_EQ(call.modId, 2012);
    EXPECT_EQ(call.newPrintId, "103");
    EXPECT_EQ(templateFolder(), std::vector<std::string>{}) << "the downloaded file is deleted";
    EXPECT_EQ(names(), (std::vector<std::string>{"销售订单", "销售订单(大批量明细)", "销售订单(作废标记)",
                                                 "报价单 A&B"}));
    // AppendTpl comes from the manager, UploadTplFile from the scripted designer's save, and
    // GetTplList is the reload that makes the new row appear.
    EXPECT_EQ(actions(), (std::vector<std::string>{"AppendTpl", "UploadTplFile", "GetTplList"}));
    EXPECT_EQ(
        requests()[0],
        "AppendTpl prodid=1&accName=华东&opid=7&modeid=2012&printName=报价单 A%26B&printid=1&menukind=1");
    EXPECT_EQ(serviceTemplate(103), designerEdit_);
    EXPECT_EQ(shown(), std::vector<std::string>{});
}

TEST_F(TemplateCommands, NewFailuresAndWhetherTheListIsReloaded) {
    // Each case lists the selection to return, whether the service is unreachable, and the actions
    // and messages expected.
    const struct {
        const char* label;
        std::optional<Selection> selection;
        bool deadService;
        std::vector<std::string> actions;
        std::vector<std::string> shown;
    } cases[] = {
        {"dialog cancelled", std::nullopt, false, {}, {}},
        {"errno -1 (the service refuses an empty name)",
         Selection{"", 1, "", ""},
         false,
         {"AppendTpl"},
         {"[错误] 模板名称不能为空"}},
        {"connection failure", Selection{"x", 1, "", ""}, true, {}, {"[错误] 连接服务失败："}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        service_.clearRequestLog();
        boxes_->clear();
        // A one-element queue. For the cancel case it holds nullopt, which select() pops and
        // returns.
        selections_ = {c.selection};
        designs_.clear();
        const std::string host = session.m_Url;
        // Port 1 on the local host gets no answer from the service. The comma operator keeps both
        // assignments under the if, so Url and Host change together.
        if (c.deadService)
            session.m_Url = "http://127.0.0.1:1/ERP/common/print/printdata", session.m_Host = "127.0.0.1:1";
        manager_.AppendTemplate();
        // Restored right after the call, so later cases and names() reach the sample service
        // again.
        session.m_Url = host;
        session.m_Host = service_.host();
        EXPECT_EQ(actions(), c.actions) << "no reload after any of these";
        std::vector<std::string> seen = shown();
        // A connection failure message carries text from the system after its prefix, so only the
        // prefix is compared.
        for (auto& line : seen)
            if (line.rfind("[错误] 连接服务失败：", 0) == 0) line = "[错误] 连接服务失败：";
        EXPECT_EQ(seen, c.shown);
        EXPECT_TRUE(designs_.empty());
        EXPECT_EQ(names(), kSampleNames);
    }
}

TEST_F(TemplateCommands, EditSendsTheRowsIdentifiersAndTheNextPrintJobGetsTheEditedTemplate) {
    selectRow("销售订单(大批量明细)");
    designerEdit_ = "{\"format\":\"edited\",\"title\":\"改过的\"}";
    manager_.EditCommand();
    ASSERT_EQ(designs_.size(), 1u);
    EXPECT_EQ(designs_[0].printId, 2);
    EXPECT_EQ(designs_[0].newPrintId, "");
    EXPECT_EQ(designs_[0].modId, 2012);
    // The row's printid 2 goes out, and only ModifTplFile precedes the designer's upload.
    EXPECT_EQ(requests()[0], "ModifTplFile prodid=1&accName=华东&modeid=2012&printid=2&menukind=1&opid=7");
    EXPECT_EQ(actions(), (std::vector<std::string>{"ModifTplFile", "UploadTplFile"})) << "no reload";
    EXPECT_EQ(templateFolder(), std::vector<std::string>{});
    EXPECT_EQ(serviceTemplate(2), designerEdit_);
    EXPECT_EQ(shown(), std::vector<std::string>{});
}

TEST_F(TemplateCommands, EditOfARowOfAnotherDocumentTypeWithoutMenuKind) {
    // The row's own modid goes out, and a row without menu kind is edited as menu kind 1.
    session.m_asModeID = "2057";
    session.m_asMenukind = "";
    ASSERT_TRUE(manager_.LoadTemplateList());
    ASSERT_EQ(names(), std::vector<std::string>{"加工费清单"});
    EXPECT_EQ(manager_.cdsPrint.fieldByName("menukind").asString(), "1");
    // The session is set back to 2012 before Edit, so modeid=2057 in the request shows that the
    // row's value was sent, not the session's.
    session.m_asModeID = "2012";
    service_.clearRequestLog();
    manager_.EditCommand();
    EXPECT_EQ(requests()[0], "ModifTplFile prodid=1&accName=华东&modeid=2057&printid=3&menukind=1&opid=7");
    ASSERT_EQ(designs_.size(), 1u);
    EXPECT_EQ(designs_[0].modId, 2057);
    EXPECT_EQ(designs_[0].menukind, 1);
}

TEST_F(TemplateCommands, DeleteAsksAndReloadsWhateverTheAnswer) {
    selectRow("销售订单");
    // Answering No still ends in a reload, so the only action logged is GetTplList.
    boxes_->queueAnswer(platform::IdNo);
    manager_.DeleteCommand();
    EXPECT_EQ(actions(), std::vector<std::string>{"GetTplList"})
        << "declined: nothing deleted, list reloaded";
    EXPECT_EQ(shown(), std::vector<std::string>{"[询问] Confirm deletion of this print style？"});

    service_.clearRequestLog();
    boxes_->clear();
    selectRow("销售订单");
    boxes_->queueAnswer(platform::IdYes);
    manager_.DeleteCommand();
    // The confirmed delete sends printid 1 of the selected row, then reloads; the row is gone from
    // the list.
    EXPECT_EQ(requests()[0], "DeleteTpl prodid=1&accName=华东&modeid=2012&printid=1&menukind=1&opid=7");
    EXPECT_EQ(actions(), (std::vector<std::string>{"DeleteTpl", "GetTplList"}));
    EXPECT_EQ(names(), (std::vector<std::string>{"销售订单(大批量明细)", "销售订单(作废标记)"}));
    EXPECT_EQ(shown(), std::vector<std::string>{"[询问] Confirm deletion of this print style？"});
}

TEST_F(TemplateCommands, RestoreBringsTheSystemTemplatesContentBack) {
    // The system template's text is captured first, then template 1 is overwritten through Edit,
    // so the restore has something to undo.
    const std::string system = serviceTemplate(101);
    selectRow("销售订单");
    designerEdit_ = "{\"format\":\"spoilt\"}";
    manager_.EditCommand();
    ASSERT_EQ(serviceTemplate(1), designerEdit_);
    service_.clearRequestLog();

    // Key 101 picks the system template; the name and folder fields are not used by a restore.
    selections_.push_back(Selection{"销售订单", 101, "", ""});
    manager_.RestoreCommand();
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].mode, SelectMode::Recover);
    EXPECT_EQ(dialogs_[0].name, "销售订单");
    EXPECT_EQ(dialogs_[0].offered, std::vector<std::string>{"销售订单(系统标准)"});
    // With one system template, the dialog opens with it already chosen.
    EXPECT_EQ(dialogs_[0].chosenKey, 101) << "the only system template is chosen already";
    EXPECT_EQ(requests(),
              (std::vector<std::string>{"GetSysTplList prodid=1&accName=华东&modeid=2012&menukind=1&opid=7",
                                        "RecoveryTpl prodid=1&accName=华东&modeid=2012&printid=1&menukind=1&"
                                        "templateid=101&opid=7"}))
        << "no reload";
    EXPECT_EQ(shown(), std::vector<std::string>{"[提示] 恢复成功"});
    // After RecoveryTpl, template 1 serves the system template's text again.
    EXPECT_EQ(serviceTemplate(1), system);
}

TEST_F(TemplateCommands, RestoreWithoutASystemListStillOpensTheDialog) {
    selectRow("销售订单");
    const std::string url = session.m_Url;
    // The session is left pointing at the dead port; the fixture is rebuilt for each test.
    session.m_Url = "http://127.0.0.1:1/ERP/common/print/printdata";
    session.m_Host = "127.0.0.1:1";
    // No selection is queued, so the dialog is cancelled after it shows an empty list.
    manager_.RestoreCommand(); // cancelled
    ASSERT_EQ(dialogs_.size(), 1u);
    EXPECT_EQ(dialogs_[0].offered, std::vector<std::string>{});
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].rfind("[错误] 连接服务失败：", 0), 0u) << shown()[0];
}

TEST_F(TemplateCommands, ExportThenImportGivesTheSameBytesOnTheService) {
    const std::string original = serviceTemplate(1);
    service_.clearRequestLog();
    selectRow("销售订单");
    const std::string target = dir_.file("exported");
    boxes_->queueFileName(target); // no extension typed: ".grf" is added
    manager_.ExportCommand();
    EXPECT_EQ(shown(), std::vector<std::string>{"[提示] Print style exported successfully!"});
    EXPECT_EQ(test::readFile(target + ".grf"), original);
    // Only the ".grf" name is created; the path as typed does not exist afterwards.
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(templateFolder(), std::vector<std::string>{}) << "the download is deleted once saved";
    EXPECT_EQ(requests()[0],
              "ExportTplFile prodid=1&accName=华东&modeid=2012&printid=1&menukind=1&opid=7&optype=1");

    // The import is run with m_asIsPG at "0" and at "1", and both must send the same upload and
    // store the same bytes.
    for (const char* ispg : {"0", "1"}) {
        SCOPED_TRACE(ispg);
        session.m_asIsPG = ispg;
        service_.clearRequestLog();
        boxes_->clear();
        selectRow("销售订单(大批量明细)");
        // The last two fields are the folder and file the dialog picked. Key 2 is the template to
        // replace, here the current row.
        selections_.push_back(Selection{"exported.grf", 2, dir_.path() + "/", "exported.grf"});
        // Answers the replace confirmation shown before the upload.
        boxes_->queueAnswer(platform::IdYes);
        manager_.ImportCommand();
        EXPECT_EQ(dialogs_.back().mode, SelectMode::LeadingIn);
        EXPECT_EQ(dialogs_.back().offered, kSampleNames);
        EXPECT_EQ(dialogs_.back().chosenKey, 2) << "the row chosen in the list";
        EXPECT_EQ(requests(),
                  std::vector<std::string>{
                      "UploadTplFile prodid=1&accName=华东&modeid=2012&opid=7&printid=2&menukind=1"})
            << "no reload after an upload that went through";
        EXPECT_EQ(shown(), (std::vector<std::string>{
                               "[询问] Replace the template “销售订单(大批量明细)” with exported.grf?",
                               "[提示] 上传成功"}));
        // Template 2 now serves exactly the bytes exported from template 1.
        EXPECT_EQ(serviceTemplate(2), original);
    }
}

TEST_F(TemplateCommands, ExportAsksBeforeReplacingAFileTheDialogDidNotNameAndWritesWhole) {
    selectRow("销售订单");
    const std::string target = dir_.file("mine");
    test::writeFile(target + ".grf", "keep me");

    boxes_->queueFileName(target);
    // A file that already has the ".grf" name makes the manager ask. Answering No leaves the old
    // content untouched.
    boxes_->queueAnswer(platform::IdNo);
    manager_.ExportCommand();
    EXPECT_EQ(shown(), std::vector<std::string>{"[询问] " + target + ".grf already exists. Replace it?"});
    EXPECT_EQ(test::readFile(target + ".grf"), "keep me");

    boxes_->clear();
    // A folder that does not exist makes the write fail with an error message instead of a success
    // message.
    boxes_->queueFileName(dir_.file("no-such-folder/x.grf"));
    manager_.ExportCommand();
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].rfind("[错误] The print style was not exported: ", 0), 0u) << shown()[0];

    boxes_->clear();
    // An uppercase ".GRF" counts as an extension, so no ".grf" is added and the existing file is
    // replaced without a second question.
    boxes_->queueFileName(target + ".GRF"); // chosen in the dialog, which asked already
    manager_.ExportCommand();
    EXPECT_EQ(shown(), std::vector<std::string>{"[提示] Print style exported successfully!"});
    EXPECT_EQ(test::readFile(target + ".GRF"), serviceTemplate(1));
    std::vector<std::string> leftovers;
    // Names starting with a dot are taken here as temporary files; none may remain after a
    // successful export.
    for (const auto& entry : fs::directory_iterator(dir_.path()))
        if (entry.path().filename().string().rfind(".", 0) == 0) leftovers.push_back(entry.path().string());
    EXPECT_EQ(leftovers, std::vector<std::string>{}) << "no temporary file is left";
}

TEST_F(TemplateCommands, ExportCancelledKeepsTheDownloadAndSaysNothing) {
    selectRow("销售订单(大批量明细)");
    boxes_->queueFileName(std::nullopt);
    manager_.ExportCommand();
    EXPECT_EQ(shown(), std::vector<std::string>{});
    // A cancelled save dialog leaves the downloaded template in the cache folder.
    EXPECT_EQ(templateFolder().size(), 1u);
}

TEST_F(TemplateCommands, ImportSendsNothingForAFileItCannotTake) {
    const std::string big = dir_.file("big.grf");
    // The comma expression creates an empty file, then passes its path to resize_file, giving
    // kMaxImportBytes + 1 bytes, one over the limit.
    fs::resize_file((test::writeFile(big, ""), big), kMaxImportBytes + 1);
    const std::string unreadable = dir_.file("locked.grf");
    test::writeFile(unreadable, "x");
    fs::permissions(unreadable, fs::perms::none);
    // A process that can read a file with no permissions would not hit the read error, so the
    // "unreadable" case is skipped at 417.
    const bool rootReadsAnything = test::readFile(unreadable) == "x";
    const std::string good = serviceTemplate(1);
    test::writeFile(dir_.file("good.grf"), good);
    test::writeFile(dir_.file("bad.grf"), "a note, not a template\n");
    test::writeFile(dir_.file("other.grf"), R"({"format": "another-program", "pages": []})");
    // The first half of a valid template, which must be refused as not a valid template file.
    test::writeFile(dir_.file("cut.grf"), good.substr(0, good.size() / 2));
    const std::string folder = dir_.path() + "/";
    const std::string notOurs = "[错误] The file " + folder;
    const struct {
        const char* label;
        Selection selection;
        std::string shownStart; // empty: nothing shown
    } cases[] = {
        {"a typed name picks no file", Selection{"typed.grf", 1, "", ""}, "[错误] 文件不存在,请检查!"},
        {"missing file", Selection{"gone.grf", 1, folder, "gone.grf"}, "[错误] 文件不存在,请检查!"},
        {"too large", Selection{"big.grf", 1, folder, "big.grf"},
         "[错误] The file " + big + " is larger than 32 MiB"},
        {"unreadable", Selection{"locked.grf", 1, folder, "locked.grf"},
         "[错误] Cannot read the template file " + unreadable + ": Permission denied"},
        {"a text file", Selection{"bad.grf", 1, folder, "bad.grf"},
         notOurs + "bad.grf is not a print template of this program (not a valid template file (line 1"},
        {"another program's format", Selection{"other.grf", 1, folder, "other.grf"},
         notOurs + "other.grf is not a print template of this program (not a report template"},
        {"a template cut short", Selection{"cut.grf", 1, folder, "cut.grf"},
         notOurs + "cut.grf is not a print template of this program (not a valid template file ("},
        {"no template chosen", Selection{"good.grf", 0, folder, "good.grf"}, ""},
        {"replacing declined", Selection{"good.grf", 2, folder, "good.grf"},
         "[询问] Replace the template “销售订单(大批量明细)” with good.grf?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (std::string(c.label) == "unreadable" && rootReadsAnything) continue;
        service_.clearRequestLog();
        boxes_->clear();
        selections_.push_back(c.selection);
        manager_.ImportCommand();
        // None of these cases sends anything, and none reloads the list.
        EXPECT_EQ(actions(), std::vector<std::string>{}) << "nothing sent, no reload";
        if (c.shownStart.empty()) {
            EXPECT_EQ(shown(), std::vector<std::string>{});
            continue;
        }
        ASSERT_EQ(shown().size(), 1u);
        EXPECT_EQ(shown()[0].rfind(c.shownStart, 0), 0u) << shown()[0];
        if (c.shownStart.find(" is not a print template") != std::string::npos) {
            // The refusal must end with "). Nothing was sent.", which is exactly 20 characters.
            EXPECT_EQ(shown()[0].substr(shown()[0].size() - 20), "). Nothing was sent.") << shown()[0];
        }
    }
    // Cancelled: the list is reloaded.
    service_.clearRequestLog();
    // Nothing is queued, so the dialog is cancelled, and only a cancel reloads the list.
    manager_.ImportCommand();
    EXPECT_EQ(actions(), std::vector<std::string>{"GetTplList"});
}

TEST_F(TemplateCommands, RestoreWithNoSystemTemplateChosenSendsNothing) {
    selectRow("销售订单");
    selections_.push_back(Selection{"销售订单", 0, "", ""});
    manager_.RestoreCommand();
    ASSERT_EQ(dialogs_.size(), 1u);
    // Key 0 stops the restore after the system list is fetched, so RecoveryTpl is never sent.
    EXPECT_EQ(actions(), std::vector<std::string>{"GetSysTplList"});
    EXPECT_EQ(shown(), std::vector<std::string>{});
}

TEST_F(TemplateCommands, ExportOntoTheDownloadedCopyKeepsIt) {
    const std::string original = serviceTemplate(1);
    selectRow("销售订单");
    // A cancelled export leaves the download in place, which reveals its file name for the loop
    // below.
    boxes_->queueFileName(std::nullopt); // learns the download's name, which stays
    manager_.ExportCommand();
    ASSERT_EQ(templateFolder().size(), 1u);
    const std::string downloaded = session.m_asTplPath + templateFolder()[0];
    fs::create_directories(dir_.file("links"));
    const std::string link = dir_.file("links/link.grf");
    fs::create_symlink(downloaded, link);
    // The same file reached by leaving the cache folder with ".." and entering it again by name.
    const std::string viaDots = session.m_asTplPath + "../" +
                                fs::path(session.m_asTplPath).parent_path().filename().string() + "/" +
                                templateFolder()[0];
    // The downloaded file named directly, through "..", and through a symlink. Exporting onto any
    // of them must leave the file with the service's content.
    for (const std::string& chosen : {downloaded, viaDots, link}) {
        SCOPED_TRACE(chosen);
        boxes_->clear();
        boxes_->queueFileName(chosen);
        manager_.ExportCommand();
        EXPECT_EQ(shown(), std::vector<std::string>{"[提示] Print style exported successfully!"});
        EXPECT_EQ(test::readFile(downloaded), original) << "what was written stays";
        // The link is recreated for each pass.
        fs::remove(link);
        fs::create_symlink(downloaded, link);
    }
}

TEST_F(TemplateCommands, FileDialogsOpenInTheDocumentsOrTheLastFolderNeverInTheCache) {
    const std::string documents = dir_.file("Documents");
    boxes_->setDocumentsFolder(documents);
    selectRow("销售订单");
    const std::string out = dir_.file("out");
    fs::create_directories(out);
    boxes_->queueFileName(out + "/mine.grf");
    manager_.ExportCommand();
    boxes_->queueFileName(std::nullopt);
    manager_.ExportCommand();
    // Pointing the stored folder at the cache must not make the dialog open there; it falls back
    // to the documents folder.
    WriteIniString("VXPRINT", "template_folder", session.m_asTplPath); // the cache is never offered
    boxes_->queueFileName(std::nullopt);
    manager_.ExportCommand();
    // A stored folder that does not exist also falls back to the documents folder.
    WriteIniString("VXPRINT", "template_folder", dir_.file("gone"));
    boxes_->queueFileName(std::nullopt);
    manager_.ExportCommand();
    // Each start is a folder plus the row's printname. The second start is the folder of the
    // previous successful export.
    EXPECT_EQ(boxes_->fileDialogStarts(),
              (std::vector<std::string>{documents + "/销售订单", out + "/销售订单", documents + "/销售订单",
                                        documents + "/销售订单"}));
}

TEST_F(TemplateCommands, OnAnEmptyListTheRowCommandsDoNothing) {
    // The service has no templates for this document type, so the list loads empty.
    session.m_asModeID = "4242"; // a document type without templates
    ASSERT_TRUE(manager_.LoadTemplateList());
    ASSERT_TRUE(manager_.cdsPrint.isEmpty());
    service_.clearRequestLog();
    // With no current row, none of these commands sends a request, shows a message or opens a
    // dialog.
    manager_.EditCommand();
    manager_.DeleteCommand();
    manager_.RestoreCommand();
    manager_.ImportCommand();
    manager_.ExportCommand();
    EXPECT_EQ(actions(), std::vector<std::string>{});
    EXPECT_EQ(shown(), std::vector<std::string>{});
    EXPECT_TRUE(dialogs_.empty());

    // New still opens, and sends menu kind 1.
    selections_.push_back(Selection{"第一个", 0, "", ""});
    manager_.AppendTemplate();
    ASSERT_FALSE(requests().empty());
    // The last 21 characters are "&printid=0&menukind=1": key 0 goes out as printid 0, together
    // with menu kind 1.
    EXPECT_EQ(requests()[0].substr(requests()[0].size() - 21), "&printid=0&menukind=1");
}

} // namespace
} // namespace vx::templates
