#!/usr/bin/env python3
"""Writes skin/lan/lan_en.xml, lan_cn.xml and lan_ru.xml from one table.

One row per token keeps the three languages in step: a token cannot exist in one
file and be forgotten in another. "{\\n}" in a text is the panel's line break.
Texts that are formats keep the placeholders their callers pass, in that order.
Run it from anywhere: python3 tools/gen_skin_languages.py (--check: only compare).
"""
import os
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "skin", "lan")
BR = "{\\n}"

# token: (English, Simplified Chinese, Russian)
TEXTS = {
    # window, buttons, common words
    "app_title": ("KX DSP Audio", "KX DSP Audio", "KX DSP Audio"),
    "tips": ("Notice", "提示", "Внимание"),
    "confirm": ("OK", "确定", "ОК"),
    "cancel": ("Cancel", "取消", "Отмена"),
    "other": ("Other", "其他", "Другое"),
    "exit": ("Close", "关闭", "Закрыть"),
    "load": ("Load", "加载", "Загрузить"),
    "save": ("Save", "保存", "Сохранить"),
    "delete": ("Delete", "删除", "Удалить"),
    "default": ("Defaults", "默认", "По умолчанию"),
    "emptied": ("Clear all", "全部清空", "Очистить все"),
    "on": ("On", "开", "Вкл"),
    "off": ("Off", "关", "Выкл"),
    "close_sym": ("✕", "✕", "✕"),
    "min_sym": ("–", "–", "–"),
    "minus_sym": ("−", "−", "−"),
    "plus_sym": ("+", "+", "+"),
    "arrow_up_sym": ("▲", "▲", "▲"),
    "show_curve_sym": ("∿", "∿", "∿"),
    "debug_btn": ("DSP", "DSP", "DSP"),
    "scene": ("Scenes", "场景", "Сцены"),
    "option": ("Options", "选项", "Настройки"),
    "soft_version": ("Software", "软件版本", "Программа"),
    "inner_fw_version": ("Built-in firmware", "内置固件", "Встр. прошивка"),
    "version": (" firmware", " 固件", " прошивка"),
    "about": ("About", "关于", "О программе"),
    "about_caption": ("Car audio DSP control panel", "车载音频 DSP 控制面板", "Панель управления автомобильным DSP"),
    "web_address": ("https://example.com/kx-dsp-audio", "https://example.com/kx-dsp-audio",
                    "https://example.com/kx-dsp-audio"),
    "copyright": ("KX DSP Audio, for the KOV 4.8pin DSP amplifier", "KX DSP Audio，适用于 KOV 4.8pin DSP 功放",
                  "KX DSP Audio для усилителя KOV 4.8pin DSP"),
    "mutex_tips": ("KX DSP Audio is already running.", "KX DSP Audio 已在运行。", "KX DSP Audio уже запущена."),

    # connection and device switches
    "btn_disconnected": ("Disconnected", "未连接", "Не подключено"),
    "btn_connecting": ("Connecting…", "正在连接…", "Подключение…"),
    "btn_connected": ("Connected", "已连接", "Подключено"),
    "amp_on": ("Amp: ON", "功放：开", "Усилитель: вкл"),
    "amp_off": ("Amp: OFF", "功放：关", "Усилитель: выкл"),
    "rem_out1_on": ("REM 1: ON", "REM 1：开", "REM 1: вкл"),
    "rem_out1_off": ("REM 1: OFF", "REM 1：关", "REM 1: выкл"),
    "rem_out2_on": ("REM 2: ON", "REM 2：开", "REM 2: вкл"),
    "rem_out2_off": ("REM 2: OFF", "REM 2：关", "REM 2: выкл"),
    "btn_2ohm_spk": ("Load: 2 Ω", "负载：2 Ω", "Нагрузка: 2 Ом"),
    "btn_4ohm_spk": ("Load: 4 Ω", "负载：4 Ω", "Нагрузка: 4 Ом"),
    "device_connect_fail": ("Could not connect to the amplifier." + BR + "Check the USB cable and that the amplifier is powered.",
                            "无法连接功放。" + BR + "请检查 USB 线以及功放是否通电。",
                            "Не удалось подключиться к усилителю." + BR + "Проверьте кабель USB и питание усилителя."),
    "device_no_permission": ("The amplifier is connected, but this user may not open it." + BR +
                             "Install the udev rule 69-kx-dsp-audio.rules into /etc/udev/rules.d," + BR +
                             "run: sudo udevadm control --reload-rules && sudo udevadm trigger" + BR +
                             "and plug the amplifier in again.",
                             "功放已连接，但当前用户无权打开它。" + BR +
                             "请将 udev 规则 69-kx-dsp-audio.rules 安装到 /etc/udev/rules.d，" + BR +
                             "运行：sudo udevadm control --reload-rules && sudo udevadm trigger" + BR +
                             "然后重新插拔功放。",
                             "Усилитель подключён, но у этого пользователя нет прав на доступ к нему." + BR +
                             "Установите правило udev 69-kx-dsp-audio.rules в /etc/udev/rules.d," + BR +
                             "выполните: sudo udevadm control --reload-rules && sudo udevadm trigger" + BR +
                             "и переподключите усилитель."),
    "device_not_match": ("This amplifier model is not supported. Model:", "不支持此功放型号。型号：",
                         "Эта модель усилителя не поддерживается. Модель:"),
    "device_plugout": ("The amplifier was disconnected.", "功放已断开。", "Усилитель отключён."),
    "device_reboot": ("The amplifier is restarting and reconnects in a few seconds.", "功放正在重启，几秒后将自动重新连接。",
                      "Усилитель перезапускается и подключится через несколько секунд."),
    "device_status_unnormal": ("The amplifier is in firmware update mode." + BR + "Please update its firmware.",
                               "功放处于固件升级模式。" + BR + "请升级固件。",
                               "Усилитель в режиме обновления прошивки." + BR + "Обновите прошивку."),
    "dsp_is_off": ("The amplifier's DSP is switched off." + BR + "Switch the amplifier on and connect again.",
                   "功放的 DSP 已关闭。" + BR + "请打开功放后重新连接。",
                   "DSP усилителя выключен." + BR + "Включите усилитель и подключитесь снова."),
    "dsp_fw_new_tips": ("The amplifier's firmware v%d.%d is newer than the firmware this program carries (v%d.%d)." + BR +
                        "Please install the latest version of the program.",
                        "功放固件 v%d.%d 比本程序内置的固件 (v%d.%d) 更新。" + BR + "请安装最新版本的程序。",
                        "Прошивка усилителя v%d.%d новее прошивки, встроенной в программу (v%d.%d)." + BR +
                        "Установите последнюю версию программы."),
    "edit_not_sent_tips": ("These changes did not reach the amplifier." + BR +
                           "Check the connection and set them again:",
                           "以下更改未能发送到功放。" + BR + "请检查连接后重新设置：",
                           "Эти изменения не дошли до усилителя." + BR + "Проверьте подключение и задайте их снова:"),
    "read_incomplete": ("Some settings could not be read from the amplifier;" + BR +
                        "the panel may show them otherwise than the amplifier holds them. Connect again to read them.",
                        "部分设置未能从功放读取，" + BR + "面板显示的可能与功放中的不同。请重新连接以再次读取。",
                        "Некоторые настройки не удалось прочитать из усилителя;" + BR +
                        "панель может показывать их не так, как они заданы в усилителе. Подключитесь снова, чтобы прочитать их."),
    "transfer_incomplete": ("The settings were only partly written to the amplifier." + BR +
                            "Connect it again and repeat the transfer.",
                            "设置只有部分写入了功放。" + BR + "请重新连接功放后再次传输。",
                            "Настройки записаны в усилитель лишь частично." + BR +
                            "Подключите его снова и повторите передачу."),

    # a setting named in a message; %s the output(s), for a band first the band, then the output
    "setting_main_mute": ("Main mute", "主静音", "Общее отключение звука"),
    "setting_out_gain": ("Gain of output %s", "输出 %s 的增益", "Усиление выхода %s"),
    "setting_out_mute": ("Mute of output %s", "输出 %s 的静音", "Отключение звука выхода %s"),
    "setting_out_phase": ("Phase of output %s", "输出 %s 的相位", "Фаза выхода %s"),
    "setting_out_delay": ("Delay of output %s", "输出 %s 的延时", "Задержка выхода %s"),
    "setting_out_role": ("Speaker role of output %s", "输出 %s 的声道角色", "Роль выхода %s"),
    "setting_out_band": ("EQ band %s of output %s", "第 %s 段均衡（输出 %s）", "Полоса эквалайзера %s выхода %s"),
    "setting_out_bypass": ("EQ bypass of output %s", "输出 %s 的均衡旁通", "Обход эквалайзера выхода %s"),
    "setting_out_hpf": ("High-pass filter of output %s", "输出 %s 的高通滤波", "ФВЧ выхода %s"),
    "setting_out_lpf": ("Low-pass filter of output %s", "输出 %s 的低通滤波", "ФНЧ выхода %s"),
    "setting_out_eq_reset": ("EQ reset of output %s", "输出 %s 的均衡复位", "Сброс эквалайзера выхода %s"),
    "setting_out_routing": ("Input routing of output %s", "输出 %s 的输入分配", "Маршрутизация входов на выход %s"),
    "setting_out_mix_level": ("Input mix level of output %s", "输出 %s 的输入混音电平",
                              "Уровень смешивания входов на выходе %s"),
    "setting_input_phase": ("Input phase", "输入相位", "Фаза входа"),
    "setting_cross_mix": ("Second source mix", "副音源混合", "Смешивание со вторым источником"),
    "setting_link": ("Output link", "输出联动", "Связка выходов"),
    "setting_lock": ("Speaker role lock", "声道角色锁定", "Блокировка ролей"),
    "setting_bridge": ("Output bridging", "输出桥接", "Мостовое включение выходов"),
    "setting_amp": ("Amplifier on/off", "功放开关", "Включение усилителя"),
    "setting_rem_out": ("Remote outputs", "遥控输出", "Выходы REM"),
    "setting_load": ("Speaker load", "喇叭阻抗", "Сопротивление нагрузки"),
    "setting_acc": ("ACC delay", "ACC 延时", "Задержка ACC"),
    "setting_memory": ("DSP memory word", "DSP 内存数据", "Слово памяти DSP"),
    "setting_other": ("Setting %s", "设置 %s", "Параметр %s"),

    # levels and outputs
    "input_source": ("Input source", "输入源", "Источник сигнала"),
    "channel_select": ("Channels", "通道", "Каналы"),
    "main_volume": ("Main volume", "主音量", "Общая громкость"),
    "mute": ("Mute", "静音", "Mute"),
    "acc_delay": ("ACC delay, s", "ACC 延时（秒）", "Задержка ACC, с"),
    "output_management": ("Speaker roles", "输出声道管理", "Роли выходов"),
    "link_output": ("Link L/R", "左右联动", "Связать Л/П"),
    "lock_output": ("Lock roles", "锁定声道", "Блокировка"),
    "reset_output": ("Reset speaker roles", "重置输出声道", "Сброс ролей выходов"),
    "outputs": ("Outputs", "输出通道", "Выходы"),
    "delay_unit": ("Delay unit", "延时单位", "Ед. задержки"),
    "input_mixer": ("Input mixer…", "输入混音…", "Микшер входов…"),
    "input_mixer_title": ("Input mixer", "输入混音", "Микшер входов"),
    "delay": ("Delay", "延时", "Задержка"),
    "sync": ("Sync", "同步", "Синх"),
    "positive_phase": ("0°", "正相", "0°"),
    "reverse phase": ("180°", "反相", "180°"),
    "speaker_delay": ("Speaker delay", "扬声器延时", "Задержка динамиков"),
    "editing_output": ("Editing", "当前", "Текущий"),
    "unit_ms": ("ms", "ms", "мс"),
    "unit_cm": ("cm", "cm", "см"),
    "unit_in": ("in", "in", "дюйм"),
    "unit_hz": ("Hz", "Hz", "Гц"),
    "unit_db": ("dB", "dB", "дБ"),
    "axis_plus10": ("+10 dB", "+10 dB", "+10 дБ"),
    "axis_zero": ("0 dB", "0 dB", "0 дБ"),
    "axis_minus10": ("−10 dB", "−10 dB", "−10 дБ"),
    "in_1": ("1", "1", "1"),
    "in_2": ("2", "2", "2"),
    "in_3": ("3", "3", "3"),
    "in_4": ("4", "4", "4"),
    "not_linkable_tips": ("No pair of outputs can be linked." + BR +
                          "First give two outputs of the same group mirrored roles, for example the front left and the front right tweeter.",
                          "没有可以联动的输出。" + BR + "请先为同一组中的两个输出设置左右对称的声道，例如前左高音和前右高音。",
                          "Нет пар выходов для связывания." + BR +
                          "Сначала назначьте двум выходам одной группы зеркальные роли, например ФЛ ВЧ и ФП ВЧ."),
    "link_tips": ("Link the left and right outputs of each pair." + BR + "Which side's settings should be copied?",
                  "将每对左右输出联动。" + BR + "要复制哪一侧的设置？",
                  "Связать левый и правый выходы каждой пары." + BR + "Настройки какой стороны скопировать?"),
    "copy_left_to_right": ("Copy left to right", "左侧复制到右侧", "Копировать левый в правый"),
    "copy_right_to_left": ("Copy right to left", "右侧复制到左侧", "Копировать правый в левый"),
    "lock_output_tips": ("Lock the speaker roles of all outputs?", "锁定所有输出的声道设置？", "Заблокировать роли всех выходов?"),
    "unlock_output_tips": ("Unlock the speaker roles?" + BR + "Linked outputs are unlinked as well.",
                           "解除声道锁定？" + BR + "联动的输出也将解除联动。",
                           "Разблокировать роли выходов?" + BR + "Связь выходов тоже будет снята."),
    "empty_output_tips": ("Reset the speaker roles of all outputs?" + BR +
                          "Defaults: the factory assignment. Clear all: every output unassigned.",
                          "重置所有输出的声道？" + BR + "默认：恢复出厂分配。全部清空：所有输出均不分配。",
                          "Сбросить роли всех выходов?" + BR +
                          "По умолчанию: заводское назначение. Очистить все: выходы без ролей."),
    "factory_default_tips": ("Reset the amplifier to its factory settings?" + BR + "All its settings and stored scenes are lost.",
                             "将功放恢复出厂设置？" + BR + "所有设置和已保存的场景都将丢失。",
                             "Сбросить усилитель к заводским настройкам?" + BR + "Все настройки и сохранённые сцены будут потеряны."),

    # crossover and equaliser
    "hpf": ("HPF", "高通", "ФВЧ"),
    "lpf": ("LPF", "低通", "ФНЧ"),
    "filter_type_default": ("Default", "默认", "Стандарт"),
    "butterworth": ("Butterworth", "巴特沃斯", "Баттерворт"),
    "linkwitz_riley": ("Linkwitz-Riley", "林克维茨-瑞利", "Линквиц-Райли"),
    "bessel": ("Bessel", "贝塞尔", "Бессель"),
    "slope_0": ("Off", "关", "Выкл"),
    "band_q": ("Q", "Q", "Q"),
    "band_on": ("On", "开", "Вкл"),
    "geq_mode": ("Mode: GEQ", "模式：GEQ", "Режим: GEQ"),
    "peq_mode": ("Mode: PEQ", "模式：PEQ", "Режим: PEQ"),
    "geq_mode_tips": ("Switch to the graphic equaliser?" + BR + "Band frequencies and Q become fixed.",
                      "切换到图示均衡？" + BR + "频点和 Q 值将固定。",
                      "Перейти к графическому эквалайзеру?" + BR + "Частоты и добротность полос станут фиксированными."),
    "peq_mode_tips": ("Switch to the parametric equaliser?" + BR + "Band frequencies and Q become editable.",
                      "切换到参量均衡？" + BR + "频点和 Q 值将可以修改。",
                      "Перейти к параметрическому эквалайзеру?" + BR + "Частоты и добротность полос можно будет менять."),
    "bypass_eq": ("Bypass EQ", "旁通均衡", "Обход EQ"),
    "restore_eq": ("Restore EQ", "恢复均衡", "Вернуть EQ"),
    "reset_eq": ("Reset EQ", "重置均衡", "Сброс EQ"),
    "all_bypass": ("Equaliser flat", "均衡已旁通", "Эквалайзер выключен"),
    "bypass_all_eq_tips": ("Bypass the whole equaliser of this output?" + BR + "The band settings are kept.",
                           "旁通此输出的全部均衡？" + BR + "各频段设置将保留。",
                           "Отключить весь эквалайзер этого выхода?" + BR + "Настройки полос сохранятся."),
    "restore_all_eq_tips": ("Play the stored equaliser settings of this output again?", "恢复此输出已保存的均衡设置？",
                            "Снова включить сохранённые настройки эквалайзера этого выхода?"),
    "reset_all_eq_tips": ("Reset every equaliser band of this output to flat?", "将此输出的所有均衡频段重置为平直？",
                          "Сбросить все полосы эквалайзера этого выхода?"),

    # input sources and mixer
    "source_opt": ("Optical", "光纤", "Оптика"),
    "source_coax": ("Coaxial", "同轴", "Коаксиал"),
    "source_bt": ("Bluetooth", "蓝牙", "Bluetooth"),
    "source_aux": ("AUX", "AUX", "AUX"),
    "source_low": ("Low level", "低电平", "Низкий уровень"),
    "source_hi": ("High level", "高电平", "Высокий уровень"),
    "source_dmp": ("DMP", "DMP", "DMP"),
    "source_udp": ("UDP", "UDP", "UDP"),
    "source_scp": ("SCP", "SCP", "SCP"),
    "input": ("Input", "输入", "Вход"),
    "input_phase": ("Phase", "相位", "Фаза"),
    "phase_180": ("180°", "180°", "180°"),
    "cross_mix": ("Second source", "副音源混合", "Второй источник"),
    "gain": ("Gain", "增益", "Усиление"),
    "mix_none": ("None", "无", "Нет"),

    # speaker roles: menu texts and button labels
    "speaker_role": ("Speaker role", "扬声器声道", "Роль динамика"),
    "empty": ("Unassigned", "未分配", "Не задан"),
    "front": ("Front", "前声道", "Фронт"),
    "rear": ("Rear", "后声道", "Тыл"),
    "center": ("Centre", "中置", "Центр"),
    "subwoofer": ("Subwoofer", "超低音", "Сабвуфер"),
    "left": ("Left", "左", "Левый"),
    "right": ("Right", "右", "Правый"),
    "tweeter": ("Tweeter", "高音", "ВЧ (твитер)"),
    "midrange": ("Midrange", "中音", "СЧ (мидрейндж)"),
    "woofer": ("Woofer", "低音", "НЧ (вуфер)"),
    "midrange_tweeter": ("Midrange + tweeter", "中高音", "СЧ + ВЧ"),
    "midrange_woofer": ("Woofer + midrange", "中低音", "НЧ + СЧ"),
    "full": ("Full range", "全频", "Широкополосный"),
    "left_subwoofer": ("Left subwoofer", "左超低音", "Левый сабвуфер"),
    "right_subwoofer": ("Right subwoofer", "右超低音", "Правый сабвуфер"),
    "left_subwoofer_freq": ("Sub left", "左超低音", "Саб левый"),
    "right_subwoofer_freq": ("Sub right", "右超低音", "Саб правый"),
    "subwoofer_freq": ("Subwoofer", "超低音", "Сабвуфер"),
    "center_tweeter": ("C tweeter", "中置高音", "Ц ВЧ"),
    "center_woofer": ("C woofer", "中置低音", "Ц НЧ"),
    "center_full": ("C full", "中置全频", "Ц ШП"),

    # option and scene menus, scenes
    "firmware_upgrade": ("Firmware update…", "固件升级…", "Обновление прошивки…"),
    "reset_default": ("Factory reset…", "恢复出厂设置…", "Заводские настройки…"),
    "language": ("Language", "语言", "Язык"),
    "language_en": ("English", "English", "English"),
    "language_cn": ("简体中文", "简体中文", "简体中文"),
    "language_ru": ("Русский", "Русский", "Русский"),
    "load_scene": ("Load scene", "加载场景", "Загрузить сцену"),
    "save_as_scene": ("Save scene as", "场景另存为", "Сохранить сцену"),
    "delete_scene": ("Delete scene", "删除场景", "Удалить сцену"),
    "load_scene_file": ("Load scene from file…", "从文件加载场景…", "Загрузить сцену из файла…"),
    "save_scene_file": ("Save scene to file…", "保存场景到文件…", "Сохранить сцену в файл…"),
    "load_whole_file": ("Load all scenes from file…", "从文件加载全部配置…", "Загрузить все сцены из файла…"),
    "save_whole_file": ("Save all scenes to file…", "保存全部配置到文件…", "Сохранить все сцены в файл…"),
    "undo": ("Undo (Ctrl+Z)", "撤销 (Ctrl+Z)", "Отменить (Ctrl+Z)"),
    "redo": ("Redo (Ctrl+Shift+Z)", "重做 (Ctrl+Shift+Z)", "Повторить (Ctrl+Shift+Z)"),
    "store_a": ("Store as A", "存为 A", "Запомнить как A"),
    "store_b": ("Store as B", "存为 B", "Запомнить как B"),
    "recall_a": ("Switch to A", "切换到 A", "Переключить на A"),
    "recall_b": ("Switch to B", "切换到 B", "Переключить на B"),
    "tuning_stored": ("Stored as %s", "已存为 %s", "Запомнено как %s"),
    "tuning_switched": ("%s: %d cmd, %d ms", "%s：%d 条命令，%d 毫秒", "%s: %d ком., %d мс"),
    "scene_no": ("Scene", "场景", "Сцена"),
    "scene_name_col": ("Name", "名称", "Имя"),
    "scene_name": ("Scene name", "场景名称", "Имя сцены"),
    "scene_name_tips": ("Up to 7 characters", "最多 7 个字符", "Не более 7 символов"),
    "load_scene_tips1": ("Load scene %d \"%s\"?" + BR + "The current settings are replaced.",
                         "加载场景 %d “%s”？" + BR + "当前设置将被替换。",
                         "Загрузить сцену %d «%s»?" + BR + "Текущие настройки будут заменены."),
    "load_scene_tips2": ("Scene %d has no name." + BR + "Load it anyway?",
                         "场景 %d 没有名称。" + BR + "仍然加载？",
                         "У сцены %d нет имени." + BR + "Всё равно загрузить?"),
    "save_scene_overwrite": ("Scene %d is already stored." + BR + "Overwrite it?",
                             "场景 %d 已存在。" + BR + "是否覆盖？",
                             "Сцена %d уже сохранена." + BR + "Перезаписать её?"),
    "same_name_tips": ("The name \"%s\" is already used by scene %d (\"%s\")." + BR + "Please choose another name.",
                       "名称“%s”已被场景 %d（“%s”）使用。" + BR + "请换一个名称。",
                       "Имя «%s» уже занято сценой %d («%s»)." + BR + "Выберите другое имя."),
    "save_scene_ok": ("The scene was stored in the amplifier.", "场景已保存到功放。", "Сцена сохранена в усилителе."),
    "profile_save_ok": ("The file was saved.", "文件已保存。", "Файл сохранён."),
    "profile_create_error": ("The file could not be written.", "无法写入文件。", "Не удалось записать файл."),
    "profile_open_error": ("The file could not be opened.", "无法打开文件。", "Не удалось открыть файл."),
    "profile_load_error": ("The file is not a valid settings file.", "此文件不是有效的设置文件。",
                           "Файл не является файлом настроек."),
    "software_not_match": ("This file was made for another amplifier model.", "此文件适用于其他功放型号。",
                           "Файл создан для другой модели усилителя."),

    # firmware update
    "force_update_title": ("Firmware update", "固件升级", "Обновление прошивки"),
    "update_fw_title": ("Firmware update", "固件升级", "Обновление прошивки"),
    "mcu_firmware": ("Firmware:", "固件：", "Прошивка:"),
    "factory_after_update": ("Restore factory settings after the update", "升级后恢复出厂设置",
                             "Заводские настройки после обновления"),
    "begin_update": ("Start update", "开始升级", "Обновить"),
    "update": ("Update", "升级", "Обновить"),
    "browse": ("Browse…", "浏览…", "Обзор…"),
    "choose_fw_file": ("Firmware file (KOV48U_MCU_UPG.bin)", "固件文件 (KOV48U_MCU_UPG.bin)",
                       "Файл прошивки (KOV48U_MCU_UPG.bin)"),
    "update_ready": ("Keep the amplifier connected and powered during the update.", "升级期间请保持功放连接并通电。",
                     "Во время обновления не отключайте усилитель и его питание."),
    "update_tips": ("The amplifier's firmware v%d.%d is older than v%d.%d." + BR + "Update the firmware now?",
                    "功放固件 v%d.%d 低于 v%d.%d。" + BR + "现在升级固件？",
                    "Прошивка усилителя v%d.%d старше v%d.%d." + BR + "Обновить прошивку сейчас?"),
    "update_check_mcu": ("Checking the amplifier…", "正在检查功放…", "Проверка усилителя…"),
    "update_start_mcu": ("Updating the firmware. Do not unplug the amplifier.", "正在升级固件，请勿断开功放。",
                         "Идёт обновление прошивки. Не отключайте усилитель."),
    "update_progress_mcu": ("Updating the firmware: %d%%", "正在升级固件：%d%%", "Обновление прошивки: %d%%"),
    "update_no_file": ("No firmware file.", "没有固件文件。", "Нет файла прошивки."),
    "update_fail": ("The update failed.", "升级失败。", "Обновление не удалось."),
    "update_finish": ("The update is complete.", "升级完成。", "Обновление завершено."),
    "update_factory": ("Restoring the factory settings…", "正在恢复出厂设置…", "Восстановление заводских настроек…"),
    "update_factory_reboot": ("Factory settings restored; the amplifier restarts.", "已恢复出厂设置，功放正在重启。",
                              "Заводские настройки восстановлены, усилитель перезапускается."),
    "please_update_again": ("The update did not complete. Please try again.", "升级未完成，请重试。",
                            "Обновление не завершено. Попробуйте ещё раз."),
    "please_plug_out_and_in": ("Unplug the amplifier's USB cable and plug it in again to finish.",
                               "请拔下功放的 USB 线再重新插上以完成升级。",
                               "Отключите кабель USB усилителя и подключите снова, чтобы завершить."),
    "load_fw_fail": ("The firmware file could not be prepared." + BR + "Choose a valid firmware file.",
                     "无法准备固件文件。" + BR + "请选择有效的固件文件。",
                     "Не удалось подготовить файл прошивки." + BR + "Выберите правильный файл прошивки."),
    "loading_fw": ("Preparing the firmware…", "正在准备固件…", "Подготовка прошивки…"),

    # small dialogs
    "loading": ("Please wait…", "请稍候…", "Подождите…"),
    "loading_countdown": ("The amplifier is storing the scenes: %d s", "功放正在保存场景：%d 秒", "Усилитель сохраняет сцены: %d с"),
    "mem_title": ("DSP memory", "DSP 内存", "Память DSP"),
    "mem_addr": ("Address", "地址", "Адрес"),
    "mem_data": ("Data", "数据", "Данные"),
    "read": ("Read", "读取", "Прочитать"),
    "write": ("Write", "写入", "Записать"),
}

