#pragma once
// A clean start for one network test: a session at its initial values with the template folder of
// its own data folder (log, system.ini, templates), no scramble key, and scripted message boxes.
#include "core/data_folder.h"
#include "core/process_config.h"
#include "core/session.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vx::test {

class NetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetProcessConfig({});
        SetDataPaths(DataPathsIn(dir_.path()));
        std::filesystem::create_directories(dataPaths().tempDir);
        session.m_asTplPath = dataPaths().tempDir;
    }
    void TearDown() override {
        SetProcessConfig({});
        SetDataPaths({});
    }

    // Messages shown so far, as "[TITLE] MESSAGE" lines.
    std::vector<std::string> shown() {
        std::vector<std::string> out;
        for (const auto& box : boxes_->shown())
            out.push_back("[" + box.title + "] " + box.message);
        return out;
    }
    std::string logText() const { return readFile(dataPaths().logFile); }

    TempDir dir_;
    ScopedScriptedInteraction boxes_;
    Session session;
};

} // namespace vx::test
