"""Small writer for Qt Designer .ui files with absolute geometry.

Used by the layout generators in this folder; kept free of any Qt import so the
generators run with a bare python3.
"""
from xml.sax.saxutils import escape, quoteattr

# One accent colour marks the output being edited everywhere in the panel.
ACCENT = "#f0b429"
WARN = "#e5484d"

THEME = """
* { color: #d7dce3; }
QWidget#%(root)s { background: #15181d; border: 1px solid #2f3640; }
QFrame[panel="true"] { background: #1c2027; border: 1px solid #2a3039; border-radius: 4px; }
QFrame[accentframe="true"] { background: %(accent)s; border: none; }
QLabel { background: transparent; }
QLabel[muted="true"] { color: #8a93a2; }
QLabel[accent="true"] { color: %(accent)s; }
QLabel[title="true"] { color: #f2f4f7; }
QPushButton, QComboBox {
  background: #262b33; border: 1px solid #3a414c; border-radius: 3px; padding: 0 2px; }
QPushButton:hover, QComboBox:hover { border-color: #6b7486; }
QPushButton:checked { background: %(accent)s; color: #14161a; border-color: %(accent)s; }
QPushButton:disabled { color: #5c6370; background: #1d2127; border-color: #2a3039; }
QPushButton[kind="mute"]:checked { background: %(warn)s; color: #ffffff; border-color: %(warn)s; }
QPushButton[kind="phase"]:checked { background: #4a7bd0; color: #ffffff; border-color: #4a7bd0; }
QPushButton[kind="onoff"] { background: #20252c; }
QPushButton[kind="onoff"]:checked { background: #2c6e49; color: #ffffff; border-color: #3d9a66; }
QPushButton[kind="speaker"] { background: #3a414c; border: 1px solid #8a93a2; border-radius: 3px; padding: 0; }
QPushButton[kind="speaker"]:checked { background: %(accent)s; border-color: #ffffff; }
QPushButton[kind="flat"] { background: transparent; border: none; color: #8a93a2; }
QPushButton[kind="flat"]:hover { color: #ffffff; }
QPushButton[kind="link"] { background: transparent; border: none; color: #6fa8ff; text-decoration: underline; }
QComboBox::drop-down { border: none; width: 14px; }
QComboBox QAbstractItemView { background: #1c2027; border: 1px solid #3a414c;
  selection-background-color: %(accent)s; selection-color: #14161a; }
QLineEdit {
  background: #0e1013; border: 1px solid #3a414c; border-radius: 2px; padding: 0 2px;
  selection-background-color: %(accent)s; selection-color: #14161a; }
QLineEdit:focus { border-color: %(accent)s; }
QLineEdit:disabled { color: #464c56; border-color: #252a31; }
QLineEdit[readOnly="true"] { color: #aab2bf; }
QCheckBox, QRadioButton { background: transparent; spacing: 4px; }
QCheckBox:disabled, QRadioButton:disabled { color: #5c6370; }
QCheckBox::indicator, QRadioButton::indicator { width: 12px; height: 12px;
  border: 1px solid #8a93a2; background: #0e1013; }
QRadioButton::indicator { border-radius: 6px; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background: %(accent)s; border-color: %(accent)s; }
QSlider { background: transparent; }
QSlider::groove:horizontal { height: 4px; background: #3a414c; border-radius: 2px; }
QSlider::sub-page:horizontal { background: %(accent)s; border-radius: 2px; }
QSlider::add-page:horizontal { background: transparent; }
QSlider::handle:horizontal { width: 8px; margin: -5px 0; background: #e6e9ee; border-radius: 2px; }
QSlider::groove:vertical { width: 4px; background: #3a414c; border-radius: 2px; }
QSlider::add-page:vertical { background: transparent; }
QSlider::sub-page:vertical { background: transparent; }
QSlider::handle:vertical { height: 8px; margin: 0 -5px; background: #e6e9ee; border-radius: 2px; }
QSlider::handle:disabled { background: #464c56; }
QProgressBar { background: #0e1013; border: 1px solid #3a414c; border-radius: 3px; text-align: center; }
QProgressBar::chunk { background: %(accent)s; }
QListWidget { background: #0e1013; border: 1px solid #3a414c; outline: none; }
QListWidget::item { border-bottom: 1px solid #20252c; }
QListWidget::item:selected { background: #2f3640; }
QMenu { background: #1c2027; border: 1px solid #3a414c; padding: 2px; }
QMenu::item { padding: 3px 18px 3px 24px; }
QMenu::item:selected { background: %(accent)s; color: #14161a; }
QMenu::item:disabled { color: #5c6370; }
"""


def theme(root):
    return THEME % {"root": root, "accent": ACCENT, "warn": WARN}


def _val(v):
    kind, x = v
    if kind == "string":
        return "<string notr=\"true\">%s</string>" % escape(x)
    if kind == "bool":
        return "<bool>%s</bool>" % ("true" if x else "false")
    if kind == "number":
        return "<number>%d</number>" % x
    if kind == "set":
        return "<set>%s</set>" % x
    if kind == "enum":
        return "<enum>%s</enum>" % x
    if kind == "font":
        inner = ""
        if "family" in x:
            inner += "<family>%s</family>" % escape(x["family"])
        if "pointsize" in x:
            inner += "<pointsize>%d</pointsize>" % x["pointsize"]
        if x.get("bold"):
            inner += "<bold>true</bold>"
        return "<font>%s</font>" % inner
    if kind == "size":
        return "<size><width>%d</width><height>%d</height></size>" % x
    raise ValueError(kind)