# Families of tokens that differ only by a number.
for i in range(1, 9):
    TEXTS["out_%d" % i] = ("OUT %d" % i, "输出 %d" % i, "ВЫХ %d" % i)
for p in range(4):
    a, b = 2 * p + 1, 2 * p + 2
    TEXTS["bridge_%d" % p] = ("Bridge %d+%d" % (a, b), "桥接 %d+%d" % (a, b), "Мост %d+%d" % (a, b))
for i in range(1, 11):
    TEXTS["scene_row_%d" % i] = ("Scene %d" % i, "场景 %d" % i, "Сцена %d" % i)
for i in range(1, 9):
    TEXTS["slope_%d" % i] = ("%d dB/oct" % (6 * i), "%ddB/倍频程" % (6 * i), "%d дБ/окт" % (6 * i))
for src, en, cn, ru, n in (("opt", "Optical", "光纤", "Оптика", 2), ("bt", "Bluetooth", "蓝牙", "Bluetooth", 2),
                           ("aux", "AUX", "AUX", "AUX", 2), ("hi", "High level", "高电平", "Высокий", 4),
                           ("udp", "UDP", "UDP", "UDP", 2), ("scp", "SCP", "SCP", "SCP", 2)):
    for c in range(1, n + 1):
        if n == 2:
            TEXTS["mix_%s_%d" % (src, c)] = ("%s %s" % (en, "LR"[c - 1]), "%s %s" % (cn, "左右"[c - 1]),
                                             "%s %s" % (ru, "ЛП"[c - 1]))
        else:
            TEXTS["mix_%s_%d" % (src, c)] = ("%s %d" % (en, c), "%s %d" % (cn, c), "%s %d" % (ru, c))
