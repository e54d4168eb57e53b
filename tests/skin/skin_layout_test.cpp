// Checks the skin as the program will use it: every control the windows look up
// exists with the right kind and index, every text token exists in all three
// languages with the same format placeholders, and translated texts fit their
// controls.
#include "tests/skin/skin_files.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QRegularExpression>
#include <QSlider>
#include <QStyle>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace kx::skintest;

namespace {

// ---------------------------------------------------------------- control tables
// "K:name" where K is the kind the program treats the control as:
//   E edit, S slider, C combo/list, O option (checkable button), B button, L label,
//   W any widget (container, frame, progress), A menu item or sub-menu, V curve,
//   P circle progress.
// "{a..b}" expands to every index; the first index of a name is also its user data.
struct LayoutControls {
    // A name starting with XML_ is looked up among the index's resources, and any other name among
    // its named files, as EntryFor does.
    const char *layout;  // resource name, or a file loaded by name
    // Each spec is a kind letter, a colon and a name that may hold ranges; Expand turns it into
    // the controls to check.
    std::vector<const char *> names;
};

// Each layout is loaded once, and every control in its list is checked with CheckControl. A
// missing, duplicated, mistyped or misnumbered control fails for that name alone.
const std::vector<LayoutControls> kLayouts = {
    // The single current-output controls "ch_mute", "ch_phase", "slider_ch_volume" and
    // "edit_ch_volume" are only a fallback for layouts without per-output strips; this
    // layout has the strips, and a second copy would keep showing a stale state.
    {"XML_MAIN",
     {"B:minbtn", "B:closebtn", "L:soft_version", "L:inner_fw_version", "W:channel_settings",
      "O:btnConnect", "O:btn_amp_onoff", "O:btn_rem_out1_onoff", "O:btn_rem_out2_onoff", "O:btn_2ohm_spk",
      "B:btn_debug", "B:btn_option", "B:btn_scene", "B:ch_output_btn_{0..7}",
      "C:btn_input_source", "O:option_ch_in{0..3}_{0..7}", "C:btn_channel_select",
      "S:slider_main_volume", "E:edit_main_volume", "O:main_mute", "S:slider_acc", "E:edit_acc",
      "O:ch_show_{0..7}", "O:ch_enable_{0..7}", "O:ch_bridge_{0..3}", "O:ch_mute_{0..7}", "O:ch_phase_{0..7}",
      "O:ch_synchronize_{0..7}", "S:slider_ch_volume_{0..7}", "E:edit_ch_volume_{0..7}",
      "S:slider_ch_delay_{0..7}", "E:edit_ch_delay_{0..7}", "C:comb_ch_unit", "W:ch_volume_bg_{0..7}",
      "L:label_channel_name", "W:ch_border_top_{0..7}", "W:ch_border_buttom_{0..7}",
      "W:ch_border_left_{0..7}", "W:ch_border_right_{0..7}", "W:control_empty_{0..7}", "L:delay_lable_{0..7}",
      "W:input_123_{0..7}", "W:input_456_{0..7}",
      "O:speaker_{1..24}", "E:spk_delay_{1..24}", "W:spk_con_{1..24}", "B:btn_delay_down", "B:btn_delay_up",
      "V:equalizer", "E:eq_freq_{0..30}", "E:eq_q_{0..30}", "E:eq_gain_{0..30}", "S:eq_slider_{0..30}",
      "O:pt_enable_{0..30}", "B:btn_reset_eq", "B:btn_bypass", "O:btn_arg_eq",
      "C:hp_type", "C:lp_type", "E:hp_freq", "E:lp_freq", "C:hp_slop", "C:lp_slop",
      "B:btn_reset_output", "O:btn_lock_output", "O:btn_link_output", "B:advance_item_mixer",
      "B:advance_item_auto_eq", "L:edit_status"}},
    {"XML_MSG", {"L:MessageTitle", "L:MessageText", "B:confirm_btn", "B:cancel_btn", "B:third_btn", "B:closebtn"}},
    {"XML_MSG_NAME", {"B:closebtn", "E:name_edt", "B:confirm_btn", "B:cancel_btn", "B:third_btn"}},
    {"XML_SENCE_PROFILE",
     {"B:closebtn", "W:listview", "W:list_header", "L:MessageTitle", "B:confirm_btn", "B:cancel_btn"}},
    {"xml/scene_listitem.xml", {"L:value"}},
    {"XML_LOADING", {"B:closebtn"}},
    {"XML_ABOUT", {"L:fw_version", "L:soft_version", "L:inner_fw_version", "L:company_title", "B:closebtn"}},
    {"XML_MIXER",
     {"O:box_enable_{0..7}_{0..5}", "S:box_volume_{0..7}_{0..5}", "E:box_edit_{0..7}_{0..5}",
      "O:box_phase_{0..7}_{0..5}", "O:in_phase_{0..5}", "L:title_label_{0..5}", "C:cmb_csm_vice_source_{0..5}",
      "E:csm_vice_gain_edit_{0..5}", "O:ch_bridge_{0..3}", "W:box_{0..7}_{0..5}", "W:left_box_{0..5}",
      "W:second_{0..5}", "W:in_phase_box_{0..5}", "W:box_grap_{0..7}_{0..4}", "W:left_grap_{0..4}",
      "W:second_grap_{0..4}", "W:in_phase_grap_{0..4}", "W:line_0_{0..5}", "W:line_1_{0..5}",
      "W:arrow_up_{0..5}", "B:closebtn"}},
    {"XML_MEM_WR", {"E:addr_edit", "E:data_edit", "B:read_btn", "B:write_btn", "B:closebtn"}},
    {"XML_CHECKBOX_MSG",
     {"L:MessageTitle", "L:MessageText", "O:check_box_0", "O:check_box_1", "B:closebtn", "B:confirm_btn",
      "B:cancel_btn"}},
    {"XML_FORCE_UPDATE",
     {"W:mcu_file", "W:mcu_progress", "O:check_box_facotry", "L:update_tips", "B:update_btn", "B:cancel_btn",
      "B:closebtn", "W:flash_file", "W:flash_progress"}},
    {"XML_UPDATE_FW",
     {"E:file_path_edt", "B:file_btn", "B:update_btn", "B:cancel_btn", "B:closebtn", "W:progress",
      "L:update_tips"}},
    {"XML_AUTO_EQ",
     {"L:autoeq_output", "E:measure_path", "B:import_btn", "B:clear_btn", "C:target_combo", "E:target_path",
      "B:target_btn", "E:range_low", "E:range_high", "C:smoothing_combo", "C:mode_combo", "E:peq_bands",
      "E:max_boost", "L:result_text", "B:fit_btn", "B:apply_btn", "B:cancel_btn", "B:closebtn"}},
    {"xml/option_menu.xml",
     {"A:option_item_firmware_upgrade", "A:option_item_reset_default", "A:option_item_about",
      "A:option_item_language", "A:option_item_language_en", "A:option_item_language_cn",
      "A:option_item_language_ru"}},
    {"xml/scene_menu.xml",
     {"A:scene_item_load_scene", "A:scene_item_saveas_scene", "A:scene_item_delete_scene",
      "A:scene_item_load_file", "A:scene_item_save_file", "A:scene_item_load_whole", "A:scene_item_save_whole",
      "A:scene_item_undo", "A:scene_item_redo", "A:scene_item_store_a", "A:scene_item_store_b",
      "A:scene_item_recall_a", "A:scene_item_recall_b"}},
    {"xml/output_menu.xml",
     {"A:output_item_empty", "A:output_menu_front", "A:output_menu_front_left", "A:output_menu_front_right",
      "A:output_menu_rear", "A:output_menu_rear_left", "A:output_menu_rear_right", "A:output_menu_center",
      "A:output_menu_subwoof",
      "A:output_menu_front_left_high_freq", "A:output_menu_front_left_mid_freq",
      "A:output_menu_front_left_low_freq", "A:output_menu_front_left_mid_high_freq",
      "A:output_menu_front_left_mid_low_freq", "A:output_menu_front_left_all_freq",
      "A:output_menu_front_right_high_freq", "A:output_menu_front_right_mid_freq",
      "A:output_menu_front_right_low_freq", "A:output_menu_front_right_mid_high_freq",
      "A:output_menu_front_right_mid_low_freq", "A:output_menu_front_right_all_freq",
      "A:output_menu_rear_left_high_freq", "A:output_menu_rear_left_low_freq", "A:output_menu_rear_left_all_freq",
      "A:output_menu_rear_right_high_freq", "A:output_menu_rear_right_low_freq",
      "A:output_menu_rear_right_all_freq", "A:output_menu_center_high_freq", "A:output_menu_center_low_freq",
      "A:output_menu_subwoof_left", "A:output_menu_subwoof_right", "A:output_menu_subwoof_low"}},
};

// Every layout reached through a resource name. The index, placement, font and text-fit tests walk
// this list, so a new dialog must be added here to be covered.
const char *const kResourceNames[] = {"XML_MAIN", "XML_MSG", "XML_MSG_NAME", "XML_SENCE_PROFILE",
                                      "XML_LOADING", "XML_ABOUT", "XML_MIXER", "XML_MEM_WR",
                                      "XML_CHECKBOX_MSG", "XML_FORCE_UPDATE", "XML_UPDATE_FW", "XML_AUTO_EQ"};
// Layouts the program loads by file name rather than resource name; the index test requires each
// one to map to an existing file.
const char *const kNamedFiles[] = {"xml/channel_settings_mixer.xml", "xml/scene_listitem.xml",
                                   "xml/option_menu.xml", "xml/scene_menu.xml", "xml/output_menu.xml"};

// One concrete control to look for, expanded from a spec.
struct Expanded {
    char kind;
    QString name;
    int index;  // first index in the name, -1 without one
};

// Each pass expands one range in every name, and passes repeat until no name holds a range. Each
// name keeps the value of its first range as its index: O:option_ch_in{0..3}_{0..7} becomes 4
// names after the first pass and 32 after the second, and option_ch_in2_5 gets index 2.
std::vector<Expanded> Expand(const char *spec)
{
    const QString s = QString::fromLatin1(spec);
    // The kind is the letter before the colon, and mid(2) drops both, so a spec must start with
    // exactly one letter and a colon.
    const char kind = spec[0];
    std::vector<std::pair<QString, int>> names{{s.mid(2), -1}};
    static const QRegularExpression range("\\{(\\d+)\\.\\.(\\d+)\\}");
    for (;;) {
        std::vector<std::pair<QString, int>> next;
        bool any = false;
        for (const auto &[n, first] : names) {
            // match finds only the leftmost range; any range after it waits for a later pass.
            const auto m = range.match(n);
            if (!m.hasMatch()) {
                next.push_back({n, first});
                continue;
            }
            any = true;
            for (int i = m.captured(1).toInt(); i <= m.captured(2).toInt(); ++i) {
                QString copy = n;
                copy.replace(m.capturedStart(), m.capturedLength(), QString::number(i));
                // A name that already has an index keeps it, so later ranges never overwrite the
                // first one.
                next.push_back({copy, first < 0 ? i : first});
            }
        }
        names = std::move(next);
        // A pass that changed nothing means every name is final.
        if (!any)
            break;
    }
    std::vector<Expanded> out;
    for (const auto &[n, first] : names)
        out.push_back({kind, n, first});
    return out;
}

QString EntryFor(const QString &layout)
{
    // Reads the index again on every call; a layout not in it yields an empty entry.
    const ResourceIndex idx = ReadResourceIndex();
    return layout.startsWith("XML_") ? idx.resources.value(layout) : idx.files.value(layout);
}

std::unique_ptr<QWidget> Load(const QString &layout)
{
    QString error;
    // The main window comes from LoadMainWindow, so the channel settings page's controls are
    // inside it, as in the program.
    QWidget *w = layout == "XML_MAIN" ? LoadMainWindow(&error) : LoadLayout(EntryFor(layout), nullptr, &error);
    // A failed load is reported here but still returned as an empty pointer, so every caller
    // asserts on it before use.
    EXPECT_NE(w, nullptr) << error.toStdString();
    return std::unique_ptr<QWidget>(w);
}

// What is wrong with control `e` in `root`; empty when it is fine.
std::string CheckControl(QWidget *root, const Expanded &e)
{
    // findChildren searches the whole tree below root but never root itself, so a root carrying
    // the name is counted on top.
    const QList<QObject *> found = root->findChildren<QObject *>(e.name);
    const QString self = root->objectName() == e.name ? e.name : QString();
    const int count = int(found.size()) + (self.isEmpty() ? 0 : 1);
    if (count == 0)
        return "missing";
    // The root is checked when it has the name; otherwise the first match found is checked.
    QObject *o = self.isEmpty() ? found.first() : root;
    if (e.kind == 'A') {
        // A sub-menu is reached through its QMenu; plain items are actions. Menu
        // entries are unique per name across the whole menu tree.
        if (!qobject_cast<QAction *>(o) && !qobject_cast<QMenu *>(o))
            return "is not a menu item";
        return count == 1 ? "" : "defined more than once";
    }
    // Every kind other than menu items must occur exactly once in the loaded tree.
    if (count != 1)
        return "defined more than once";
    auto *w = qobject_cast<QWidget *>(o);
    if (!w)
        return "is not a widget";
    switch (e.kind) {
    case 'E':
        if (!qobject_cast<QLineEdit *>(w)) return "is not an edit";
        break;
    case 'S':
        if (!qobject_cast<QSlider *>(w)) return "is not a slider";
        break;
    case 'C':
        if (!qobject_cast<QComboBox *>(w)) return "is not a combo";
        break;
    case 'O': {
        auto *b = qobject_cast<QAbstractButton *>(w);
        // An option must be a button that can be checked; a plain push button fails here even
        // though it would pass a B check.
        if (!b || !b->isCheckable()) return "is not a checkable option";
        break;
    }
    case 'B':
        if (!qobject_cast<QAbstractButton *>(w)) return "is not a button";
        break;
    case 'L':
        if (!qobject_cast<QLabel *>(w)) return "is not a label";
        break;
    case 'V':
        if (w->property("kxclass").toString() != "Curve") return "is not a Curve";
        break;
    // W and P only need to exist once as a widget; a P is not checked for its class.
    default:
        break;
    }
    if (e.index >= 0) {
        bool ok = false;
        // userdata is read as text and converted to a number, so a missing or non-numeric value
        // fails as well as a different one. For ch_mute_3 the control must carry userdata 3.
        const int ud = w->property("userdata").toString().toInt(&ok);
        if (!ok || ud != e.index)
            return "user data is '" + w->property("userdata").toString().toStdString() + "', expected " +
                   std::to_string(e.index);
    }
    return "";
}

// Every resource and named file the program uses must be in the index and point at a file that
// reads non-empty.
TEST(SkinIndex, MapsEveryResourceAndNamedFileToAnExistingLayout)
{
    const ResourceIndex idx = ReadResourceIndex();
    ASSERT_TRUE(idx.error.isEmpty()) << idx.error.toStdString();
    for (const char *name : kResourceNames) {
        ASSERT_TRUE(idx.resources.contains(name)) << name;
        EXPECT_FALSE(ReadSkinFile(idx.resources.value(name)).isEmpty()) << name;
    }
    for (const char *name : kNamedFiles) {
        ASSERT_TRUE(idx.files.contains(name)) << name;
        EXPECT_FALSE(ReadSkinFile(idx.files.value(name)).isEmpty()) << name;
    }
}

TEST(SkinLayouts, EveryControlTheProgramLooksUpExistsWithItsKindAndIndex)
{
    // The trace names the layout, so each failure shows which dialog holds the control.
    for (const LayoutControls &lc : kLayouts) {
        SCOPED_TRACE(lc.layout);
        auto root = Load(lc.layout);
        ASSERT_TRUE(root);
        for (const char *spec : lc.names)
            for (const Expanded &e : Expand(spec)) {
                const std::string problem = CheckControl(root.get(), e);
                EXPECT_TRUE(problem.empty()) << lc.layout << ": " << e.name.toStdString() << " " << problem;
            }
    }
}

// Checks the item counts of the main window's lists and the tags of the mixer's partner lists.
TEST(SkinLayouts, ListsCarryTheItemsTheirIndexesStandFor)
{
    auto main = Load("XML_MAIN");
    ASSERT_TRUE(main);
    // The item index is the code the program sends or stores.
    const struct { const char *name; int count; } lists[] = {
        {"btn_input_source", 9}, {"hp_type", 4}, {"lp_type", 4}, {"hp_slop", 9}, {"lp_slop", 9}, {"comb_ch_unit", 3}};
    for (const auto &l : lists) {
        auto *c = main->findChild<QComboBox *>(l.name);
        ASSERT_TRUE(c) << l.name;
        EXPECT_EQ(c->count(), l.count) << l.name;
    }
    // itemnames lists the nine source names in item order, matching the nine items counted above.
    EXPECT_EQ(main->findChild<QComboBox *>("btn_input_source")->property("itemnames").toString(),
              "source_opt,source_coax,source_bt,source_aux,source_low,source_hi,source_dmp,source_udp,source_scp");

    auto mixer = Load("XML_MIXER");
    ASSERT_TRUE(mixer);
    for (int r = 0; r < 6; ++r) {
        auto *c = mixer->findChild<QComboBox *>(QString("cmb_csm_vice_source_%1").arg(r));
        ASSERT_TRUE(c);
        // itemtags holds one comma-separated tag per item, in item order.
        const QStringList tags = c->property("itemtags").toString().split(',');
        ASSERT_EQ(tags.size(), c->count()) << "every partner item needs a tag";
        // The stored default partner (no source, channel 0) must be found, not fall back to the last item.
        EXPECT_TRUE(tags.contains("0900"));
        for (const QString &t : tags) {
            // Each tag is four digits whose first two form a number of at most 9, as in 0900.
            EXPECT_TRUE(QRegularExpression("^\\d{4}$").match(t).hasMatch()) << t.toStdString();
            EXPECT_LE(t.left(2).toInt(), 9) << t.toStdString();
        }
    }
}

TEST(SkinLayouts, RangesAndLimitsMatchWhatTheHandlersExpect)
{
    auto main = Load("XML_MAIN");
    auto mixer = Load("XML_MIXER");
    auto name = Load("XML_MSG_NAME");
    ASSERT_TRUE(main && mixer && name);
    // Slider ranges in the units the handlers use; the channel sliders are checked at one index
    // each, not across all eight.
    const struct { QWidget *root; const char *slider; int lo, hi; } ranges[] = {
        {main.get(), "slider_main_volume", -60, 6},   {main.get(), "slider_ch_volume_0", -600, 0},
        {main.get(), "slider_ch_delay_7", 0, 15000},  {mixer.get(), "box_volume_3_2", 0, 100},
    };
    for (const auto &r : ranges) {
        auto *s = r.root->findChild<QSlider *>(r.slider);
        ASSERT_TRUE(s) << r.slider;
        EXPECT_EQ(s->minimum(), r.lo) << r.slider;
        EXPECT_EQ(s->maximum(), r.hi) << r.slider;
    }
    for (const char *s : {"slider_acc", "eq_slider_0"}) {
        auto *sl = main->findChild<QSlider *>(s);
        ASSERT_TRUE(sl);
        // These sliders only need to reach 0, whatever their ends.
        EXPECT_TRUE(sl->minimum() <= 0 && sl->maximum() >= 0) << s << " must include 0";
    }
    // Names longer than 7 characters cannot be typed.
    EXPECT_EQ(name->findChild<QLineEdit *>("name_edt")->maxLength(), 7);

    // The mixer shrinks by 83 pixels per missing input row from the bottom, so rows
    // must be 83 apart and the bridge options must stay inside a window without rows.
    const int shrunk = mixer->height() - 6 * 83;
    for (int r = 1; r < 6; ++r)
        EXPECT_EQ(mixer->findChild<QWidget *>(QString("box_0_%1").arg(r))->y() -
                      mixer->findChild<QWidget *>(QString("box_0_%1").arg(r - 1))->y(), 83);
    for (int p = 0; p < 4; ++p)
        EXPECT_LE(mixer->findChild<QWidget *>(QString("ch_bridge_%1").arg(p))->geometry().bottom(), shrunk);
    EXPECT_LE(mixer->findChild<QWidget *>("closebtn")->geometry().bottom(), shrunk);
}

TEST(SkinLayouts, OutputMenuLeavesOutTheCentreFullRangeRole)
{
    auto menu = Load("xml/output_menu.xml");
    ASSERT_TRUE(menu);
    // The role must be absent from the menu altogether, not merely hidden.
    EXPECT_EQ(menu->findChild<QObject *>("output_menu_center_all_freq"), nullptr);
}

TEST(SkinLayouts, EveryWidgetSitsInsideItsParent)
{
    // Only the resource layouts are walked; XML_MAIN includes its channel settings page because it
    // is loaded through Load.
    for (const char *layout : kResourceNames) {
        auto root = Load(layout);
        ASSERT_TRUE(root);
        for (QWidget *w : root->findChildren<QWidget *>()) {
            QWidget *p = w->parentWidget();
            // Only the layout's own widgets; Qt's internal children place themselves.
            if (!p || qobject_cast<QMenu *>(w) || w->isWindow() || p->inherits("QAbstractScrollArea") ||
                p->inherits("QComboBox") || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                continue;
            // Geometry is in the parent's coordinates, so it must lie inside the rectangle from
            // (0, 0) to the parent's size; a widget one pixel past the right edge fails.
            EXPECT_TRUE(QRect(QPoint(0, 0), p->size()).contains(w->geometry()))
                << layout << ": " << w->objectName().toStdString() << " sticks out of "
                << p->objectName().toStdString();
        }
    }
}

TEST(SkinLayouts, EveryWidgetSetsItsOwnFontSoTheDisplayScaleReachesIt)
{
    // The display scale resizes fonts that a widget sets itself; an inherited font
    // under the window's style sheet would stay at 100 %.
    for (const QString &entry : ReadResourceIndex().resources.values()) {
        QString error;
        std::unique_ptr<QWidget> root(LoadLayout(entry, nullptr, &error));
        ASSERT_TRUE(root) << error.toStdString();
        for (QWidget *w : root->findChildren<QWidget *>()) {
            if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_") && !w->isWindow()) {
                // Qt sets WA_SetFont only on a widget whose font was set explicitly, for example
                // by a font given in the layout file.
                EXPECT_TRUE(w->testAttribute(Qt::WA_SetFont))
                    << entry.toStdString() << ": " << w->objectName().toStdString();
            }
        }
    }
}

// ---------------------------------------------------------------- texts

QStringList AllLayoutEntries()
{
    const ResourceIndex idx = ReadResourceIndex();
    QStringList entries = idx.resources.values() + idx.files.values();
    entries.removeDuplicates();
    return entries;
}

std::set<QString> TokensIn(const QString &text)
{
    // Tokens may hold letters, digits, underscores and spaces, so ${reverse phase} counts as one
    // token.
    static const QRegularExpression token("\\$\\{[A-Za-z0-9_ ]+\\}");
    std::set<QString> out;
    for (auto it = token.globalMatch(text); it.hasNext();)
        out.insert(it.next().captured(0));
    return out;
}

// Source text without comments, so a token named in a comment is not taken for one
// the program shows.
QString WithoutComments(const QString &src)
{
    QString out;
    out.reserve(src.size());
    enum { Code, Line, Block, Str, Chr } state = Code;
    for (qsizetype i = 0; i < src.size(); ++i) {
        // At the last character n is a null QChar, which matches none of the characters tested.
        const QChar c = src[i], n = i + 1 < src.size() ? src[i + 1] : QChar();
        switch (state) {
        case Code:
            if (c == '/' && n == '/') { state = Line; ++i; continue; }
            if (c == '/' && n == '*') { state = Block; ++i; continue; }
            if (c == '"') state = Str;
            if (c == '\'') state = Chr;
            out += c;
            break;
        case Line:
            if (c == '\n') { state = Code; out += c; }
            break;
        case Block:
            if (c == '*' && n == '/') { state = Code; ++i; }
            break;
        case Str:
        case Chr:
            out += c;
            // A backslash copies the next character too, so an escaped quote does not end the
            // literal.
            if (c == '\\') { out += n; ++i; }
            else if (c == (state == Str ? '"' : '\'')) state = Code;
            break;
        }
    }
    return out;
}

TEST(SkinLanguages, CommentsAreLeftOutOfTheTokenScan)
{
    // ${name} sits in a line comment and ${a} in a block comment, so only the tokens in code
    // strings remain.
    const auto t = TokensIn(WithoutComments("// \"${name}\"\nShow(\"${tips}\", \"http://x\"); /* ${a} */ Url(\"${b}\");"));
    EXPECT_EQ(t, (std::set<QString>{"${tips}", "${b}"}));
}

// Tokens the program writes into message boxes and controls from its code.
const char *const kProgramTokens[] = {
    "${tips}", "${confirm}", "${cancel}", "${mutex_tips}", "${device_status_unnormal}", "${device_reboot}",
    "${device_connect_fail}", "${dsp_fw_new_tips}", "${soft_version}", "${inner_fw_version}", "${version}",
    "${btn_connected}", "${btn_connecting}", "${btn_disconnected}", "${device_not_match}", "${device_plugout}",
    "${dsp_is_off}", "${off}", "${amp_on}", "${amp_off}", "${rem_out1_on}", "${rem_out1_off}", "${rem_out2_on}",
    "${rem_out2_off}", "${btn_2ohm_spk}", "${btn_4ohm_spk}", "${reverse phase}", "${positive_phase}",
    "${bypass_eq}", "${restore_eq}", "${restore_all_eq_tips}", "${bypass_all_eq_tips}", "${reset_all_eq_tips}",
    "${peq_mode_tips}", "${geq_mode_tips}", "${peq_mode}", "${geq_mode}", "${all_bypass}",
    "${not_linkable_tips}", "${link_tips}", "${copy_left_to_right}", "${copy_right_to_left}",
    "${lock_output_tips}", "${unlock_output_tips}", "${empty_output_tips}", "${default}", "${emptied}",
    "${factory_default_tips}", "${empty}", "${front}", "${left}", "${right}", "${rear}", "${center}",
    "${subwoofer}", "${tweeter}", "${midrange}", "${woofer}", "${midrange_tweeter}", "${midrange_woofer}",
    "${full}", "${left_subwoofer}", "${right_subwoofer}", "${front_left_tweeter}", "${front_left_midrange}",
    "${front_left_woofer}", "${front_left_mid_twee}", "${front_left_mid_woof}", "${front_left_full}",
    "${front_right_tweeter}", "${front_right_midrange}", "${front_right_woofer}", "${front_right_mid_twee}",
    "${front_right_mid_woof}", "${front_right_full}", "${rear_left_tweeter}", "${rear_left_woofer}",
    "${rear_left_full}", "${rear_right_tweeter}", "${rear_right_woofer}", "${rear_right_full}",
    "${center_tweeter}", "${center_woofer}", "${center_full}", "${left_subwoofer_freq}",
    "${right_subwoofer_freq}", "${subwoofer_freq}", "${source_opt}", "${source_coax}", "${source_bt}",
    "${source_aux}", "${source_low}", "${source_hi}", "${source_dmp}", "${source_udp}", "${source_scp}",
    "${profile_open_error}", "${profile_load_error}", "${software_not_match}", "${profile_save_ok}",
    "${profile_create_error}", "${load_scene}", "${save_as_scene}", "${delete_scene}", "${load}", "${save}",
    "${delete}", "${exit}", "${save_scene_ok}", "${load_scene_tips1}", "${load_scene_tips2}",
    "${save_scene_overwrite}", "${same_name_tips}", "${update_tips}", "${update_check_mcu}",
    "${update_no_file}", "${update_start_mcu}", "${update_progress_mcu}", "${load_fw_fail}",
    "${please_update_again}", "${please_plug_out_and_in}", "${update_factory_reboot}", "${update_factory}",
    "${update_finish}", "${loading_fw}", "${update_fail}", "${tuning_stored}", "${tuning_switched}"};

// Placeholders a format token must carry, in the order its caller passes the values.
const struct { const char *token; const char *placeholders; } kFormats[] = {
    {"${dsp_fw_new_tips}", "dddd"}, {"${update_tips}", "dddd"}, {"${update_progress_mcu}", "d"},
    {"${load_scene_tips1}", "ds"},  {"${load_scene_tips2}", "d"}, {"${save_scene_overwrite}", "d"},
    {"${same_name_tips}", "sds"},  {"${device_not_match}", ""},    {"${loading_countdown}", "d"},
    {"${auto_eq_now}", "f"},       {"${auto_eq_result}", "ff"},   {"${auto_eq_dips}", "d"},
    {"${tuning_stored}", "s"},     {"${tuning_switched}", "sdd"},
    {"${setting_out_gain}", "s"},  {"${setting_out_mute}", "s"},  {"${setting_out_phase}", "s"},
    {"${setting_out_delay}", "s"}, {"${setting_out_role}", "s"},  {"${setting_out_band}", "ss"},
    {"${setting_out_bypass}", "s"}, {"${setting_out_hpf}", "s"},  {"${setting_out_lpf}", "s"},
    {"${setting_out_eq_reset}", "s"}, {"${setting_out_routing}", "s"}, {"${setting_out_mix_level}", "s"},
    {"${setting_other}", "s"}};

// Conversion letters of the printf placeholders in a text ("%%" is not one);
// "?" marks a '%' that starts no valid conversion.
QString Placeholders(const QString &s)
{
    // Group 1 is % for %%, or else the rest of a conversion: flags, width, precision, length, then
    // the conversion letter in group 2. The empty last alternative lets a lone % match with
    // nothing captured, which shows as ?. So %-5.2lf gives f and %q gives ?.
    static const QRegularExpression spec("%(%|[-+ #0]*\\d*(?:\\.\\d+)?(?:l|ll|h)?([diufgesxc])|)");
    QString out;
    for (auto it = spec.globalMatch(s); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == "%")
            continue;
        out += m.captured(2).isEmpty() ? QStringLiteral("?") : m.captured(2);
    }
    return out;
}

