// Grabs a skin layout, translated and scaled, into a PNG so the look can be
// checked by eye (docs/screenshots/). The windows' own code is not involved:
// a little representative state is filled in here instead.
//
//   skin_preview <XML_MAIN|XML_MIXER|XML_SENCE_PROFILE|XML_MSG> <lan_en.xml|...> <scale %> <out.png>
#include "tests/skin/skin_files.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace kx::skintest;

namespace {

// Token-to-text table of the chosen language, filled in main before any Fill function runs, so
// every T call in them sees the translations.
QHash<QString, QString> gTexts;

// Returns the translation of a token, or the token itself when the language file lacks it, so an
// untranslated token still shows in the picture as its "${...}" form.
QString T(const char *token) { return gTexts.value(token, token); }

template <typename W = QWidget>
W *Find(QWidget *root, const QString &name)
{
    // findChild searches every descendant of root, not only its direct children; the default W
    // lets callers that only show or hide a widget leave the type out.
    return root->findChild<W *>(name);
}

// The curve control is not part of the skin; draw its empty grid so the picture reads.
void PaintCurveGrid(QWidget *curve)
{
    // The pixmap takes the control's current size; main calls this after Scale, so the grid is
    // drawn at the scaled size and not stretched.
    QPixmap pm(curve->size());
    pm.fill(QColor(0x0e, 0x10, 0x13));
    QPainter p(&pm);
    p.setPen(QColor(0x59, 0x62, 0x74));
    // w and h are the last pixel coordinates, so the border rectangle and the lines stay inside
    // the pixmap.
    const int w = pm.width() - 1, h = pm.height() - 1;
    p.drawRect(0, 0, w, h);
    for (int f : {30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 2000, 3000, 4000,
                  5000, 6000, 7000, 8000, 9000, 10000}) {
        // The x axis is logarithmic over three decades from 20 Hz to 20 kHz: for f = 200, (log10
        // 200 − log10 20) / 3 = 1/3, so the line falls at w/3.
        const int x = int(w * (std::log10(f) - std::log10(20.0)) / 3.0);
        p.drawLine(x, 0, x, h);
    }
    // The 0 dB line sits 12/30 of the way down because the upper part spans +12 dB and the lower
    // part −18 dB (see the y formula below), so each dB has the same height, h/30, in both parts.
    const int zero = h * 12 / 30;
    p.drawLine(0, zero, w, zero);
    QPen dotted(QColor(0x59, 0x62, 0x74), 1, Qt::DotLine);
    p.setPen(dotted);
    // Dotted guides at +10 and +5 dB above the zero line.
    for (int g : {10, 5})
        p.drawLine(0, zero - zero * g / 12, w, zero - zero * g / 12);
    // Dotted guides at −5, −10 and −15 dB below it.
    for (int g : {5, 10, 15})
        p.drawLine(0, zero + (h - zero) * g / 18, w, zero + (h - zero) * g / 18);
    p.setPen(QPen(QColor(0xf0, 0xb4, 0x29), 2));
    QPainterPath path;
    for (int x = 0; x <= w; x += 2) {
        // Inverse of the grid mapping: x = 0 gives 20 Hz and x = w gives 20 × 1000 = 20 kHz.
        const double f = 20 * std::pow(1000.0, double(x) / w);
        // A sample response: a shelf of up to +4 dB below about 80 Hz, a −3 dB dip centred on 2500
        // Hz (log2 of 1 is 0 there), and a roll-off under 40 Hz subtracted below.
        double g = 4.0 / (1 + std::pow(f / 80.0, 2)) - 3.0 / (1 + std::pow(std::log2(f / 2500.0) * 2, 2));
        g -= f < 40 ? (40 - f) / 4 : 0;
        // Positive gains use the +12 dB scale above the zero line and negative gains the −18 dB
        // scale below it; g = −3 lands at zero + (h − zero) × 3 / 18.
        const double y = g >= 0 ? zero - zero * g / 12 : zero - (h - zero) * g / 18;
        if (x == 0)
            path.moveTo(x, y);
        else
            path.lineTo(x, y);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPath(path);
    p.end();
    // The picture is shown through a child label covering the whole control instead of being
    // painted onto the control itself.
    auto *l = new QLabel(curve);
    l->setPixmap(pm);
    l->setGeometry(0, 0, curve->width(), curve->height());
}

void FillMain(QWidget *root)
{
    // Suffixes of the speaker_N and spk_delay_N widgets, paired by index with the eight outputs;
    // only these eight speaker markers are shown.
    const int roles[8] = {6, 12, 15, 18, 19, 20, 22, 23};
    const char *labels[8] = {"${front_left_full}", "${front_right_full}", "${rear_left_full}",
                             "${rear_right_full}", "${center_tweeter}", "${center_woofer}",
                             "${left_subwoofer_freq}", "${right_subwoofer_freq}"};
    const char *gains[8] = {"0.0dB", "-2.5dB", "-6.0dB", "-6.0dB", "-10.0dB", "-3.5dB", "-1.0dB", "-1.0dB"};
    const char *delays[8] = {"1.250 ms", "0.000 ms", "4.375 ms", "3.896 ms", "0.625 ms", "0.625 ms", "6.021 ms",
                             "6.021 ms"};
    for (int c = 0; c < 8; ++c) {
        Find<QAbstractButton>(root, QString("ch_output_btn_%1").arg(c))->setText(T(labels[c]));
        Find<QLineEdit>(root, QString("edit_ch_volume_%1").arg(c))->setText(gains[c]);
        Find<QLineEdit>(root, QString("edit_ch_delay_%1").arg(c))->setText(delays[c]);
        const int r = roles[c];
        Find(root, QString("speaker_%1").arg(r))->show();
        auto *box = Find<QLineEdit>(root, QString("spk_delay_%1").arg(r));
        // Keeps the number before the space, so "4.375 ms" becomes "4.375" in the speaker's own
        // delay box.
        box->setText(QString(delays[c]).section(' ', 0, 0));
        box->show();
    }
    // A few toggles are checked so that each checked look appears at least once in the picture.
    Find<QAbstractButton>(root, "speaker_6")->setChecked(true);
    Find<QAbstractButton>(root, "ch_enable_0")->setChecked(true);
    Find<QAbstractButton>(root, "ch_mute_5")->setChecked(true);
    Find<QAbstractButton>(root, "ch_phase_3")->setChecked(true);
    Find<QAbstractButton>(root, "ch_phase_3")->setText(T("${reverse phase}"));
    Find<QAbstractButton>(root, "ch_bridge_3")->setChecked(true);
    for (const char *b : {"ch_border_top_0", "ch_border_buttom_0", "ch_border_left_0", "ch_border_right_0"})
        Find(root, b)->show();
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < 4; ++i) {
            auto *o = Find<QAbstractButton>(root, QString("option_ch_in%1_%2").arg(i).arg(c));
            // Even outputs take input 0 and odd outputs input 1, while outputs 6 and 7 take both
            // inputs 0 and 1: c = 3 checks only i = 1, and c = 6 checks i = 0 and i = 1.
            o->setChecked(i == c % 2 || (c >= 6 && i < 2));
        }
    // The indices pick items by their position, so they depend on the item order the layout gives
    // these combo boxes.
    Find<QComboBox>(root, "btn_input_source")->setCurrentIndex(5);
    Find<QComboBox>(root, "hp_type")->setCurrentIndex(1);
    Find<QComboBox>(root, "lp_type")->setCurrentIndex(1);
    Find<QLineEdit>(root, "hp_freq")->setText("20Hz");
    Find<QLineEdit>(root, "lp_freq")->setText("20000Hz");
    Find<QLineEdit>(root, "edit_main_volume")->setText("-12dB");
    Find<QLineEdit>(root, "edit_acc")->setText(T("${off}"));
    Find<QAbstractButton>(root, "btnConnect")->setText(T("${btn_connected}"));
    Find<QAbstractButton>(root, "btnConnect")->setChecked(true);
    Find<QLabel>(root, "soft_version")->setText(T("${soft_version}") + " v6.7.94");
    // The status line after an A/B switch.
    QString status = T("${tuning_switched}");
    // Each "%d" or "%s" is replaced in turn by A, 31 and 66, two characters at a time; once no
    // placeholder is left, indexOf returns −1 and the remaining values are skipped.
    for (const char *value : {"A", "31", "66"})
        if (const auto at = status.indexOf(QRegularExpression("%[ds]")); at >= 0)
            status.replace(at, 2, value);
    Find<QLabel>(root, "edit_status")->setText(status);
    auto *inner = Find<QLabel>(root, "inner_fw_version");
    inner->setText(T("${inner_fw_version}") + " v1.41");
    inner->show();
    // All 31 band frequency boxes are disabled so that the disabled look appears in the picture.
    for (int i = 0; i < 31; ++i)
        Find<QLineEdit>(root, QString("eq_freq_%1").arg(i))->setEnabled(false);
    Find<QLineEdit>(root, "eq_gain_22")->setText("-3.0");
    Find<QAbstractButton>(root, "pt_enable_22")->setChecked(true);
}

void FillMixer(QWidget *root)
{
    // Number of the six input rows that are shown; the rows beyond it are hidden.
    const int rows = 2;
    for (int r = 0; r < 6; ++r) {
        const bool on = r < rows;
        for (int o = 0; o < 8; ++o) {
            Find(root, QString("box_%1_%2").arg(o).arg(r))->setVisible(on);
            // There are five gap boxes between the six rows, and a gap is shown only between two
            // shown rows: with rows = 2, only gap 0 is visible.
            if (r < 5)
                Find(root, QString("box_grap_%1_%2").arg(o).arg(r))->setVisible(r < rows - 1);
        }
        for (const char *n : {"left_box_%1", "second_%1", "in_phase_box_%1"})
            Find(root, QString(n).arg(r))->setVisible(on);
        if (on)
            Find<QLabel>(root, QString("title_label_%1").arg(r))->setText(T("${source_bt}") + (r ? " R" : " L"));
    }
    for (int o = 0; o < 8; ++o) {
        // Output o is enabled on row o % 2, so even outputs take row 0 and odd outputs row 1;
        // outputs 0–5 get 6dB and outputs 6 and 7 get −4dB.
        auto *e = Find<QAbstractButton>(root, QString("box_enable_%1_%2").arg(o).arg(o % 2));
        e->setChecked(true);
        Find<QLineEdit>(root, QString("box_edit_%1_%2").arg(o).arg(o % 2))->setText(o < 6 ? "6dB" : "-4dB");
    }
    // Shortens the window by 83 px for each hidden row (4 × 83 = 332 px with rows = 2); this
    // happens before Scale in main, so the figure is in unscaled pixels.
    root->resize(root->width(), root->height() + (rows - 6) * 83);
}

void FillScenes(QWidget *root, double factor)
{
    // Runs after Scale, so the list already has its scaled width; each row is created here and has
    // to be scaled on its own with the same factor.
    auto *list = Find<QListWidget>(root, "listview");
    const char *names[10] = {"Street", "SQ", "", "Club", "", "", "Night", "", "", ""};
    for (int i = 0; i < 10; ++i) {
        QString error;
        QWidget *row = LoadLayout("xml/scene_listitem.ui", nullptr, &error);
        Scale(row, factor);
        Find<QLabel>(row, "value")->setText(names[i]);
        // Row 3, "Club", gets the yellow highlighted background.
        if (i == 3)
            row->setStyleSheet("QWidget#listitem { background: rgb(246,206,29); }");
        // Without this attribute a plain QWidget does not paint the background set by its style
        // sheet.
        row->setAttribute(Qt::WA_StyledBackground);
        auto *item = new QListWidgetItem(list);
        // Row height is 30 px times the factor, e.g. 45 px at 150 %.
        item->setSizeHint(QSize(list->width(), qRound(30 * factor)));
        list->setItemWidget(item, row);
    }
    list->setCurrentRow(6);
}

void FillMessage(QWidget *root)
{
    QString text = T("${update_tips}");
    const int values[4] = {1, 38, 1, 41};
    // The four "%d" placeholders are filled in order with 1, 38, 1 and 41.
    for (int v : values)
        text.replace(text.indexOf("%d"), 2, QString::number(v));
    Find<QLabel>(root, "MessageText")->setText(text);
}

}  // namespace

