// A label sheet in the designer: the toolbar's button makes one (undoably) and the canvas then shows
// the one label at its size; the sheet's properties are in the report's and the label's rows.
#include "golden_support.h"
#include "report/designer/band_pictures.h"
#include "report/designer/design_canvas.h"
#include "report/designer/design_document.h"
#include "report/designer/design_properties.h"
#include "report/designer/design_workspace.h"
#include "report/designer/report_designer.h"
#include "report/model/template_file.h"
#include "report/report.h"
#include "report/viewer/print_viewer.h"
#include "support/qt_app.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vx::report {
namespace {

TEST(DesignLabels, TheLabelSheetButtonShowsOneLabelToDesignAndUndoes) {
    vx::test::qtApp();
    Report report;
    ASSERT_TRUE(report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/material_card.grf"))
        << report.LastError();
    ReportDesigner designer;
    designer.resize(1300, 900);
    designer.SetReport(&report);
    designer.show();
    QApplication::processEvents();
    auto* button = designer.findChild<QAction*>("labelSheet");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isChecked());
    const ReportDefinition before = designer.document().definition();

    button->trigger();
    const ReportDefinition& def = designer.document().definition();
    ASSERT_TRUE(def.labels);
    EXPECT_TRUE(button->isChecked());
    // A sheet that fits its paper (A5 landscape, 10 mm margins): it saves and loads as it is.
    EXPECT_EQ(def.labels->columns, 2);
    EXPECT_EQ(def.labels->width, 95);
    EXPECT_EQ(def.labels->rows, 2);
    EXPECT_EQ(readTemplate(writeTemplate(def)), def);
    // The report header's controls that fit the label went onto it.
    ASSERT_TRUE(def.labels->label);
    EXPECT_FALSE(def.labels->label->controls.empty());

    // One band, the label's: as high as the label, as wide as the paper, nothing else.
    DesignCanvas& canvas = designer.workspace().canvas();
    const QRectF label = canvas.bandRect(SectionKind::Label);
    ASSERT_FALSE(label.isEmpty());
    EXPECT_NEAR(label.height() / label.width(), def.labels->height / paperSizeMm(def.page).first, 0.01);
    EXPECT_TRUE(canvas.bandRect(SectionKind::ReportHeader).isEmpty());
    EXPECT_TRUE(canvas.gridRect().isEmpty());
    // A control put onto it goes into the label.
    const std::size_t controls = def.labels->label->controls.size();
    ASSERT_TRUE(canvas.insertControl(ControlType::Barcode, label.topLeft() + QPointF(60, 60)));
    EXPECT_EQ(designer.document().definition().labels->label->controls.size(), controls + 1);
    // One reaching past the label's edge is named as such: it prints onto the next label.
    designer.document().edit("wider",
                             [](ReportDefinition& d) { d.labels->label->controls.back().width = 120; });
    ASSERT_EQ(canvas.cutOffs().size(), 1u);
    EXPECT_EQ(canvas.cutOffs()[0].control, (ControlRef{SectionKind::Label, static_cast<int>(controls)}));

    if (const char* folder = std::getenv("VX_DESIGNER_SCREENSHOTS")) {
        designer.grab().save(QString::fromStdString(std::string(folder) + "/labels-design.png"));
        designer.workspace().showPreview();
        for (int i = 0; i < 50 && designer.workspace().previewViewer().Running(); ++i)
            QApplication::processEvents();
        designer.grab().save(QString::fromStdString(std::string(folder) + "/labels-preview.png"));
    }

    designer.document().undo();
    designer.document().undo();
    designer.document().undo();
    EXPECT_EQ(designer.document().definition(), before);
    EXPECT_FALSE(button->isChecked());
    EXPECT_FALSE(canvas.bandRect(SectionKind::ReportHeader).isEmpty());
}

TEST(DesignLabels, TheSheetsPropertiesAreInTheReportsRowsAndTheLabels) {
    ReportDefinition def;
    const DesignItem reportItem{DesignItem::Kind::Report};
    auto keysOf = [&](const DesignItem& item) {
        std::vector<QString> keys;
        for (const PropertyDesc& d : propertiesOf(def, item))
            keys.push_back(d.key);
        return keys;
    };
    auto has = [](const std::vector<QString>& keys, const char* key) {
        return std::find(keys.begin(), keys.end(), QString(key)) != keys.end();
    };
    EXPECT_FALSE(has(keysOf(reportItem), "labels.columns")); // no sheet, no rows of it
    makeLabelSheet(def);
    const auto report = keysOf(reportItem);
    for (const char* key :
         {"labels.columns", "labels.rows", "labels.width", "labels.height", "labels.columnGap",
          "labels.rowGap", "labels.skip", "labels.per", "labels.countField"})
        EXPECT_TRUE(has(report, key)) << key;
    const DesignItem label = DesignItem::sectionOf(SectionKind::Label);
    const auto own = keysOf(label);
    EXPECT_TRUE(has(own, "labels.width"));
    EXPECT_TRUE(has(own, "labels.label.font.size"));
    EXPECT_TRUE(has(own, "labels.label.shrinkEmptyLines"));
    EXPECT_FALSE(has(own, "labels.label.height")); // the label's height is the sheet's
    setPropertyValue(def, reportItem, "labels.columns", 3.0);
    setPropertyValue(def, label, "labels.per", QString("Document"));
    setPropertyValue(def, label, "labels.label.font.size", 12.0);
    EXPECT_EQ(def.labels->columns, 3);
    EXPECT_EQ(def.labels->per, LabelUnit::Document);
    EXPECT_EQ(def.labels->label->font.size, 12);
    EXPECT_FALSE(has(keysOf(label), "labels.countField")); // a count only for labels per record
    removeLabelSheet(def);
    EXPECT_TRUE(propertiesOf(def, label).empty());
}

// The preview's sample rows on the goods labels: one label a row (not the row number's worth from the
// count field) and codes an EAN-13 takes, so the preview shows barcodes, not their error text.
TEST(DesignLabels, SampleRowsMakeOneLabelEachWithCodesTheBarcodesTake) {
    Report report;
    ASSERT_TRUE(report.LoadFromFile(std::string(VX_SOURCE_DIR) + "/samples/templates/goods_label.grf"))
        << report.LastError();
    report.OnFetchRecord = [&] { fillSampleRecords(report, 30); };
    const auto doc = report.Generate(std::make_shared<FixedMeasurer>());
    EXPECT_EQ(doc->pageCount(), 2); // 30 labels, 21 a sheet
    for (int i = 0; i < doc->pageCount(); ++i)
        for (const auto& item : doc->page(i).items) {
            if (const auto* text = std::get_if<TextItem>(&item)) {
                EXPECT_EQ(text->text.find("Error"), std::string::npos) << text->text;
            }
        }
}

} // namespace
} // namespace vx::report
