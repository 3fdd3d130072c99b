/* Quillmark default skin. "@skinpath" is replaced by the program's folder when it loads. */

QWidget {
    font-size: 12px;
    color: #202020;
}

QMainWindow, QDialog {
    background: #f0f0f0;
}

QLabel#TitleName {
    color: #ffffff;
    font-size: 15px;
    font-weight: bold;
    padding-top: 8px;
    background: transparent;
}

QPushButton {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfbfb, stop:1 #e2e2e2);
    border: 1px solid #9a9a9a;
    border-radius: 3px;
    padding: 3px 10px;
    min-height: 17px;
}
QPushButton:hover {
    border-color: #2f6fad;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e8f0f8);
}
QPushButton:pressed {
    background: #d3dfeb;
}
QPushButton:disabled {
    color: #9a9a9a;
    border-color: #c4c4c4;
    background: #ececec;
}

QLineEdit {
    background: #ffffff;
    border: 1px solid #a0a0a0;
    padding: 1px 3px;
    selection-background-color: #2f6fad;
    selection-color: #ffffff;
}
QLineEdit:focus {
    border-color: #2f6fad;
}
QLineEdit:read-only {
    background: #ececec;
}
QLineEdit:disabled, QComboBox:disabled {
    color: #9a9a9a;
    border-color: #c4c4c4;
    background: #ececec;
}

QComboBox {
    background: #ffffff;
    border: 1px solid #a0a0a0;
    padding: 1px 18px 1px 4px;
}
QComboBox::drop-down {
    border: none;
    width: 16px;
}
QComboBox::down-arrow {
    image: url(@skinpath/skin/default/image/arrow_down.png);
}

QCheckBox::indicator, QTableView::indicator {
    width: 13px;
    height: 13px;
    border: 1px solid #808080;
    background: #ffffff;
}
QCheckBox::indicator:checked, QTableView::indicator:checked {
    background: #2f6fad;
    border-color: #2f6fad;
    image: url(@skinpath/skin/default/image/check.png);
}

QTableView {
    background: #ffffff;
    alternate-background-color: #eef3f8;
    border: 1px solid #b8b8b8;
    selection-background-color: #2f6fad;
    selection-color: #ffffff;
}
QHeaderView::section {
    background: #505050;
    color: #ffffff;
    padding: 4px;
    border: none;
    border-right: 1px solid #6a6a6a;
}

QProgressBar {
    border: 1px solid #a0a0a0;
    background: #ffffff;
    text-align: center;
}
QProgressBar::chunk {
    background: #2f6fad;
}

QToolTip {
    background: #ffffe8;
    color: #202020;
    border: 1px solid #808080;
}

QFrame#msgboxex_frame QLabel#qt_msgbox_label {
    font-size: 13px;
}