// English is first and is the reference the other languages are compared with.
const char *const kLanguages[] = {"lan_en.xml", "lan_cn.xml", "lan_ru.xml"};

TEST(SkinLanguages, FilesParseWithOneEntryPerTokenAndTheSameTokens)
{
    std::vector<LanguageFile> langs;
    for (const char *f : kLanguages) {
        langs.push_back(ReadLanguage(f));
        EXPECT_TRUE(langs.back().error.isEmpty()) << langs.back().error.toStdString();
        EXPECT_TRUE(langs.back().duplicateIds.isEmpty()) << f << ": " << langs.back().duplicateIds.join(' ').toStdString();
    }
    // Each language is compared both ways with the first, so an id missing on either side is
    // named.
    for (size_t i = 1; i < langs.size(); ++i) {
        for (auto it = langs[0].texts.cbegin(); it != langs[0].texts.cend(); ++it)
            EXPECT_TRUE(langs[i].texts.contains(it.key())) << kLanguages[i] << " lacks " << it.key().toStdString();
        for (auto it = langs[i].texts.cbegin(); it != langs[i].texts.cend(); ++it)
            EXPECT_TRUE(langs[0].texts.contains(it.key())) << kLanguages[0] << " lacks " << it.key().toStdString();
    }
    // A value that is only white space counts as empty.
    for (size_t i = 0; i < langs.size(); ++i)
        for (auto it = langs[i].texts.cbegin(); it != langs[i].texts.cend(); ++it)
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << kLanguages[i] << ": " << it.key().toStdString();
}