for side, en, cn, ru in (("left", "FL", "前左", "ФЛ"), ("right", "FR", "前右", "ФП")):
    TEXTS["front_%s_tweeter" % side] = ("%s tweeter" % en, "%s高音" % cn, "%s ВЧ" % ru)
    TEXTS["front_%s_midrange" % side] = ("%s midrange" % en, "%s中音" % cn, "%s СЧ" % ru)
    TEXTS["front_%s_woofer" % side] = ("%s woofer" % en, "%s低音" % cn, "%s НЧ" % ru)
    TEXTS["front_%s_mid_twee" % side] = ("%s mid+tw" % en, "%s中高音" % cn, "%s СЧ+ВЧ" % ru)
    TEXTS["front_%s_mid_woof" % side] = ("%s wf+mid" % en, "%s中低音" % cn, "%s НЧ+СЧ" % ru)
    TEXTS["front_%s_full" % side] = ("%s full" % en, "%s全频" % cn, "%s ШП" % ru)
for side, en, cn, ru in (("left", "RL", "后左", "ТЛ"), ("right", "RR", "后右", "ТП")):
    TEXTS["rear_%s_tweeter" % side] = ("%s tweeter" % en, "%s高音" % cn, "%s ВЧ" % ru)
    TEXTS["rear_%s_woofer" % side] = ("%s woofer" % en, "%s低音" % cn, "%s НЧ" % ru)
    TEXTS["rear_%s_full" % side] = ("%s full" % en, "%s全频" % cn, "%s ШП" % ru)

