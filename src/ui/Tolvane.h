#pragma once
// The main window: frameless, a grey 1-pixel border, the HTML title bar on top and, below it,
// the device panel (left) and the network panel (right) side by side.
#include <QMainWindow>

class CMyMainTop;
class QHBoxLayout;

class Tolvane : public QMainWindow {
    Q_OBJECT
public:
    explicit Tolvane(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    CMyMainTop *mainTop() const { return pMainTop; }
    QWidget *leftPanel() const { return pLeftWidget; }
    QWidget *netParamPanel() const { return pNetParamWidget; }

public slots:
    void onHanderMove(int ndx, int ndy);

protected:
    void paintEvent(QPaintEvent *event) override;
    // The device panel may keep the window open (devices still being upgraded).
    void closeEvent(QCloseEvent *event) override;

private:
    void createPanels(QHBoxLayout *panelLayout);

    CMyMainTop *pMainTop;
    QWidget *pLeftWidget = nullptr;       // the device panel
    QWidget *pNetParamWidget = nullptr;   // the network panel
};
