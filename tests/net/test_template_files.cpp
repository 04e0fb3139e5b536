// Local template names and the clean-up of cached template files.
#include "net/reply.h"
#include "net/template_files.h"
#include "net_test_session.h"

#include <algorithm>
#include <filesystem>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::NetTest;

// Names are sorted so that the comparisons do not depend on the order in which the directory lists
// its entries.
std::vector<std::string> filesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// LocalTemplateName keeps only what follows the last "/", "\" or drive colon. A name that is "."
// or "..", ends in "..", or ends in a separator gives "", so no result carries a directory part.
TEST(TemplateFiles, LocalNameIsTheLastPathComponent) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.grf", "a.grf"},
        {"..\\x\\a.grf", "a.grf"},
        {"x/y/b.grf", "b.grf"},
        {"c:a.grf", "a.grf"},
        {"..", ""},
        {".", ""},
        {"x\\..", ""},
        {"dir/", ""},
        {"", ""},
        {"销售订单.grf", "销售订单.grf"},
    };
    for (const auto& [filename, local] : cases)
        EXPECT_EQ(LocalTemplateName(filename), local) << filename;
}

class CacheTest : public NetTest {
  protected:
    void create(const std::vector<std::string>& names) {
        for (const auto& name : names)
            test::writeFile(session.m_asTplPath + name, "x");
    }
};

// A regular file is removed only if its name contains "3-1-" and ends in .grf or .zip in any
// letter case, so "x3-1-a.grf" and "13-1-b.ZIP" go as well. A .txt file, "3-1.grf" (no trailing
// dash) and a directory are all kept.
TEST_F(CacheTest, ClearRemovesTemplatesAndArchivesContainingTheKey) {
    create({"x3-1-a.grf", "13-1-b.ZIP", "3-1-c.Grf", "3-2-a.grf", "3-1-a.txt", "3-1.grf", "4-1-a.grf"});
    fs::create_directory(session.m_asTplPath + "3-1-dir.grf");
    ClearCachedTemplates(session.m_asTplPath, "3", "1");
    EXPECT_EQ(filesIn(session.m_asTplPath),
              (std::vector<std::string>{"3-1-a.txt", "3-1-dir.grf", "3-1.grf", "3-2-a.grf", "4-1-a.grf"}));
}

// The key "0-0-" also occurs inside "10-0-x.grf", so that file goes too. Clearing a folder that
// does not exist is no error.
TEST_F(CacheTest, PrintJobKeyZeroZeroMatchesEveryNameContainingIt) {
    create({"10-0-x.grf", "12-3-y.grf", "0-0-z.zip"});
    ClearCachedTemplates(session.m_asTplPath, "0", "0");
    EXPECT_EQ(filesIn(session.m_asTplPath), std::vector<std::string>{"12-3-y.grf"});
    ClearCachedTemplates(session.m_asTplPath + "missing/", "0", "0"); // no folder: nothing to do
}

// ReadTemplateLocation decodes the escaped filename and path and reduces the filename to its local
// name. A missing path, a missing filename, or a filename whose local name is empty throws
// ReplyError.
TEST_F(CacheTest, TemplateLocationGivesTheLocalNameAndThePath) {
    pugi::xml_document doc;
    ResponseEnvelope envelope = LoadEnvelope(
        doc, "<r><errno>0</errno><xml_data><filename>2E2E5C785C612E677266</filename>"
             "<path>7072696E745C74706C5C612E677266</path></xml_data></r>"); // ..\x\a.grf, print\tpl\a.grf
    TemplateLocation location = ReadTemplateLocation(envelope.data);
    EXPECT_EQ(location.fileName, "a.grf");
    EXPECT_EQ(location.path, "print\\tpl\\a.grf");

    for (const char* xml :
         {"<r><errno>0</errno><xml_data><path>61</path></xml_data></r>",
          "<r><errno>0</errno><xml_data><filename>61</filename></xml_data></r>",
          "<r><errno>0</errno><xml_data><filename>2E2E</filename><path>61</path></xml_data></r>"}) {
        pugi::xml_document d;
        EXPECT_THROW(ReadTemplateLocation(LoadEnvelope(d, xml).data), ReplyError) << xml;
    }
}

} // namespace
} // namespace vx
