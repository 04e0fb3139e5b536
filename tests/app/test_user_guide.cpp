// The user guide (docs/guide/) against the program: the pictures its pages show are there, its links
// lead to its pages, and every message its troubleshooting table quotes is still one of the
// program's texts. Also where the settings panel's Help looks for the installed guide.
#include "app/user_guide.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

using namespace vx::app;

namespace {
const QString kGuide = QStringLiteral(VX_SOURCE_DIR "/docs/guide/");

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// The Chinese pages (README.md is the maintainers' page, in English).
QStringList guidePages() {
    QStringList pages = QDir(kGuide).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
    pages.removeAll(QStringLiteral("README.md"));
    return pages;
}

// Every text the program can show: the sources and translations of our texts, and the string
// literals in src/ (the system's own texts, which are never translated).
std::vector<QString> programTexts() {
    std::vector<QString> texts;
    QXmlStreamReader ts(readText(QStringLiteral(VX_SOURCE_DIR "/translations/vxprint_zh_CN.ts")));
    while (!ts.atEnd())
        if (ts.readNext() == QXmlStreamReader::StartElement &&
            (ts.name() == QLatin1String("source") || ts.name() == QLatin1String("translation")))
            texts.push_back(ts.readElementText(QXmlStreamReader::IncludeChildElements));
    static const QRegularExpression literal(QStringLiteral(R"re("((?:[^"\\\n]|\\.)*)")re"));
    QDirIterator it(QStringLiteral(VX_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString code = readText(it.next());
        for (auto m = literal.globalMatch(code); m.hasNext();)
            texts.push_back(m.next().captured(1));
    }
    return texts;
}

// Whether TEXT holds the quote's parts in order; "……" in a quote stands for what varies (a %1).
bool quotes(const QString& text, const QString& quote) {
    qsizetype at = 0;
    for (const QString& part : quote.split(QStringLiteral("……"))) {
        const QString piece = part.trimmed();
        if (piece.isEmpty()) continue;
        at = text.indexOf(piece, at);
        if (at < 0) return false;
        at += piece.size();
    }
    return true;
}
} // namespace

TEST(UserGuide, EveryPictureAPageShowsIsThereAndEveryPictureIsShown) {
    static const QRegularExpression picture(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
    std::set<QString> shown;
    ASSERT_GE(guidePages().size(), 6) << "docs/guide/ has lost pages";
    for (const QString& page : guidePages())
        for (auto m = picture.globalMatch(readText(kGuide + page)); m.hasNext();) {
            const QString path = m.next().captured(1);
            shown.insert(QFileInfo(kGuide + path).canonicalFilePath());
            EXPECT_TRUE(QFileInfo::exists(kGuide + path))
                << page.toStdString() << " shows " << path.toStdString()
                << ", which is not there (scripts/guide-pictures.sh)";
        }
    EXPECT_GE(shown.size(), 10u);
    for (const QString& file : QDir(kGuide + "images").entryList({QStringLiteral("*.png")}, QDir::Files))
        EXPECT_TRUE(shown.count(QFileInfo(kGuide + "images/" + file).canonicalFilePath()))
            << "images/" << file.toStdString() << " is shown by no page";
}

TEST(UserGuide, LinksBetweenPagesLeadToPagesAndTheirHeadings) {
    // PAGE.md, PAGE.md#heading, or #heading of the same page.
    static const QRegularExpression link(
        QStringLiteral(R"(\]\((?:([A-Za-z0-9_-]+\.md)(#[^)]*)?|(#[^)]+))\))"));
    static const QRegularExpression heading(QStringLiteral(R"(^#+ (.+)$)"),
                                            QRegularExpression::MultilineOption);
    for (const QString& page : guidePages())
        for (auto m = link.globalMatch(readText(kGuide + page)); m.hasNext();) {
            const auto match = m.next();
            const QString targetPage = match.captured(1).isEmpty() ? page : match.captured(1);
            const QString wanted = match.captured(1).isEmpty() ? match.captured(3) : match.captured(2);
            const QString target = readText(kGuide + targetPage);
            ASSERT_FALSE(target.isEmpty()) << page.toStdString() << " links to " << targetPage.toStdString();
            if (wanted.isEmpty()) continue;
            // The anchor as packaging/guide_html.cmake makes it: the heading in lower case, blanks
            // as "-", ASCII punctuation other than "-" and "_" left out.
            bool found = false;
            for (auto h = heading.globalMatch(target); h.hasNext() && !found;) {
                QString anchor;
                for (const QChar c : h.next().captured(1).toLower())
                    if (c == ' ')
                        anchor += '-';
                    else if (c.unicode() > 0x7f || c.isLetterOrNumber() || c == '-' || c == '_')
                        anchor += c;
                found = "#" + anchor == wanted;
            }
            EXPECT_TRUE(found) << page.toStdString() << " links to " << match.captured(0).toStdString()
                               << ", a heading that page does not have";
        }
}

TEST(UserGuide, EveryMessageTheTroubleshootingTableQuotesIsOneOfTheProgramsTexts) {
    const std::vector<QString> texts = programTexts();
    ASSERT_GT(texts.size(), 1000u);
    // The table whose first column is 消息: each `quote` in that column.
    static const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    int quoted = 0;
    bool inTable = false;
    for (const QString& line : readText(kGuide + "troubleshooting.md").split('\n')) {
        if (!line.startsWith('|')) {
            inTable = false;
            continue;
        }
        const QString first = line.section('|', 1, 1).trimmed();
        if (first == QStringLiteral("消息")) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        for (auto m = code.globalMatch(first); m.hasNext();) {
            const QString quote = m.next().captured(1);
            ++quoted;
            const bool known = std::any_of(texts.begin(), texts.end(),
                                           [&](const QString& text) { return quotes(text, quote); });
            EXPECT_TRUE(known) << "troubleshooting.md quotes “" << quote.toStdString()
                               << "”, which is no longer a text of the program";
        }
    }
    EXPECT_GE(quoted, 15) << "the table of messages in troubleshooting.md is missing or was cut short";
}

TEST(UserGuide, FoundUnderTheProgramsInstallPrefixElseWhereThePackagePutsIt) {
    const std::string page = "share/doc/vxprint/guide/index.html";
    const struct {
        std::string programFolder;
        std::vector<std::string> expected;
    } cases[] = {
        {"/usr/bin/", {"/usr/" + page}},
        {"/usr/bin", {"/usr/" + page}},
        {"/opt/vxprint/bin/", {"/opt/vxprint/" + page, "/usr/" + page}},
        {"/usr/local/bin/", {"/usr/local/" + page, "/usr/" + page}},
        {"", {"/usr/" + page}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserGuideCandidates(c.programFolder), c.expected) << c.programFolder;

    vx::test::TempDir prefix;
    std::filesystem::create_directories(prefix.path() + "/bin");
    EXPECT_NE(FindUserGuide(prefix.path() + "/bin/"), prefix.path() + "/" + page); // not installed there
    std::filesystem::create_directories(prefix.path() + "/share/doc/vxprint/guide");
    std::ofstream(prefix.path() + "/" + page) << "<html></html>";
    EXPECT_EQ(FindUserGuide(prefix.path() + "/bin/"), prefix.path() + "/" + page);
}
