#pragma once
// A designer session against the sample print service: a fresh process and data folder, scripted
// message boxes, the service on 127.0.0.1, a local template folder, and the sales order template
// (printid 1, menu kind 1, document type 2012) downloaded into it as the Edit command does.
#include "core/session.h"
#include "net/raw_server.h"
#include "net/reply.h"
#include "net/request_cycle.h"
#include "net/server_actions.h"
#include "net/template_files.h"
#include "support/fresh_process.h"
#include "support/print_service.h"
#include "support/qt_app.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

inline constexpr int kOrderModid = 2012;
inline constexpr int kOrderPrintid = 1;
inline constexpr int kOrderMenukind = 1;
// The session's form pairs that begin every request.
inline constexpr char kSessionPairs[] = "prodid=1&accName=east";

class DesignerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        qtApp();
        startSession("0");
    }

    // The session as a design-mode LaunchUrl sets it, on a service line.
    void startSession(const std::string& isa4) {
        service.applyTo(session, isa4);
        session.m_asProdID = "1";
        session.m_asAccName = "east";
        session.m_asOpID = "7";
        session.m_asOpType = "2";
        session.m_asModeID = std::to_string(kOrderModid);
        session.m_asMenukind = std::to_string(kOrderMenukind);
        session.m_asTitle = "销售订单打印模板";
        session.m_asTplPath = dir.path() + "/temp/";
        std::filesystem::create_directories(session.m_asTplPath);
    }

    // Downloads a template into the template folder as the Edit command does; its local name.
    std::string fetchTemplate(int modid, int printid, int menukind) {
        pugi::xml_document reply;
        ActionResult result =
            RunServerAction(session, ModifTplFileRequest(session, modid, printid, menukind), reply);
        EXPECT_TRUE(result.ok()) << boxes();
        if (!result.ok()) return "";
        TemplateLocation at = ReadTemplateLocation(result.data);
        EXPECT_TRUE(
            HttpMessage(FetchTemplateFile(session, *result.http, at.fileName, at.path, printid, menukind)));
        return at.fileName;
    }
    std::string fetchOrder() { return fetchTemplate(kOrderModid, kOrderPrintid, kOrderMenukind); }

    // Points the session (service line "0", plain replies) at a peer that answers every request
    // with `body`.
    std::unique_ptr<RawServer> answerWith(const std::string& body) {
        auto peer = std::make_unique<RawServer>(
            [body](const std::string&) { return RawServer::response("200 OK", body); });
        session.m_Host = peer->host();
        session.m_Url = "http://" + session.m_Host + "/ERP/common/print/printdata";
        session.m_asEncry = "false";
        return peer;
    }

    // Every message box shown so far, "[TITLE] MESSAGE" a line.
    std::string boxes() const {
        std::string text;
        for (const auto& box : ui->shown())
            text += "[" + box.title + "] " + box.message + "\n";
        return text;
    }
    // The requests of one action in the service's log, oldest first.
    std::vector<service::LoggedRequest> requestsOf(const std::string& action) const {
        std::vector<service::LoggedRequest> found;
        for (auto& request : service.requests())
            if (request.path.find("!do" + action + ".action") != std::string::npos) found.push_back(request);
        return found;
    }
    // The service's stored copy of a template.
    std::string storedTemplate(int printid, int menukind, int modid) const {
        return readFile(service.dataDir() + "/templates/" + std::to_string(printid) + "-" +
                        std::to_string(menukind) + "-" + std::to_string(modid) + ".grf");
    }

    TempDir dir;
    FreshProcess process{dir.path()};
    Session session;
    ScopedScriptedInteraction ui;
    SamplePrintService service;
};

} // namespace vx::test