# measurements and the automatic EQ
TEXTS.update({
    "auto_eq": ("Auto EQ…", "自动均衡…", "Автоэквалайзер…"),
    "auto_eq_title": ("Measurement and auto EQ", "测量与自动均衡", "Измерение и автоэквалайзер"),
    "measurement": ("Measurement", "测量", "Измерение"),
    "import": ("Import…", "导入…", "Импорт…"),
    "clear": ("Clear", "清除", "Очистить"),
    "target": ("Target", "目标", "Цель"),
    "target_flat": ("Flat", "平直", "Ровная"),
    "target_file": ("From file", "来自文件", "Из файла"),
    "fit_range": ("Range", "范围", "Диапазон"),
    "range_to": ("to", "至", "до"),
    "smoothing": ("Smoothing", "平滑", "Сглаживание"),
    "smoothing_none": ("None", "无", "Нет"),
    "smoothing_3": ("1/3 octave", "1/3 倍频程", "1/3 октавы"),
    "smoothing_6": ("1/6 octave", "1/6 倍频程", "1/6 октавы"),
    "smoothing_12": ("1/12 octave", "1/12 倍频程", "1/12 октавы"),
    "fit_mode": ("Bands", "频段", "Полосы"),
    "fit_geq": ("GEQ: gains", "GEQ：增益", "GEQ: усиления"),
    "fit_peq": ("PEQ: all", "PEQ：全部", "PEQ: все"),
    "peq_bands": ("Count", "数量", "Число"),
    "max_boost": ("Max boost", "最大提升", "Макс. подъём"),
    "preview_fit": ("Fit", "计算", "Подобрать"),
    "apply_fit": ("Apply", "应用", "Применить"),
    "auto_eq_none": ("Import a measurement of the output being edited.", "请导入当前输出的测量数据。",
                     "Импортируйте измерение редактируемого выхода."),
    "auto_eq_now": ("Now %.1f dB RMS from the target.", "当前与目标相差 %.1f dB RMS。",
                    "Сейчас %.1f дБ RMS от цели."),
    "auto_eq_result": ("Fit: %.1f dB → %.1f dB RMS. Apply to keep it.", "计算结果：%.1f dB → %.1f dB RMS。应用后生效。",
                       "Подбор: %.1f дБ → %.1f дБ RMS. Примените, чтобы сохранить."),
    "auto_eq_dips": ("%d deep dip(s) left alone (shaded): a boost cannot fill them.",
                     "%d 个深谷未处理（阴影）：提升无法填平。",
                     "Глубоких провалов без коррекции (затенены): %d, подъём их не заполнит."),
    "auto_eq_applied": ("Applied to the amplifier.", "已应用到功放。", "Применено к усилителю."),
    "auto_eq_error": ("Cannot use it:", "无法使用：", "Нельзя использовать:"),
    "measure_session_error": ("The measurements saved with this profile could not be read:",
                              "无法读取与此配置一起保存的测量数据：",
                              "Не удалось прочитать измерения, сохранённые с профилем:"),
})