TEST(SkinLanguages, EveryTokenOfLayoutsAndCodeIsDefinedInEveryLanguage)
{
    std::set<QString> used;
    for (const QString &entry : AllLayoutEntries()) {
        const auto t = TokensIn(QString::fromUtf8(ReadSkinFile(entry)));
        used.insert(t.begin(), t.end());
    }
    for (const char *t : kProgramTokens)
        used.insert(t);
    // Sources written later are scanned as they land.
    const QString root = QStringLiteral(KX_CODE_ROOT);
    // Files that do not open are skipped without a failure.
    for (const char *dir : {"app", "control", "dialogs", "profiles", "update", "link", "curve", "ui", "controls"}) {
        QDirIterator it(root + "/" + dir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) {
                const auto t = TokensIn(WithoutComments(QString::fromUtf8(f.readAll())));
                used.insert(t.begin(), t.end());
            }
        }
    }
    // Guards the scan itself: if the code root or the layouts were not found, too few tokens would
    // be collected and every language would pass unchecked.
    ASSERT_GT(used.size(), 150u);
    for (const char *f : kLanguages) {
        const LanguageFile lang = ReadLanguage(f);
        for (const QString &t : used)
            EXPECT_TRUE(lang.texts.contains(t)) << f << " lacks " << t.toStdString();
    }
}

