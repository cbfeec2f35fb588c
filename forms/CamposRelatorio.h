#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QAction;
class QCheckBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QWidget;
class RecordSet;
class TdmA;
class TfCadastro;

// The fields the report dialogs share.

// A customer or seller chosen in a report dialog by code or by name: the
// code edit (digits, at most 10), the picker button with its key, and the
// name edit (at most 30), which also searches by name. Leaving an edit looks
// the other one up ("Não encontrou" keeps the focus there); the picker opens
// the party's window on the typed code and takes its current row; "Colar"
// (Ctrl+F2) copies the party window's current row while an edit has focus.
class SeletorCodigo : public QObject
{
    Q_OBJECT

public:
    struct Definicao {
        QString tabela;     // "CLIENTE", "VENDEDOR"
        QString sufixo;     // object names: eClienteCodigo, eClienteNome, aCliente
        QString rotulo;     // "&Cliente"
        QString dicaCodigo; // "Código Cliente"
        QString dicaNome;   // "Nome Cliente"
        QString tecla;      // the button's caption and key: "F3"
        // The party window and the record set it leaves its current row in.
        std::function<TfCadastro *(TdmA &)> janela;
        std::function<RecordSet &(TdmA &)> registros;
    };

    SeletorCodigo(QWidget &dono, TdmA &dm, Definicao definicao);

    QLineEdit *eCodigo;
    QLineEdit *eNome;
    QAction *acao;
    // The row of the dialog: code, button, name.
    QHBoxLayout *linha;
    // How the party window is shown (tests replace it).
    std::function<void(TfCadastro &)> mostrarModal;

    QString codigo() const;
    QString nome() const;
    void tomar(const QString &codigo, const QString &nome);
    // The look-up of leaving the code edit (`nome` false) or the name edit.
    void sair(bool nome);

signals:
    // The code changed (typed or taken).
    void codigoMudou();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tomarAtual();

    TdmA &m_dm;
    Definicao m_def;
};

// A period of a report dialog: each bound a date with its check box ("&Início",
// "&Fim"), applied only while checked; both dates in one column.
struct Periodo {
    QCheckBox *cbInicio;
    QDateEdit *dtpInicio;
    QCheckBox *cbFim;
    QDateEdit *dtpFim;
    QGridLayout *grade;

    Periodo(QWidget &dono, const QDate &inicio, const QDate &fim);
    std::optional<QDate> inicio() const;
    std::optional<QDate> fim() const;
};
