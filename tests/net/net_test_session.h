#pragma once
// A clean session for one network test: initial globals, a data folder of its own (log, system.ini,
// template folder) and scripted message boxes.
#include "core/data_folder.h"
#include "core/session.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace vx::test {

class NetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetSessionGlobals();
        secret_char.clear();
        SetDataPaths(DataPathsIn(dir_.path()));
        std::filesystem::create_directories(dataPaths().tempDir);
        m_asExtPath = dataPaths().base;
        m_asTplPath = dataPaths().tempDir;
    }
    void TearDown() override {
        ResetSessionGlobals();
        secret_char.clear();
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
};

} // namespace vx::test
