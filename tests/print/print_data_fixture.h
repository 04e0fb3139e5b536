#pragma once
// A print job's surroundings for one test: a session at its initial values, no scramble key, a
// scripted message backend, a log folder, the program's forced date formats, and no pending
// termination request.
#include "core/application.h"
#include "core/data_folder.h"
#include "core/process_config.h"
#include "core/session.h"
#include "platform/locale_formats.h"
#include "print/print_data.h"
#include "support/scripted.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx::test {

// The values of one field, row by row.
inline std::vector<platform::Variant> column(const platform::DataSet& ds, const char* name) {
    std::vector<platform::Variant> out;
    const int index = ds.fieldByName(name).index();
    for (int row = 0; row < ds.recordCount(); ++row)
        out.push_back(ds.valueAt(row, index));
    return out;
}

class PrintDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetProcessConfig({});
        ClearTerminateRequest();
        SetDataPaths(DataPathsIn(dir.path()));
        savedFormats = platform::localeFormats();
        platform::localeFormats() = {"yyyy-M-d", "yyyy'年'M'月'd'日'", "H:mm:ss"};
    }
    void TearDown() override {
        platform::localeFormats() = savedFormats;
        ClearTerminateRequest();
        SetProcessConfig({});
    }

    // Messages shown in error boxes, in order.
    std::vector<std::string> errors() {
        std::vector<std::string> out;
        for (const auto& box : ui->shown())
            if (box.title == "错误") out.push_back(box.message);
        return out;
    }
    std::string log() const { return readFile(dir.file("vxprint.log")); }

    TempDir dir;
    ScopedScriptedInteraction ui;
    platform::LocaleFormats savedFormats;
    Session session;
    print::PrintData data;
};

} // namespace vx::test
