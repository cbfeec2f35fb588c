#pragma once

#include "data/Configuracao.h"
#include "forms/Dialogo.h"

#include <QList>
#include <QPair>

#include <array>
#include <functional>

class QComboBox;
class QLineEdit;
class QMenu;
class QValidator;
class TMaskEdit;

// "Configurar Sistema": the newsstand's name and address, the sender
// settings of e-mail, the messages of the reports, the folders and four
// switches, all kept in the configuration row. OK saves only what the user
// changed, in one statement, and the rest of the program then works with
// the new values. A save the server refuses is shown with its reason and
// the window stays open with what was typed.
class TfConfigurarSistema : public TfDialogo
{
    Q_OBJECT

public:
    explicit TfConfigurarSistema(TdmA &dm, QWidget *parent = nullptr);

    QLineEdit *eNomeBanca;
    QLineEdit *eContato;
    QLineEdit *eEndereco;
    QLineEdit *eNumero;
    QLineEdit *eComplemento;
    QLineEdit *eBairro;
    QLineEdit *eCidade;
    QComboBox *cbUF;
    TMaskEdit *meCEP;
    TMaskEdit *meFone1;
    TMaskEdit *meFone2;
    TMaskEdit *meFone3;
    TMaskEdit *meCNPJ;
    QLineEdit *eIE;
    QLineEdit *eEmail;
    QLineEdit *eSite;
    QLineEdit *eServidorSMTP;
    QLineEdit *eLogin;
    QLineEdit *eSenha;
    QLineEdit *ePorta;
    QComboBox *cbSSL;
    QLineEdit *eMensagem1;
    QLineEdit *eMensagem2;
    QLineEdit *eMensagem3;
    QLineEdit *eMensagem4;
    QLineEdit *ePastaBackup;
    QLineEdit *ePastaDocumentos;
    QLineEdit *ePastaCapa;

    QAction *aCNPJ;
    QAction *aPastaBackup;
    QAction *aPastaDocumentos;
    QAction *aPastaCapa;
    QAction *aFecharNota;
    QAction *aFecharCE;
    QAction *aDicas;
    QAction *aExpurgo;
    QMenu *pmConfigurar;

    // The folder dialog: the chosen folder, or empty when cancelled. Starts
    // at `inicio`; tests answer it.
    std::function<QString(const QString &titulo, const QString &inicio)> escolherPasta;

    // What OK would save now: the changed fields by column.
    AlteracoesConfiguracao alteracoes() const;

    void aCEPExecute();
    void aCNPJExecute();
    void aRotaExecute();
    void meCNPJEnter();
    void meCNPJExit();

protected:
    void aOKExecute() override;
    // OK closes the window after a save, whatever the main window's
    // "Retornar Janela Anterior" says.
    bool permanecerAberto() const override { return false; }
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void mostrarChaves();
    void escolher(QLineEdit *edit, const QString &titulo);

    // A switch of the pop-up menu, its column and its change flag.
    struct Chave {
        QAction *acao = nullptr;
        ColunaConfiguracao coluna{};
        bool alterada = false;
    };
    Chave &chave(const QAction *acao);

    Configuracao m_lida;
    // The edits of text columns (masked ones included), with their column.
    QList<QPair<ColunaConfiguracao, QLineEdit *>> m_textos;
    // The six change flags: the state, the SSL choice and the four switches.
    bool m_alteradoUF = false;
    bool m_alteradoSSL = false;
    std::array<Chave, 4> m_chaves;
    bool m_mostrada = false;
    QValidator *m_cnpjDigitos = nullptr;
};
