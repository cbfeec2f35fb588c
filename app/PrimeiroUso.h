#pragma once

#include <QDialog>

class Prompt;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The first run of a user who has no Velto.ini anywhere: where the shop's
// data live. Either a database on this computer (a single workstation; made
// now, empty or with the demonstration data, unless the user's database file
// exists already) or a database on a Firebird server. The choice is written
// to the user's own Velto.ini, and the log-in follows with it.
class TfPrimeiroUso : public QDialog
{
    Q_OBJECT

public:
    // `ini` is the file to write (the user's own Velto.ini) and `banco` the
    // single-workstation database file.
    TfPrimeiroUso(Prompt &prompt, const QString &ini, const QString &banco, QWidget *parent = nullptr);

    const QString &ini() const { return m_ini; }
    // The password chosen for SYSDBA of the database made now (empty: the
    // built-in one), for the log-in that follows to propose.
    QString senha() const;

    void accept() override;

private:
    void atualizar();
    bool criarBancoLocal();

    Prompt &m_prompt;
    QString m_ini;
    QString m_banco;
    QRadioButton *rbLocal;
    QRadioButton *rbServidor;
    QLabel *lBanco;
    QCheckBox *cbDemonstracao;
    QLineEdit *eSenha;
    QLineEdit *eConfirmar;
    QLineEdit *eServidor;
    QLineEdit *eBancoDados;
    QPushButton *bOK;
};