TEST(SkinLanguages, FormatTokensCarryTheirCallersPlaceholdersAndOthersNone)
{
    std::vector<LanguageFile> langs;
    for (const char *f : kLanguages)
        langs.push_back(ReadLanguage(f));
    std::set<QString> formats;
    // Each format token must yield exactly the listed letters in every language, in order. A token
    // missing from a language yields an empty text, which fails unless its list is empty too.
    for (const auto &f : kFormats) {
        formats.insert(f.token);
        for (size_t i = 0; i < langs.size(); ++i)
            EXPECT_EQ(Placeholders(langs[i].texts.value(f.token)), f.placeholders)
                << kLanguages[i] << ": " << f.token;
    }
    // A stray '%' in a text that is not used as a format would be harmless, but one
    // in a format token's translation would read a value that was never passed.
    for (size_t i = 0; i < langs.size(); ++i)
        for (auto it = langs[i].texts.cbegin(); it != langs[i].texts.cend(); ++it)
            if (!formats.count(it.key())) {
                // Any text that is not a format token must have no placeholders at all, not even a
                // lone %.
                EXPECT_EQ(Placeholders(it.value()), "") << kLanguages[i] << ": " << it.key().toStdString();
            }
}

TEST(SkinLanguages, PlaceholderReaderSeesEveryConversion)
{
    const struct { const char *text; const char *expect; } cases[] = {
        {"v%d.%d", "dd"}, {"%d%%", "d"}, {"name \"%s\" scene %d", "sd"}, {"%.1f dB", "f"}, {"100 %", "?"},
        {"plain", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(Placeholders(c.text), c.expect) << c.text;
}

// The texts a widget shows: a label's or button's text, a list's items, a menu's title.
QStringList ShownTexts(QWidget *w)
{
    QStringList texts;
    if (auto *l = qobject_cast<QLabel *>(w))
        texts << l->text();
    else if (auto *b = qobject_cast<QAbstractButton *>(w))
        texts << b->text();
    else if (auto *c = qobject_cast<QComboBox *>(w))
        for (int i = 0; i < c->count(); ++i)
            texts << c->itemText(i);
    else if (auto *m = qobject_cast<QMenu *>(w))
        texts << m->title();
    return texts;
}

TEST(SkinLayouts, EveryShownTextIsAToken)
{
    static const QRegularExpression whole("^\\$\\{[A-Za-z0-9_ ]+\\}$");
    // An empty text passes; anything else must be a single whole token with nothing around it.
    auto ok = [](const QString &s) { return s.isEmpty() || whole.match(s).hasMatch(); };
    for (const QString &entry : AllLayoutEntries()) {
        // Only .ui files are loaded as widgets; other entries are skipped.
        if (!entry.endsWith(".ui"))
            continue;
        QString error;
        std::unique_ptr<QWidget> root(LoadLayout(entry, nullptr, &error));
        ASSERT_TRUE(root) << error.toStdString();
        QList<QWidget *> all = root->findChildren<QWidget *>();
        all.prepend(root.get());
        for (QWidget *w : all) {
            // Written by the program before it is ever shown.
            if (w->objectName() == "label_channel_name")
                continue;
            for (const QString &t : ShownTexts(w))
                EXPECT_TRUE(ok(t)) << entry.toStdString() << ": " << w->objectName().toStdString() << " shows '"
                                   << t.toStdString() << "'";
        }
        for (QAction *a : root->findChildren<QAction *>())
            if (!a->isSeparator()) {
                // Actions, unlike widgets, must have a text: an empty menu item would show
                // nothing.
                EXPECT_TRUE(ok(a->text()) && !a->text().isEmpty())
                    << entry.toStdString() << ": " << a->objectName().toStdString();
            }
    }
}

// Texts the program writes into a control besides the one in the layout.
const struct { const char *control; std::vector<const char *> tokens; } kAlternateTexts[] = {
    {"btnConnect", {"${btn_connecting}", "${btn_connected}"}},
    {"btn_amp_onoff", {"${amp_off}"}},
    {"btn_rem_out1_onoff", {"${rem_out1_off}"}},
    {"btn_rem_out2_onoff", {"${rem_out2_off}"}},
    {"btn_2ohm_spk", {"${btn_2ohm_spk}"}},
    {"btn_bypass", {"${restore_eq}"}},
    {"btn_arg_eq", {"${peq_mode}"}},
    {"ch_phase_0", {"${reverse phase}"}},
    // Edits: the longest values the program writes into them.
    {"eq_freq_0", {"20000"}}, {"eq_q_0", {"9.00"}}, {"eq_gain_0", {"-12.0"}}, {"hp_freq", {"20000Hz"}},
    {"lp_freq", {"20000Hz"}}, {"edit_main_volume", {"-60dB", "${off}"}}, {"edit_acc", {"60", "${off}"}},
    {"edit_ch_volume_0", {"-59.5dB", "${off}"}}, {"edit_ch_delay_0", {"15.000 ms", "519 cm", "204 in"}},
    {"spk_delay_1", {"15.000"}}, {"box_edit_0_0", {"-94dB"}}, {"csm_vice_gain_edit_0", {"-32dB"}},
    {"addr_edit", {"0xffffffff"}}, {"data_edit", {"0xffffffff"}},
    {"ch_output_btn_0",
     {"${front_left_tweeter}", "${front_left_midrange}", "${front_left_woofer}", "${front_left_mid_twee}",
      "${front_left_mid_woof}", "${front_left_full}", "${front_right_tweeter}", "${front_right_midrange}",
      "${front_right_woofer}", "${front_right_mid_twee}", "${front_right_mid_woof}", "${front_right_full}",
      "${rear_left_tweeter}", "${rear_left_woofer}", "${rear_left_full}", "${rear_right_tweeter}",
      "${rear_right_woofer}", "${rear_right_full}", "${center_tweeter}", "${center_woofer}", "${center_full}",
      "${left_subwoofer_freq}", "${right_subwoofer_freq}", "${subwoofer_freq}"}},
};

// Room a control leaves for its one-line text, from the style sheet's paddings.
int TextRoom(QWidget *w)
{
    // The deductions follow the style sheet's padding and borders: a 100-pixel combo leaves 74
    // pixels for its text.
    if (qobject_cast<QComboBox *>(w))
        return w->width() - 26;  // padding, border and the drop-down arrow
    // Checked before the general button case, because check boxes and radio buttons are buttons
    // too but also lose room to their indicator.
    if (w->inherits("QCheckBox") || w->inherits("QRadioButton"))
        return w->width() - 18;  // indicator and spacing
    if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w))
        return w->width() - 6;  // padding and border
    return w->width();
}