def S(x):
    return ("string", x)


BODY_FONT = ("font", {"family": "DejaVu Sans", "pointsize": 8})
MONO = ("font", {"family": "DejaVu Sans Mono", "pointsize": 8})
MONO_SMALL = ("font", {"family": "DejaVu Sans Mono", "pointsize": 7})
RIGHT = ("set", "Qt::AlignRight|Qt::AlignVCenter")
CENTER = ("set", "Qt::AlignCenter")
LEFT = ("set", "Qt::AlignLeft|Qt::AlignVCenter")


class W:
    """One widget: class, object name, geometry, Qt properties, dynamic properties."""

    def __init__(self, cls, name, geo=None, props=None, dyn=None, children=None, items=None):
        self.cls, self.name, self.geo = cls, name, geo
        self.props = dict(props or {})
        self.dyn = dict(dyn or {})
        self.children = list(children or [])
        self.items = list(items or [])  # combo box / list items: texts

    def add(self, *ws):
        self.children.extend(ws)
        return self

    def xml(self, ind):
        p = " " * ind
        out = ["%s<widget class=%s name=%s>" % (p, quoteattr(self.cls), quoteattr(self.name))]
        if self.geo:
            x, y, w, h = self.geo
            out.append("%s <property name=\"geometry\"><rect><x>%d</x><y>%d</y><width>%d</width>"
                       "<height>%d</height></rect></property>" % (p, x, y, w, h))
        props = dict(self.props)
        # Every widget carries its own font: the display scale then resizes each
        # font once, instead of relying on inheritance, which a style sheet on the
        # window breaks for widgets already polished.
        if "font" not in props:
            props["font"] = BODY_FONT
        for k, v in props.items():
            out.append("%s <property name=%s>%s</property>" % (p, quoteattr(k), _val(v)))
        for k, v in self.dyn.items():
            if not isinstance(v, tuple):
                v = S(str(v))
            out.append("%s <property name=%s stdset=\"0\">%s</property>" % (p, quoteattr(k), _val(v)))
        for it in self.items:
            out.append("%s <item><property name=\"text\">%s</property></item>" % (p, _val(S(it))))
        for c in self.children:
            out.append(c.xml(ind + 1))
        out.append("%s</widget>" % p)
        return "\n".join(out)


def ui_file(root, extra=""):
    return ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!-- Generated by tools/gen_skin_layouts.py; edit the generator, or edit here in Qt Designer"
            " and stop regenerating this file. -->\n"
            "<ui version=\"4.0\">\n <class>%s</class>\n%s\n%s <resources/>\n <connections/>\n</ui>\n"
            % (root.name, root.xml(1), extra))


def root_widget(name, w, h, title=None):
    props = {
        "font": BODY_FONT,
        "styleSheet": S(theme(name)),
    }
    if title:
        props["windowTitle"] = S(title)
    return W("QWidget", name, (0, 0, w, h), props)


# Convenience constructors -------------------------------------------------

def label(name, geo, text, align=None, **dyn):
    props = {"text": S(text)}
    if align:
        props["alignment"] = align
    return W("QLabel", name, geo, props, dyn)


def button(name, geo, text, checkable=False, checked=False, idx=None, kind=None, cls="QPushButton", **extra):
    props = {"text": S(text), "autoDefault": ("bool", False), "focusPolicy": ("enum", "Qt::StrongFocus")}
    if cls != "QPushButton":
        del props["autoDefault"]
    if checkable:
        props["checkable"] = ("bool", True)
    if checked:
        props["checked"] = ("bool", True)
    dyn = {}
    if idx is not None:
        dyn["userdata"] = str(idx)
    if kind:
        dyn["kind"] = kind
    dyn.update(extra)
    return W(cls, name, geo, props, dyn)


def edit(name, geo, text="", idx=None, mono=True, align=RIGHT, maxlen=None, readonly=False, small=False):
    props = {"text": S(text), "alignment": align}
    if mono:
        props["font"] = MONO_SMALL if small else MONO
    if maxlen:
        props["maxLength"] = ("number", maxlen)
    if readonly:
        props["readOnly"] = ("bool", True)
    dyn = {"userdata": str(idx)} if idx is not None else {}
    return W("QLineEdit", name, geo, props, dyn)


def slider(name, geo, lo, hi, value=0, step=1, vertical=False, idx=None):
    props = {
        "minimum": ("number", lo), "maximum": ("number", hi), "value": ("number", value),
        "singleStep": ("number", step), "pageStep": ("number", step * 10),
        "orientation": ("enum", "Qt::Vertical" if vertical else "Qt::Horizontal"),
    }
    dyn = {"userdata": str(idx)} if idx is not None else {}
    return W("QSlider", name, geo, props, dyn)


def combo(name, geo, items, idx=None, **dyn):
    d = {"userdata": str(idx)} if idx is not None else {}
    d.update(dyn)
    return W("QComboBox", name, geo, {"focusPolicy": ("enum", "Qt::StrongFocus")}, d, items=items)


def frame(name, geo, panel=True, visible=True, **dyn):
    props = {}
    if not visible:
        props["visible"] = ("bool", False)
    d = {"panel": ("bool", True)} if panel else {}
    d.update(dyn)
    return W("QFrame", name, geo, props, d)


def container(name, geo, visible=True, **dyn):
    props = {} if visible else {"visible": ("bool", False)}
    return W("QWidget", name, geo, props, dyn)


def hidden(w):
    w.props["visible"] = ("bool", False)
    return w
