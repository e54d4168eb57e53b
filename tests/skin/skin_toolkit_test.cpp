// The skin through the panel's own loader and custom controls: every layout
// builds, the custom classes come out as the real controls with the layout's
// attributes, and the display scale reaches the texts.
#include "controls/circle_progress.h"
#include "controls/control_factory.h"
#include "tests/skin/skin_files.h"
#include "ui/skin_loader.h"
#include "ui/skin_pass.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using namespace kx;
using namespace kx::skintest;

namespace {

// Builds one skin entry through the panel's loader, with CreateCustomControl creating the custom
// classes; the caller owns the result, and a null pointer means the layout did not build.
std::unique_ptr<QWidget> Build(const QString &entry)
{
    SkinLoader loader(&CreateCustomControl);
    return std::unique_ptr<QWidget>(loader.LoadBytes(ReadSkinFile(entry), nullptr));
}

TEST(SkinWithToolkit, EveryLayoutAndMenuBuilds)
{
    const ResourceIndex idx = ReadResourceIndex();
    // Takes both the layouts and the menu files, and removeDuplicates builds an entry named in
    // both lists only once.
    QStringList entries = idx.resources.values() + idx.files.values();
    entries.removeDuplicates();
    for (const QString &entry : entries)
        EXPECT_TRUE(Build(entry)) << entry.toStdString();
}

TEST(SkinWithToolkit, BusyRingTakesItsRangeAndColoursFromTheLayout)
{
    auto root = Build(ReadResourceIndex().resources.value("XML_LOADING"));
    ASSERT_TRUE(root);
    auto *ring = root->findChild<CCircleProgressUI *>("loading_progress");
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->minimum(), 0);
    EXPECT_EQ(ring->maximum(), 100);
    // Colours are compared as 32-bit ARGB values with full alpha.
    EXPECT_EQ(ring->GetForeColor(), 0xFFF0B429u);
    EXPECT_EQ(ring->GetBkColor(), 0xFF2A3039u);
}

TEST(SkinWithToolkit, DisplayScaleResizesEveryTextOnce)
{
    auto root = Build(ReadResourceIndex().resources.value("XML_MAIN"));
    ASSERT_TRUE(root);
    auto *label = root->findChild<QLabel *>("main_volume_label");
    auto *edit = root->findChild<QLineEdit *>("edit_main_volume");
    ASSERT_TRUE(label && edit);
    const double labelPt = label->font().pointSizeF(), editPt = edit->font().pointSizeF();
    // A single scaling by 1.5 must give exactly 1.5 times the size, which fails if a text is
    // scaled both through its parent and on its own.
    ScaleTree(root.get(), 1.5);
    EXPECT_DOUBLE_EQ(label->font().pointSizeF(), labelPt * 1.5);
    EXPECT_DOUBLE_EQ(edit->font().pointSizeF(), editPt * 1.5);
}

}  // namespace
