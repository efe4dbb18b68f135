"""Where the windows put their controls, in client pixels at 100 % (the SetBounds calls of
ui/Unit1.cpp and ui/Unit2.cpp), and the points the tests click on them."""
from collections import namedtuple

Bounds = namedtuple("Bounds", "left top width height")

MAIN_CONTROLS = {
    "RadioButton3": Bounds(16, 16, 113, 17),  # サブリミナル集中
    "RadioButton1": Bounds(16, 40, 89, 17),  # 時計表示
    "RadioButton2": Bounds(16, 64, 89, 17),  # PC起動時間
    "Button1": Bounds(224, 8, 75, 25),  # スロー
    "Button2": Bounds(224, 48, 75, 25),  # ファスト
    "Button3": Bounds(224, 88, 75, 25),  # 終了
    "Button4": Bounds(144, 40, 65, 41),  # 設定
}
SETTINGS_CONTROLS = {
    "Edit2": Bounds(16, 40, 233, 20),  # 表示文字 1
    "Edit3": Bounds(16, 64, 233, 20),  # 表示文字 2
    "Edit4": Bounds(16, 88, 233, 20),  # 表示文字 3
    "Button3": Bounds(16, 144, 75, 25),  # 文字色（上）
    "Button4": Bounds(104, 144, 73, 25),  # 文字色（下）
    "Button1": Bounds(192, 144, 81, 25),  # 背景色選択
    "Button2": Bounds(176, 232, 89, 41),  # 設定完了
}

# A radio button is clicked on its round indicator, this far in from its left edge; a text field
# this far in, well inside its text.
INDICATOR_INSET = 10
TEXT_INSET = 100


def centre(bounds, scale=1):
    """The middle of a control (half-sizes rounded down), in pixels at that scale."""
    return (bounds.left + bounds.width // 2) * scale, (bounds.top + bounds.height // 2) * scale


def inset(bounds, pixels, scale=1):
    """A point that many pixels in from the control's left edge, half-way down."""
    return (bounds.left + pixels) * scale, (bounds.top + bounds.height // 2) * scale


def indicator(bounds, scale=1):
    """A radio button's round indicator."""
    return inset(bounds, INDICATOR_INSET, scale)


def in_text(bounds, scale=1):
    """A point inside a text field's text."""
    return inset(bounds, TEXT_INSET, scale)
