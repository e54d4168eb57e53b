#!/usr/bin/env python3
"""Writes every window and menu layout of the skin (skin/xml/*.ui) and skin/xml/res.xml.

The rows the panel repeats (8 output strips, 31 band editors, 24 speaker positions,
the 8 x 6 mixer matrix) are far easier to keep consistent from a loop than by hand.
Run it from anywhere: python3 tools/gen_skin_layouts.py
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from gen_skin_common import (W, S, MONO, RIGHT, CENTER, LEFT, ACCENT, ui_file, root_widget, label,
                             button, edit, slider, combo, frame, container, hidden)

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skin", "xml")

SOURCES = ["source_opt", "source_coax", "source_bt", "source_aux", "source_low", "source_hi",
           "source_dmp", "source_udp", "source_scp"]
FILTER_TYPES = ["${filter_type_default}", "${butterworth}", "${linkwitz_riley}", "${bessel}"]
SLOPES = ["${slope_%d}" % i for i in range(9)]
BAND_FREQS = [20, 25, 31, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000,
              1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000]

# Band editor grid: 31 columns whose centres sit under the band frequencies on the curve.
# The curve's plot is the control's own rectangle, so 20 Hz is its left edge and 20 kHz its
# right edge; third-octave bands are evenly spaced on that log axis.
COL_X0, COL_W = 46, 38
CURVE_X = COL_X0 + COL_W // 2
CURVE_W = COL_W * 30


def title_bar(root, w, title_name, title_text, close=True):
    """Dialog header: title label on the left, close button on the right."""
    root.add(W("QLabel", title_name, (14, 8, w - 60, 24),
               {"text": S(title_text), "font": ("font", {"pointsize": 10, "bold": True})}, {"title": "true"}))
    if close:
        root.add(button("closebtn", (w - 34, 8, 24, 24), "${close_sym}", kind="flat"))


# ---------------------------------------------------------------- main window

def speaker_positions():
    """(role, speaker x, y, delay box x) in car-panel coordinates (260 x 236 panel)."""
    pos = []
    for k in range(6):  # front left 1..6, front right 7..12
        pos.append((1 + k, 56, 14 + 18 * k, 4))
        pos.append((7 + k, 190, 14 + 18 * k, 208))
    for k in range(3):  # rear left 13..15, rear right 16..18
        pos.append((13 + k, 56, 138 + 18 * k, 4))
        pos.append((16 + k, 190, 138 + 18 * k, 208))
    for k in range(3):  # centre 19..21 at the dash, subwoofers 22..24 in the boot
        pos.append((19 + k, 96, 30 + 18 * k, 114))
        pos.append((22 + k, 96, 150 + 18 * k, 114))
    return sorted(pos)


def main_ui():
    r = root_widget("mainwnd", 1230, 650, "${app_title}")

    top = frame("topbar", (0, 0, 1230, 36))
    top.add(label("logo", (8, 6, 24, 24), "", bkimage="images/logo.png"))
    top.add(W("QLabel", "app_title", (38, 0, 136, 36),
              {"text": S("${app_title}"), "font": ("font", {"pointsize": 11, "bold": True})},
              {"title": "true"}))
    top.add(button("btnConnect", (180, 6, 120, 24), "${btn_disconnected}", checkable=True))
    top.add(button("btn_amp_onoff", (304, 6, 116, 24), "${amp_on}", True, True, kind="onoff"))
    top.add(button("btn_rem_out1_onoff", (424, 6, 104, 24), "${rem_out1_on}", True, True, kind="onoff"))
    top.add(button("btn_rem_out2_onoff", (532, 6, 104, 24), "${rem_out2_on}", True, True, kind="onoff"))
    top.add(button("btn_2ohm_spk", (640, 6, 108, 24), "${btn_4ohm_spk}", True, kind="onoff"))
    top.add(label("soft_version", (756, 2, 162, 16), "${soft_version}", LEFT, muted="true"))
    top.add(hidden(label("inner_fw_version", (756, 18, 162, 16), "${inner_fw_version}", LEFT, muted="true")))
    top.add(hidden(button("btn_debug", (922, 6, 40, 24), "${debug_btn}")))
    top.add(button("btn_scene", (966, 6, 98, 24), "${scene}"))
    top.add(button("btn_option", (1068, 6, 98, 24), "${option}"))
    top.add(button("minbtn", (1172, 6, 24, 24), "${min_sym}", kind="flat"))
    top.add(button("closebtn", (1200, 6, 24, 24), "${close_sym}", kind="flat"))
    r.add(top)

    # Level scale left of the curve, at the curve's own +10 / 0 / -10 dB lines.
    top_y, h = 40, 196
    zero = top_y + h * 12 // 30
    for name, text, y in (("axis_p10", "${axis_plus10}", zero - (zero - top_y) * 10 // 12),
                          ("axis_0", "${axis_zero}", zero),
                          ("axis_m10", "${axis_minus10}", zero + (top_y + h - zero) * 10 // 18)):
        r.add(label(name, (2, y - 8, CURVE_X - 6, 16), text, RIGHT, muted="true"))
    r.add(W("Curve", "equalizer", (CURVE_X, top_y, CURVE_W, h),
            {"styleSheet": S("background: #0e1013;")},
            {"curvecolor": "#FF5B6B85 #FF6E7B5A #FF7A5F7E #FF5E7C7A #FF85705A #FF5A7E62 #FF7C6A86 #FF6A7585",
             "bypassfont": "-1"}))

    # Crossover and equaliser tools.
    y = 240
    for side, x in (("hp", 4), ("lp", 336)):
        r.add(label("%s_label" % side, (x, y, 36, 24), "${%sf}" % side, RIGHT, accent="true"))
        r.add(combo("%s_type" % side, (x + 40, y, 116, 24), FILTER_TYPES))
        r.add(combo("%s_slop" % side, (x + 158, y, 96, 24), SLOPES))
        r.add(edit("%s_freq" % side, (x + 256, y, 64, 24), "20Hz"))
    r.add(label("editing_label", (664, y, 76, 24), "${editing_output}", RIGHT, muted="true"))
    r.add(W("QLabel", "label_channel_name", (744, y - 2, 80, 28),
            {"text": S("CH1"), "font": ("font", {"pointsize": 12, "bold": True}), "alignment": LEFT},
            {"accent": "true"}))
    r.add(button("btn_arg_eq", (828, y, 126, 24), "${geq_mode}", checkable=True))
    r.add(button("btn_bypass", (958, y, 130, 24), "${bypass_eq}"))
    r.add(button("btn_reset_eq", (1092, y, 134, 24), "${reset_eq}"))

    # 31 band editors.
    rows = (("band_freq_label", "${unit_hz}", 268), ("band_q_label", "${band_q}", 288),
            ("band_gain_label", "${unit_db}", 308), ("band_on_label", "${band_on}", 390))
    for name, text, yy in rows:
        r.add(label(name, (2, yy, COL_X0 - 6, 18), text, RIGHT, muted="true"))
    for i in range(31):
        x = COL_X0 + COL_W * i
        r.add(edit("eq_freq_%d" % i, (x + 1, 268, COL_W - 2, 18), str(BAND_FREQS[i]), i, small=True))
        r.add(edit("eq_q_%d" % i, (x + 1, 288, COL_W - 2, 18), "5.80", i, small=True))
        r.add(edit("eq_gain_%d" % i, (x + 1, 308, COL_W - 2, 18), "0.0", i, small=True))
        r.add(slider("eq_slider_%d" % i, (x + COL_W // 2 - 9, 328, 18, 60), -120, 120, 0, 1, True, i))
        r.add(button("pt_enable_%d" % i, (x + COL_W // 2 - 8, 390, 16, 16), "", True, idx=i, cls="QCheckBox"))

    # Left panel: source, main level, ACC, output management.
    lp = frame("level_panel", (4, 410, 208, 236))
    lp.add(label("source_label", (8, 6, 192, 16), "${input_source}", LEFT, muted="true"))
    lp.add(combo("btn_input_source", (8, 24, 192, 24), ["${%s}" % s for s in SOURCES],
                 itemnames=",".join(SOURCES)))
    lp.add(hidden(combo("btn_channel_select", (8, 24, 192, 24), ["${channel_select}"])))
    lp.add(label("main_volume_label", (8, 56, 128, 18), "${main_volume}", LEFT, muted="true"))
    lp.add(button("main_mute", (140, 54, 60, 20), "${mute}", True, kind="mute"))
    lp.add(slider("slider_main_volume", (8, 78, 130, 20), -60, 6, 0))
    lp.add(edit("edit_main_volume", (142, 78, 58, 20), "0dB"))
    lp.add(label("acc_label", (8, 106, 192, 18), "${acc_delay}", LEFT, muted="true"))
    lp.add(slider("slider_acc", (8, 126, 130, 20), 0, 60, 0))
    lp.add(edit("edit_acc", (142, 126, 58, 20), "${off}"))
    lp.add(label("outputs_mgmt_label", (8, 156, 192, 16), "${output_management}", LEFT, muted="true"))
    lp.add(button("btn_link_output", (8, 176, 94, 24), "${link_output}", True))
    lp.add(button("btn_lock_output", (106, 176, 94, 24), "${lock_output}", True))
    lp.add(button("btn_reset_output", (8, 204, 192, 24), "${reset_output}"))
    r.add(lp)

    # Car picture with the 24 speaker positions and their delay boxes.
    car = frame("car_panel", (216, 410, 260, 236), bkimage="images/car.png")
    for role, sx, sy, bx in speaker_positions():
        car.add(hidden(container("spk_con_%d" % role, (bx, sy - 1, 48, 16), userdata=str(role))))
        car.add(hidden(edit("spk_delay_%d" % role, (bx, sy - 1, 48, 16), "0.000", role)))
        car.add(hidden(button("speaker_%d" % role, (sx, sy, 14, 14), "", True, idx=role, kind="speaker")))
    car.add(button("btn_delay_down", (4, 210, 26, 20), "${minus_sym}"))
    car.add(label("speaker_delay_label", (34, 210, 192, 20), "${speaker_delay}", CENTER, muted="true"))
    car.add(button("btn_delay_up", (230, 210, 26, 20), "${plus_sym}"))
    r.add(car)

    r.add(container("channel_settings", (480, 410, 746, 236)))
    return r


def channel_settings_ui():
    r = root_widget("channel_settings_mixer", 746, 236)
    r.add(label("outputs_label", (4, 0, 120, 22), "${outputs}", LEFT, title="true"))
    # What the last A/B switch sent and how long the amplifier took for it.
    r.add(label("edit_status", (128, 0, 220, 22), "", LEFT, muted="true"))
    r.add(label("delay_unit_label", (352, 0, 130, 22), "${delay_unit}", RIGHT, muted="true"))
    r.add(combo("comb_ch_unit", (486, 0, 72, 22), ["${unit_ms}", "${unit_cm}", "${unit_in}"]))
    r.add(button("advance_item_mixer", (580, 0, 162, 22), "${input_mixer}"))
    r.add(button("advance_item_auto_eq", (208, 0, 140, 22), "${auto_eq}"))
    for c in range(8):
        x = 1 + 93 * c
        ix = x + 4
        r.add(hidden(frame("ch_border_top_%d" % c, (x, 24, 93, 2), False, accentframe="true", userdata=str(c))))
        r.add(hidden(frame("ch_border_buttom_%d" % c, (x, 232, 93, 2), False, accentframe="true", userdata=str(c))))
        r.add(hidden(frame("ch_border_left_%d" % c, (x, 24, 2, 210), False, accentframe="true", userdata=str(c))))
        r.add(hidden(frame("ch_border_right_%d" % c, (x + 91, 24, 2, 210), False, accentframe="true", userdata=str(c))))
        r.add(button("ch_enable_%d" % c, (ix, 28, 44, 20), "${out_%d}" % (c + 1), True, idx=c))
        r.add(button("ch_synchronize_%d" % c, (ix + 46, 28, 39, 20), "${sync}", True, idx=c))
        r.add(button("ch_output_btn_%d" % c, (ix, 50, 85, 20), "${empty}", idx=c))
        r.add(button("ch_mute_%d" % c, (ix, 72, 41, 20), "${mute}", True, idx=c, kind="mute"))
        r.add(button("ch_phase_%d" % c, (ix + 44, 72, 41, 20), "${positive_phase}", True, idx=c, kind="phase"))
        bg = container("ch_volume_bg_%d" % c, (ix, 94, 85, 36), userdata=str(c))
        bg.add(slider("slider_ch_volume_%d" % c, (0, 0, 85, 16), -600, 0, 0, 5, False, c))
        bg.add(edit("edit_ch_volume_%d" % c, (0, 17, 85, 18), "0.0dB", c))
        r.add(bg)
        r.add(label("delay_lable_%d" % c, (ix, 132, 64, 16), "${delay}", LEFT, muted="true", userdata=str(c)))
        r.add(button("ch_show_%d" % c, (ix + 65, 132, 20, 16), "${show_curve_sym}", True, True, idx=c))
        r.add(edit("edit_ch_delay_%d" % c, (ix, 150, 85, 18), "0.000 ms", c))
        r.add(hidden(slider("slider_ch_delay_%d" % c, (ix, 170, 85, 14), 0, 15000, 0, 21, False, c)))
        r.add(container("control_empty_%d" % c, (ix, 170, 85, 14), userdata=str(c)))
        r.add(hidden(container("input_123_%d" % c, (ix, 186, 85, 18), userdata=str(c))))
        r.add(hidden(container("input_456_%d" % c, (ix, 186, 85, 18), userdata=str(c))))
        for i in range(4):
            r.add(button("option_ch_in%d_%d" % (i, c), (ix + 21 * i + 1, 186, 20, 18), "${in_%d}" % (i + 1),
                         True, idx=i))
    for p in range(4):
        x = 1 + 93 * 2 * p
        r.add(button("ch_bridge_%d" % p, (x + 8, 208, 170, 22), "${bridge_%d}" % p, True, idx=p))
    return r


# ---------------------------------------------------------------- dialogs

def msg_ui():
    w, h = 420, 200
    r = root_widget("msgwnd", w, h, "msgwnd")
    title_bar(r, w, "MessageTitle", "${tips}")
    r.add(W("QLabel", "MessageText", (20, 42, w - 40, 100),
            {"text": S(""), "wordWrap": ("bool", True), "alignment": CENTER}))
    r.add(hidden(button("third_btn", (14, h - 42, 124, 28), "${other}")))
    r.add(button("cancel_btn", (w - 276, h - 42, 124, 28), "${cancel}"))
    r.add(button("confirm_btn", (w - 138, h - 42, 124, 28), "${confirm}"))
    return r


def msg_name_ui():
    w, h = 380, 180
    r = root_widget("namemsgwnd", w, h, "namemsgwnd")
    title_bar(r, w, "MessageTitle", "${scene_name}")
    r.add(label("name_hint", (20, 40, w - 40, 20), "${scene_name_tips}", LEFT, muted="true"))
    r.add(edit("name_edt", (20, 66, w - 40, 28), "", mono=False, align=LEFT, maxlen=7))
    r.add(hidden(button("third_btn", (14, h - 42, 110, 28), "${other}")))
    r.add(button("cancel_btn", (w - 250, h - 42, 112, 28), "${cancel}"))
    r.add(button("confirm_btn", (w - 126, h - 42, 112, 28), "${confirm}"))
    return r


def scene_profile_ui():
    w, h = 400, 436
    r = root_widget("scenewnd", w, h, "scenewnd")
    title_bar(r, w, "MessageTitle", "${load_scene}")
    hdr = W("QWidget", "list_header", (20, 42, w - 40, 25),
            {"minimumSize": ("size", (0, 25)), "maximumSize": ("size", (16777215, 25))})
    hdr.add(label("header_no", (0, 0, 90, 25), "${scene_no}", LEFT, muted="true"))
    hdr.add(label("header_name", (96, 0, 200, 25), "${scene_name_col}", LEFT, muted="true"))
    r.add(hdr)
    for i in range(10):
        r.add(label("scene_row_%d" % i, (24, 69 + 30 * i, 80, 30), "${scene_row_%d}" % (i + 1), LEFT,
                    muted="true", userdata=str(i)))
    r.add(W("QListWidget", "listview", (112, 68, w - 132, 302),
            {"verticalScrollBarPolicy": ("enum", "Qt::ScrollBarAlwaysOff"),
             "horizontalScrollBarPolicy": ("enum", "Qt::ScrollBarAlwaysOff")},
            {"itemlayout": "xml/scene_listitem.xml", "itemheight": "30"}))
    r.add(button("cancel_btn", (w - 270, h - 48, 120, 30), "${exit}"))
    r.add(button("confirm_btn", (w - 140, h - 48, 120, 30), "${load}"))
    return r


def scene_listitem_ui():
    # The dialog marks the current scene by colouring the row's background; the name
    # sits on its own dark plate so it stays readable on that colour.
    r = W("QWidget", "listitem", (0, 0, 268, 30), {"font": ("font", {"family": "DejaVu Sans", "pointsize": 9})})
    r.add(W("QLabel", "value", (4, 3, 260, 24),
            {"text": S(""), "styleSheet": S("background: #1c2027; color: #e6e9ee; border-radius: 3px; padding-left: 6px;")}))
    return r


def loading_ui():
    w, h = 220, 160
    r = root_widget("loadingwnd", w, h, "loadingwnd")
    r.add(button("closebtn", (w - 30, 6, 24, 24), "${close_sym}", kind="flat"))
    r.add(W("CircleProgress", "loading_progress", (80, 24, 60, 60),
            {"minimum": ("number", 0), "maximum": ("number", 100), "value": ("number", 25),
             "textVisible": ("bool", False)},
            {"bkcolor": "#FF2A3039", "forecolor": "#FF" + ACCENT[1:].upper()}))
    r.add(label("loading_text", (10, 100, w - 20, 40), "${loading}", CENTER))
    return r


def about_ui():
    w, h = 420, 280
    r = root_widget("aboutwnd", w, h, "msgwnd")
    r.add(button("closebtn", (w - 34, 8, 24, 24), "${close_sym}", kind="flat"))
    r.add(label("about_logo", (24, 24, 48, 48), "", bkimage="images/logo.png"))
    r.add(W("QLabel", "about_title", (84, 24, 300, 28),
            {"text": S("${app_title}"), "font": ("font", {"pointsize": 13, "bold": True})}, {"title": "true"}))
    r.add(hidden(label("company_title", (84, 52, 300, 20), "${app_title}", LEFT)))
    r.add(label("model_caption", (84, 52, 300, 20), "${about_caption}", LEFT, muted="true"))
    r.add(label("fw_version", (24, 100, w - 48, 22), "", LEFT))
    r.add(label("soft_version", (24, 128, w - 48, 22), "${soft_version}", LEFT))
    r.add(hidden(label("inner_fw_version", (24, 156, w - 48, 22), "${inner_fw_version}", LEFT)))
    r.add(button("web_btn_home", (24, 196, w - 48, 24), "${web_address}", kind="link"))
    r.add(label("copyright", (24, 236, w - 48, 20), "${copyright}", LEFT, muted="true"))
    return r


def mem_wr_ui():
    w, h = 380, 190
    r = root_widget("memwrwnd", w, h, "memwrwnd")
    title_bar(r, w, "mem_title", "${mem_title}")
    r.add(label("addr_label", (20, 48, 100, 24), "${mem_addr}", RIGHT, muted="true"))
    r.add(edit("addr_edit", (128, 48, 150, 24), "0x00000000", align=LEFT))
    r.add(label("data_label", (20, 82, 100, 24), "${mem_data}", RIGHT, muted="true"))
    r.add(edit("data_edit", (128, 82, 150, 24), "0x00000000", align=LEFT))
    r.add(button("read_btn", (w - 270, h - 46, 120, 30), "${read}"))
    r.add(button("write_btn", (w - 140, h - 46, 120, 30), "${write}"))
    return r


def checkbox_msg_ui():
    w, h = 440, 240
    r = root_widget("msgcbwnd", w, h, "msgcbwnd")
    title_bar(r, w, "MessageTitle", "${tips}")
    r.add(W("QLabel", "MessageText", (20, 42, w - 40, 80),
            {"text": S(""), "wordWrap": ("bool", True), "alignment": CENTER}))
    r.add(button("check_box_0", (40, 128, w - 80, 22), "${copy_left_to_right}", True, cls="QRadioButton"))
    r.add(button("check_box_1", (40, 154, w - 80, 22), "${copy_right_to_left}", True, cls="QRadioButton"))
    r.add(button("cancel_btn", (w - 276, h - 44, 124, 30), "${cancel}"))
    r.add(button("confirm_btn", (w - 138, h - 44, 124, 30), "${confirm}"))
    return r


def force_update_ui():
    w, h = 480, 290
    r = root_widget("forceupdatewnd", w, h, "updatefwwnd")
    title_bar(r, w, "update_title", "${force_update_title}")
    r.add(label("mcu_file_label", (20, 44, 120, 22), "${mcu_firmware}", RIGHT, muted="true"))
    r.add(edit("mcu_file", (146, 44, w - 166, 22), "", mono=False, align=LEFT, readonly=True))
    r.add(W("QProgressBar", "mcu_progress", (146, 74, w - 166, 18),
            {"minimum": ("number", 0), "maximum": ("number", 100), "value": ("number", 0)}))
    r.add(hidden(edit("flash_file", (146, 100, w - 166, 22), "", mono=False, align=LEFT, readonly=True)))
    r.add(hidden(W("QProgressBar", "flash_progress", (146, 128, w - 166, 18),
                   {"minimum": ("number", 0), "maximum": ("number", 100), "value": ("number", 0)})))
    r.add(button("check_box_facotry", (146, 104, w - 166, 22), "${factory_after_update}", True, cls="QCheckBox"))
    r.add(W("QLabel", "update_tips", (20, 136, w - 40, 90),
            {"text": S("${update_ready}"), "wordWrap": ("bool", True), "alignment": CENTER}))
    r.add(button("cancel_btn", (w - 276, h - 46, 124, 30), "${cancel}"))
    r.add(button("update_btn", (w - 138, h - 46, 124, 30), "${begin_update}"))
    return r


def update_fw_ui():
    w, h = 480, 250
    r = root_widget("updatefwwnd", w, h, "updatefwwnd")
    title_bar(r, w, "update_title", "${update_fw_title}")
    r.add(label("file_label", (20, 44, w - 40, 18), "${choose_fw_file}", LEFT, muted="true"))
    r.add(edit("file_path_edt", (20, 66, w - 150, 26), "", mono=False, align=LEFT))
    r.add(button("file_btn", (w - 124, 66, 104, 26), "${browse}"))
    r.add(W("QProgressBar", "progress", (20, 104, w - 40, 18),
            {"minimum": ("number", 0), "maximum": ("number", 100), "value": ("number", 0)}))
    r.add(W("QLabel", "update_tips", (20, 128, w - 40, 60),
            {"text": S(""), "wordWrap": ("bool", True), "alignment": CENTER}))
    r.add(button("cancel_btn", (w - 276, h - 46, 124, 30), "${cancel}"))
    r.add(button("update_btn", (w - 138, h - 46, 124, 30), "${update}"))
    return r


def mixer_ui():
    cells_x, cell_w, row_h = 296, 106, 83
    w, h = cells_x + 8 * cell_w + 4, 64 + 6 * row_h + 4
    r = root_widget("mixerwnd", w, h, "mixerwnd")
    r.add(W("QLabel", "mixer_title", (14, 6, 270, 24),
            {"text": S("${input_mixer_title}"), "font": ("font", {"pointsize": 10, "bold": True})}, {"title": "true"}))
    r.add(button("closebtn", (w - 32, 6, 24, 24), "${close_sym}", kind="flat"))
    for p in range(4):
        x = cells_x + 2 * p * cell_w + 28
        r.add(button("ch_bridge_%d" % p, (x, 6, 148, 24), "${bridge_%d}" % p, True, idx=p))
    r.add(label("input_col", (8, 38, 164, 20), "${input}", LEFT, muted="true"))
    r.add(label("csm_col", (174, 38, 118, 20), "${cross_mix}", LEFT, muted="true"))
    for o in range(8):
        r.add(label("out_title_%d" % o, (cells_x + o * cell_w, 38, cell_w - 4, 20), "${out_%d}" % (o + 1),
                    CENTER, muted="true", userdata=str(o)))
    csm_items = [("${mix_none}", "0900")]
    for s, chans in ((0, 2), (2, 2), (3, 2), (5, 4), (7, 2), (8, 2)):
        for c in range(chans):
            csm_items.append(("${mix_%s_%d}" % (SOURCES[s][7:], c + 1), "%02d%02d" % (s, c)))
    for row in range(6):
        y = 62 + row * row_h
        lb = frame("left_box_%d" % row, (8, y, 100, 75), userdata=str(row))
        lb.add(W("QLabel", "title_label_%d" % row, (4, 4, 92, 67),
                 {"text": S("${source_opt}"), "wordWrap": ("bool", True), "alignment": CENTER,
                  "font": ("font", {"pointsize": 9, "bold": True})}, {"userdata": str(row)}))
        r.add(lb)
        pb = frame("in_phase_box_%d" % row, (110, y, 62, 75), userdata=str(row))
        pb.add(label("in_phase_caption_%d" % row, (2, 8, 58, 16), "${input_phase}", CENTER, muted="true"))
        pb.add(button("in_phase_%d" % row, (5, 30, 52, 22), "${phase_180}", True, idx=row, kind="phase"))
        r.add(pb)
        sb = frame("second_%d" % row, (174, y, 118, 75), userdata=str(row))
        sb.add(combo("cmb_csm_vice_source_%d" % row, (4, 6, 110, 22), [t for t, _ in csm_items], row,
                     itemtags=",".join(tag for _, tag in csm_items)))
        sb.add(W("QFrame", "line_0_%d" % row, (14, 29, 1, 14), {"styleSheet": S("background: #596274;")},
                 {"userdata": str(row)}))
        sb.add(W("QFrame", "line_1_%d" % row, (14, 43, 30, 1), {"styleSheet": S("background: #596274;")},
                 {"userdata": str(row)}))
        sb.add(label("arrow_up_%d" % row, (8, 28, 14, 10), "${arrow_up_sym}", CENTER, muted="true",
                     userdata=str(row)))
        sb.add(label("csm_gain_label_%d" % row, (2, 48, 62, 20), "${gain}", RIGHT, muted="true"))
        sb.add(edit("csm_vice_gain_edit_%d" % row, (66, 48, 48, 20), "0dB", row))
        r.add(sb)
        for o in range(8):
            x = cells_x + o * cell_w
            box = frame("box_%d_%d" % (o, row), (x, y, cell_w - 4, 75), userdata=str(o))
            box.add(button("box_enable_%d_%d" % (o, row), (4, 4, 44, 18), "${on}", True, idx=o, cls="QCheckBox"))
            box.add(button("box_phase_%d_%d" % (o, row), (50, 4, 48, 18), "${phase_180}", True, idx=o,
                           cls="QCheckBox"))
            box.add(slider("box_volume_%d_%d" % (o, row), (6, 27, cell_w - 16, 18), 0, 100, 0, 1, False, o))
            box.add(edit("box_edit_%d_%d" % (o, row), (6, 49, cell_w - 16, 20), "-94dB", o))
            r.add(box)
            if row < 5:
                r.add(container("box_grap_%d_%d" % (o, row), (x, y + 75, cell_w - 4, 8), userdata=str(o)))
        if row < 5:
            r.add(container("left_grap_%d" % row, (8, y + 75, 100, 8), userdata=str(row)))
            r.add(container("in_phase_grap_%d" % row, (110, y + 75, 62, 8), userdata=str(row)))
            r.add(container("second_grap_%d" % row, (174, y + 75, 118, 8), userdata=str(row)))
    return r


def auto_eq_ui():
    w, h = 540, 350
    r = root_widget("autoeqwnd", w, h, "autoeqwnd")
    title_bar(r, w, "autoeq_title", "${auto_eq_title}")
    r.add(W("QLabel", "autoeq_output", (w - 130, 8, 90, 24),
            {"text": S(""), "font": ("font", {"pointsize": 10, "bold": True}), "alignment": RIGHT}, {"accent": "true"}))
    cx, lw = 20, 130
    x = cx + lw + 6

    def caption(name, y, text):
        r.add(label(name, (cx, y, lw, 24), text, RIGHT, muted="true"))

    caption("measure_caption", 44, "${measurement}")
    r.add(edit("measure_path", (x, 44, w - x - 196, 24), "", mono=False, align=LEFT, readonly=True))
    r.add(button("import_btn", (w - 190, 44, 92, 24), "${import}"))
    r.add(button("clear_btn", (w - 94, 44, 74, 24), "${clear}"))
    caption("target_caption", 76, "${target}")
    r.add(combo("target_combo", (x, 76, 110, 24), ["${target_flat}", "${target_file}"]))
    r.add(edit("target_path", (x + 116, 76, w - x - 116 - 122, 24), "", mono=False, align=LEFT, readonly=True))
    r.add(button("target_btn", (w - 116, 76, 96, 24), "${browse}"))
    caption("range_caption", 108, "${fit_range}")
    r.add(edit("range_low", (x, 108, 70, 24), "20"))
    r.add(label("range_to", (x + 74, 108, 40, 24), "${range_to}", CENTER, muted="true"))
    r.add(edit("range_high", (x + 118, 108, 70, 24), "20000"))
    r.add(label("range_unit", (x + 192, 108, 40, 24), "${unit_hz}", LEFT, muted="true"))
    caption("smoothing_caption", 140, "${smoothing}")
    r.add(combo("smoothing_combo", (x, 140, 140, 24),
                ["${smoothing_none}", "${smoothing_3}", "${smoothing_6}", "${smoothing_12}"]))
    caption("mode_caption", 172, "${fit_mode}")
    r.add(combo("mode_combo", (x, 172, 140, 24), ["${fit_geq}", "${fit_peq}"]))
    r.add(label("bands_caption", (x + 146, 172, 90, 24), "${peq_bands}", RIGHT, muted="true"))
    r.add(edit("peq_bands", (x + 240, 172, 50, 24), "10"))
    caption("boost_caption", 204, "${max_boost}")
    r.add(edit("max_boost", (x, 204, 70, 24), "6.0"))
    r.add(label("boost_unit", (x + 74, 204, 40, 24), "${unit_db}", LEFT, muted="true"))
    r.add(W("QLabel", "result_text", (cx, 238, w - 2 * cx, 56),
            {"text": S(""), "wordWrap": ("bool", True), "alignment": LEFT}))
    r.add(button("fit_btn", (w - 414, h - 46, 124, 30), "${preview_fit}"))
    r.add(button("apply_btn", (w - 276, h - 46, 124, 30), "${apply_fit}"))
    r.add(button("cancel_btn", (w - 138, h - 46, 124, 30), "${exit}"))
    return r


# ---------------------------------------------------------------- menus

def action(name, text, userdata=None):
    props = ("  <property name=\"text\"><string notr=\"true\">%s</string></property>\n" % text)
    if userdata is not None:
        props += "  <property name=\"userdata\" stdset=\"0\"><string>%s</string></property>\n" % userdata
    return " <action name=\"%s\">\n%s </action>\n" % (name, props)


def menu_file(root, title, entries):
    """entries: list of ("action", name, text, userdata) | ("menu", name, title, [entries]) | ("sep",)."""
    actions = []

    def body(name, title, items, ind):
        p = " " * ind
        out = ["%s<widget class=\"QMenu\" name=\"%s\">" % (p, name),
               "%s <property name=\"title\"><string notr=\"true\">%s</string></property>" % (p, title)]
        adds = []
        for e in items:
            if e[0] == "action":
                actions.append(action(e[1], e[2], e[3]))
                adds.append("%s <addaction name=\"%s\"/>" % (p, e[1]))
            elif e[0] == "menu":
                out.append(body(e[1], e[2], e[3], ind + 1))
                adds.append("%s <addaction name=\"%s\"/>" % (p, e[1]))
            else:
                adds.append("%s <addaction name=\"separator\"/>" % p)
        out.extend(adds)
        out.append("%s</widget>" % p)
        return "\n".join(out)

    xml = body(root, title, entries, 1)
    # Actions belong to the top-level widget; the menus refer to them by name.
    xml = xml[:xml.rindex(" </widget>")] + "".join(" " + a.replace("\n ", "\n  ") for a in actions) + " </widget>"
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!-- Generated by tools/gen_skin_layouts.py -->\n"
            "<ui version=\"4.0\">\n <class>%s</class>\n%s\n <resources/>\n <connections/>\n</ui>\n"
            % (root, xml))


def option_menu():
    return menu_file("option_menu", "${option}", [
        ("action", "option_item_firmware_upgrade", "${firmware_upgrade}", "0"),
        ("action", "option_item_reset_default", "${reset_default}", "1"),
        ("sep",),
        ("menu", "option_item_language", "${language}", [
            ("action", "option_item_language_en", "${language_en}", "0"),
            ("action", "option_item_language_cn", "${language_cn}", "1"),
            ("action", "option_item_language_ru", "${language_ru}", "2"),
        ]),
        ("sep",),
        ("action", "option_item_about", "${about}", "2"),
    ])


def scene_menu():
    return menu_file("scene_menu", "${scene}", [
        ("action", "scene_item_load_scene", "${load_scene}", "0"),
        ("action", "scene_item_saveas_scene", "${save_as_scene}", "1"),
        ("action", "scene_item_delete_scene", "${delete_scene}", "2"),
        ("sep",),
        ("action", "scene_item_load_file", "${load_scene_file}", "3"),
        ("action", "scene_item_save_file", "${save_scene_file}", "4"),
        ("sep",),
        ("action", "scene_item_load_whole", "${load_whole_file}", "5"),
        ("action", "scene_item_save_whole", "${save_whole_file}", "6"),
        ("sep",),
        ("action", "scene_item_undo", "${undo}", "7"),
        ("action", "scene_item_redo", "${redo}", "8"),
        ("sep",),
        ("action", "scene_item_store_a", "${store_a}", "9"),
        ("action", "scene_item_store_b", "${store_b}", "10"),
        ("action", "scene_item_recall_a", "${recall_a}", "11"),
        ("action", "scene_item_recall_b", "${recall_b}", "12"),
    ])


ROLE_ITEMS = {  # role code -> (item name, menu text token)
    1: ("output_menu_front_left_high_freq", "${tweeter}"), 2: ("output_menu_front_left_mid_freq", "${midrange}"),
    3: ("output_menu_front_left_low_freq", "${woofer}"), 4: ("output_menu_front_left_mid_high_freq", "${midrange_tweeter}"),
    5: ("output_menu_front_left_mid_low_freq", "${midrange_woofer}"), 6: ("output_menu_front_left_all_freq", "${full}"),
    7: ("output_menu_front_right_high_freq", "${tweeter}"), 8: ("output_menu_front_right_mid_freq", "${midrange}"),
    9: ("output_menu_front_right_low_freq", "${woofer}"), 10: ("output_menu_front_right_mid_high_freq", "${midrange_tweeter}"),
    11: ("output_menu_front_right_mid_low_freq", "${midrange_woofer}"), 12: ("output_menu_front_right_all_freq", "${full}"),
    13: ("output_menu_rear_left_high_freq", "${tweeter}"), 14: ("output_menu_rear_left_low_freq", "${woofer}"),
    15: ("output_menu_rear_left_all_freq", "${full}"), 16: ("output_menu_rear_right_high_freq", "${tweeter}"),
    17: ("output_menu_rear_right_low_freq", "${woofer}"), 18: ("output_menu_rear_right_all_freq", "${full}"),
    19: ("output_menu_center_high_freq", "${tweeter}"), 20: ("output_menu_center_low_freq", "${woofer}"),
    22: ("output_menu_subwoof_left", "${left_subwoofer}"), 23: ("output_menu_subwoof_right", "${right_subwoofer}"),
    24: ("output_menu_subwoof_low", "${woofer}"),
}


def output_menu():
    def roles(codes):
        return [("action", ROLE_ITEMS[c][0], ROLE_ITEMS[c][1], str(c)) for c in codes]
    return menu_file("output_menu", "${speaker_role}", [
        ("action", "output_item_empty", "${empty}", "0"),
        ("sep",),
        ("menu", "output_menu_front", "${front}", [
            ("menu", "output_menu_front_left", "${left}", roles(range(1, 7))),
            ("menu", "output_menu_front_right", "${right}", roles(range(7, 13))),
        ]),
        ("menu", "output_menu_rear", "${rear}", [
            ("menu", "output_menu_rear_left", "${left}", roles(range(13, 16))),
            ("menu", "output_menu_rear_right", "${right}", roles(range(16, 19))),
        ]),
        ("menu", "output_menu_center", "${center}", roles((19, 20))),
        ("menu", "output_menu_subwoof", "${subwoofer}", roles((22, 23, 24))),
    ])


# ---------------------------------------------------------------- index

RESOURCES = [
    ("XML_MAIN", "main.ui", main_ui), ("XML_MSG", "msg.ui", msg_ui), ("XML_MSG_NAME", "msg_name.ui", msg_name_ui),
    ("XML_SENCE_PROFILE", "scene_profile.ui", scene_profile_ui), ("XML_LOADING", "loading.ui", loading_ui),
    ("XML_ABOUT", "about.ui", about_ui), ("XML_MIXER", "mixer.ui", mixer_ui), ("XML_MEM_WR", "mem_wr.ui", mem_wr_ui),
    ("XML_CHECKBOX_MSG", "checkbox_msg.ui", checkbox_msg_ui), ("XML_FORCE_UPDATE", "force_update.ui", force_update_ui),
    ("XML_UPDATE_FW", "update_fw.ui", update_fw_ui), ("XML_AUTO_EQ", "auto_eq.ui", auto_eq_ui),
]
# Files the program loads by their own name; the index maps each to its .ui layout.
NAMED = [
    ("channel_settings_mixer", channel_settings_ui), ("scene_listitem", scene_listitem_ui),
    ("option_menu", option_menu), ("scene_menu", scene_menu), ("output_menu", output_menu),
]
ALIASES = [("msg", "msg.ui"), ("msg_name", "msg_name.ui"), ("scene_profile", "scene_profile.ui"),
           ("loading", "loading.ui")]


def write(name, text):
    with open(os.path.join(OUT, name), "w", encoding="utf-8") as f:
        f.write(text)


def main():
    os.makedirs(OUT, exist_ok=True)
    res = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<Resources>"]
    for rname, fname, fn in RESOURCES:
        write(fname, ui_file(fn()))
        res.append("  <Resource name=\"%s\" file=\"xml/%s\"/>" % (rname, fname))
    for base, fn in NAMED:
        out = fn()
        write(base + ".ui", out if isinstance(out, str) else ui_file(out))
        res.append("  <File name=\"xml/%s.xml\" file=\"xml/%s.ui\"/>" % (base, base))
    for base, target in ALIASES:
        res.append("  <File name=\"xml/%s.xml\" file=\"xml/%s\"/>" % (base, target))
    res.append("</Resources>")
    write("res.xml", "\n".join(res) + "\n")


if __name__ == "__main__":
    main()
