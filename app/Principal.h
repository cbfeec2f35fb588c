#pragma once

#include <QMainWindow>

class TdmA;
class QLabel;

// The main window: the hub from which every window opens. Closing it ends
// the program.
class TfPrincipal : public QMainWindow
{
    Q_OBJECT

public:
    explicit TfPrincipal(TdmA &dm, QWidget *parent = nullptr);

private:
    TdmA &m_dm;
    QLabel *m_resumo;
};