int main(int argc, char **argv)
{
    // The application object is created before the argument check because widgets cannot be built
    // without it.
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: skin_preview <resource> <language file> <scale %%> <out.png>\n");
        return 2;
    }
    const QString resource = argv[1];
    const LanguageFile lang = ReadLanguage(argv[2]);
    if (!lang.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(lang.error));
        return 1;
    }
    gTexts = lang.texts;
    const int scale = QString(argv[3]).toInt();

    QString error;
    // XML_MAIN goes through the main-window loader; any other resource name is looked up in the
    // resource index and loaded from the file it maps to.
    std::unique_ptr<QWidget> root(resource == "XML_MAIN"
                                      ? LoadMainWindow(&error)
                                      : LoadLayout(ReadResourceIndex().resources.value(resource), nullptr, &error));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Fills come before Scale because FillMixer resizes by unscaled pixels, and before Translate
    // so the layout's own tokens are translated afterwards; FillScenes comes after Scale, and the
    // curve grid comes last so it reads the final size.
    if (resource == "XML_MAIN")
        FillMain(root.get());
    else if (resource == "XML_MIXER")
        FillMixer(root.get());
    else if (resource == "XML_MSG")
        FillMessage(root.get());
    Translate(root.get(), lang.texts);
    Scale(root.get(), scale / 100.0);
    if (resource == "XML_SENCE_PROFILE")
        FillScenes(root.get(), scale / 100.0);
    ApplyImages(root.get(), QStringLiteral(KX_SKIN_IMAGE_DIR), scale);
    if (resource == "XML_MAIN")
        PaintCurveGrid(Find(root.get(), "equalizer"));
    root->show();
    // The 300 ms delay lets the shown window lay out and paint before it is grabbed; the exit code
    // is 1 when the PNG cannot be saved, and root and app outlive the reference capture because
    // exec runs until then.
    QTimer::singleShot(300, [&] {
        const bool ok = root->grab().save(argv[4]);
        app.exit(ok ? 0 : 1);
    });
    return app.exec();
}