LANGS = (("lan_en.xml", 0), ("lan_cn.xml", 1), ("lan_ru.xml", 2))


def attr(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace("\"", "&quot;")


def render(col):
    lines = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
             "<!-- Generated by tools/gen_skin_languages.py from one table for all three languages. -->",
             "<Language>"]
    for token in sorted(TEXTS):
        lines.append("  <Text id=\"%s\" value=\"%s\"/>" % (attr("${%s}" % token), attr(TEXTS[token][col])))
    lines.append("</Language>")
    return "\n".join(lines) + "\n"


def check():
    """Exit status 1 when a language file differs from what the table makes (edited by hand)."""
    stale = []
    for fname, col in LANGS:
        try:
            with open(os.path.join(OUT, fname), encoding="utf-8") as f:
                current = f.read()
        except OSError:
            current = None
        if current != render(col):
            stale.append(fname)
    for fname in stale:
        print("skin/lan/%s differs from tools/gen_skin_languages.py: put the text in the table and regenerate"
              % fname)
    return 1 if stale else 0


def main():
    os.makedirs(OUT, exist_ok=True)
    for fname, col in LANGS:
        with open(os.path.join(OUT, fname), "w", encoding="utf-8") as f:
            f.write(render(col))


if __name__ == "__main__":
    if sys.argv[1:] == ["--check"]:
        sys.exit(check())
    main()