std::string TooLong(QWidget *w, const QString &text)
{
    // Untranslated tokens are left to the token tests, so only real text is measured.
    if (text.isEmpty() || text.startsWith("${"))
        return "";
    const QFontMetrics fm(w->font());
    // A word-wrapping label may spread over more lines, so the height its text needs when laid out
    // in the label's width is compared with the label's height.
    if (auto *l = qobject_cast<QLabel *>(w); l && l->wordWrap()) {
        const QRect need = fm.boundingRect(QRect(0, 0, w->width(), 10000), Qt::TextWordWrap, text);
        return need.height() <= w->height() ? "" : "needs " + std::to_string(need.height()) + " px of height";
    }
    int widest = 0;
    for (const QString &line : text.split('\n'))
        widest = std::max(widest, fm.horizontalAdvance(line));
    // Any other control shows one line per text line, so its widest line must fit TextRoom: a
    // 120-pixel line in a 120-pixel button leaves 114 and reports needs 120 px, has 114.
    return widest <= TextRoom(w) ? "" : "needs " + std::to_string(widest) + " px, has " + std::to_string(TextRoom(w));
}

TEST(SkinLayouts, TranslatedTextsFitTheirControlsInEveryLanguageAndScale)
{
    // Two scales times three languages times twelve layouts gives 72 loads, each one from scratch,
    // so one translation or scale never stacks on another.
    for (const double scale : {1.0, 1.5})
    for (const char *f : kLanguages) {
        const LanguageFile lang = ReadLanguage(f);
        for (const char *layout : kResourceNames) {
            auto root = Load(layout);
            ASSERT_TRUE(root);
            // Polishing first applies the style sheet, so Scale reads and multiplies the fonts the
            // window will actually show.
            root->ensurePolished();
            Translate(root.get(), lang.texts);
            Scale(root.get(), scale);
            for (QWidget *w : root->findChildren<QWidget *>()) {
                w->ensurePolished();
                QStringList texts = ShownTexts(w);
                for (const auto &alt : kAlternateTexts)
                    if (w->objectName() == alt.control)
                        for (const char *t : alt.tokens)
                            texts << lang.texts.value(t, t);
                for (const QString &t : texts) {
                    const std::string problem = TooLong(w, t);
                    EXPECT_TRUE(problem.empty()) << f << " " << scale << " " << layout << ": " << w->objectName().toStdString()
                                                 << " '" << t.toStdString() << "' " << problem;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- images

TEST(SkinImages, EveryImageALayoutNamesHasASource)
{
    // Captures the string value of each image property in the layout XML, which is scanned as text
    // rather than loaded.
    static const QRegularExpression prop(
        "name=\"(bkimage|normalimage|hotimage|pushedimage|selectedimage|disabledimage|foreimage)\"[^>]*>"
        "<string[^>]*>([^<]*)</string>");
    // Three images are added directly, besides those the scan finds in the layouts.
    std::set<QString> images = {"images/source_normal.png", "images/source_select.png", "images/right.png"};
    for (const QString &entry : AllLayoutEntries())
        for (auto it = prop.globalMatch(QString::fromUtf8(ReadSkinFile(entry))); it.hasNext();)
            images.insert(it.next().captured(2));
    for (const QString &img : images) {
        ASSERT_TRUE(img.startsWith("images/") && img.endsWith(".png")) << img.toStdString();
        // The source is the same path with .svg in place of .png: images/right.png needs
        // images/right.svg under the skin folder.
        const QString svg = SkinDir() + "/" + img.chopped(4) + ".svg";
        EXPECT_TRUE(QFileInfo::exists(svg)) << img.toStdString() << " has no source " << svg.toStdString();
    }
}

}  // namespace
