#pragma once

#include <QDialog>


class QTextBrowser;
class QToolButton;

// The program's help, inside the program: the pages shipped with it, shown
// in a window of its own with "Voltar", "Avançar" and "Índice". One window
// serves every F1; it comes to the front at the page asked for.
class TfAjuda : public QDialog
{
    Q_OBJECT

public:
    explicit TfAjuda(QWidget *parent = nullptr);

    // The page of a help context (the index for 1 and for a context without a
    // page of its own), in the one help window, brought to the front.
    static TfAjuda *mostrar(int contexto);
    // The page's address for a context.
    static QUrl pagina(int contexto);

    QTextBrowser *navegador() const { return m_navegador; }

private:
    QTextBrowser *m_navegador;
    QToolButton *m_voltar;
    QToolButton *m_avancar;
};
