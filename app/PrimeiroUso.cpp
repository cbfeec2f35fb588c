/*
 * Runs the first-run dialog that records where the shop's data live: a database file on this
 * computer or a database on a Firebird server. The constructor builds one section per radio
 * button, and each section's form is enabled only while its button is checked. atualizar decides
 * whether OK can be pressed. The overridden accept creates the local file through criarBancoLocal
 * when it does not exist yet, then writes the choice under the group "FB" of the ini file. Only
 * after that succeeds does it close the dialog, and senha() then hands the chosen password to the
 * log-in.
 */
#include "app/PrimeiroUso.h"

#include "data/ModuloDados.h"
#include "data/BancoNovo.h"
#include "base/Erro.h"
#include "data/Ini.h"
#include "base/Progresso.h"
#include "base/Prompt.h"
#include "db/Connection.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfPrimeiroUso::TfPrimeiroUso(Prompt &prompt, const QString &ini, const QString &banco, QWidget *parent)
    : QDialog(parent)
    , m_prompt(prompt)
    , m_ini(ini)
    , m_banco(banco)
{
    setObjectName(QStringLiteral("fPrimeiroUso"));
    setWindowTitle(QStringLiteral("Bem-vindo ao Velto"));
    // Checked once, when the dialog is built: the label wording and the hidden rows follow this
    // value, while accept checks the file again when OK is pressed.
    const bool existe = QFileInfo::exists(banco);

    auto *texto = new QLabel(QStringLiteral("Este é o primeiro uso do Velto por este usuário.\n"
                                            "Onde ficam os dados da banca?"),
                             this);

    rbLocal = new QRadioButton(QStringLiteral("&Neste computador (uma estação de trabalho)"), this);
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    lBanco = new QLabel(this);
    lBanco->setObjectName(QStringLiteral("lBanco"));
    lBanco->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lBanco->setText((existe ? QStringLiteral("Usar o banco de dados que já existe:\n")
                            : QStringLiteral("O banco de dados será criado em:\n"))
                    + QDir::toNativeSeparators(banco));
    cbDemonstracao = new QCheckBox(QStringLiteral("Com &dados de demonstração (para conhecer o programa)"), this);
    cbDemonstracao->setObjectName(QStringLiteral("cbDemonstracao"));
    eSenha = new QLineEdit(this);
    eSenha->setObjectName(QStringLiteral("eSenha"));
    eConfirmar = new QLineEdit(this);
    eConfirmar->setObjectName(QStringLiteral("eConfirmar"));
    // Both password fields are masked and take the same maximum length, so a pasted longer
    // password is cut the same way in each and still matches.
    for (QLineEdit *e : {eSenha, eConfirmar}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(32);
    }
    eSenha->setToolTip(QStringLiteral("A senha do usuário SYSDBA, o administrador do banco.\n"
                                      "Em branco: a senha padrão, que o log-in já propõe."));
    eConfirmar->setToolTip(QStringLiteral("A mesma senha, outra vez."));
    auto *local = new QWidget(this);
    auto *formLocal = new QFormLayout(local);
    // The left margin indents the local form under its radio button; the server form uses the same
    // indent.
    formLocal->setContentsMargins(24, 0, 0, 0);
    formLocal->addRow(lBanco);
    formLocal->addRow(cbDemonstracao);
    auto *lSenha = new QLabel(QStringLiteral("S&enha do SYSDBA"), this);
    lSenha->setBuddy(eSenha);
    auto *lConfirmar = new QLabel(QStringLiteral("&Repita a senha"), this);
    lConfirmar->setBuddy(eConfirmar);
    formLocal->addRow(lSenha, eSenha);
    formLocal->addRow(lConfirmar, eConfirmar);
    auto *lNota = new QLabel(QStringLiteral("Senha em branco: a senha padrão, que o log-in já propõe."), this);
    lNota->setEnabled(false); // a note, in the muted colour
    formLocal->addRow(lNota);
    // With an existing file, the demonstration box and every password row are hidden, which also
    // makes senha() return an empty string.
    if (existe) {
        // The existing file keeps its data and its users.
        cbDemonstracao->hide();
        for (QWidget *w : std::initializer_list<QWidget *>{lSenha, eSenha, lConfirmar, eConfirmar, lNota}) {
            w->hide();
        }
    }

    rbServidor = new QRadioButton(QStringLiteral("Num &servidor Firebird (várias estações)"), this);
    rbServidor->setObjectName(QStringLiteral("rbServidor"));
    eServidor = new QLineEdit(this);
    eServidor->setObjectName(QStringLiteral("eServidor"));
    eServidor->setMaxLength(31);
    eServidor->setToolTip(QStringLiteral("IP ou nome do servidor.\nExemplos: 192.168.0.10, SERVIDOR, SERVIDOR/3051"));
    eBancoDados = new QLineEdit(QStringLiteral("VELTO"), this);
    eBancoDados->setObjectName(QStringLiteral("eBancoDados"));
    eBancoDados->setMaxLength(70);
    eBancoDados->setToolTip(QStringLiteral("Apelido ou pasta e nome do banco de dados no servidor\n"
                                           "Exemplos: VELTO, /var/lib/velto/velto.fdb"));
    auto *servidor = new QWidget(this);
    auto *formServidor = new QFormLayout(servidor);
    formServidor->setContentsMargins(24, 0, 0, 0);
    auto *lServidor = new QLabel(QStringLiteral("Ser&vidor"), this);
    lServidor->setBuddy(eServidor);
    auto *lBancoDados = new QLabel(QStringLiteral("&Banco Dados"), this);
    lBancoDados->setBuddy(eBancoDados);
    formServidor->addRow(lServidor, eServidor);
    formServidor->addRow(lBancoDados, eBancoDados);

    auto *botoes = new QDialogButtonBox(this);
    bOK = botoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    auto *bCancelar = botoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    bOK->setObjectName(QStringLiteral("bOK"));
    bCancelar->setObjectName(QStringLiteral("bCancelar"));
    bOK->setDefault(true);
    // OK goes to the overridden accept, so the database is created and the ini written before the
    // dialog closes; Cancelar goes straight to QDialog::reject and writes nothing.
    connect(botoes, &QDialogButtonBox::accepted, this, &TfPrimeiroUso::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(texto);
    layout->addSpacing(8);
    layout->addWidget(rbLocal);
    layout->addWidget(local);
    layout->addSpacing(8);
    layout->addWidget(rbServidor);
    layout->addWidget(servidor);
    layout->addStretch();
    layout->addWidget(botoes);

    // The two radio buttons share this dialog as parent and are exclusive, so rbLocal emits
    // toggled for both checking and unchecking, and atualizar reruns on either switch.
    connect(rbLocal, &QRadioButton::toggled, this, &TfPrimeiroUso::atualizar);
    connect(eServidor, &QLineEdit::textChanged, this, &TfPrimeiroUso::atualizar);
    connect(eBancoDados, &QLineEdit::textChanged, this, &TfPrimeiroUso::atualizar);
    connect(rbLocal, &QRadioButton::toggled, local, &QWidget::setEnabled);
    connect(rbServidor, &QRadioButton::toggled, servidor, &QWidget::setEnabled);
    // Checking rbLocal emits toggled and enables the local form; the server form is disabled by
    // hand because rbServidor never toggles here.
    rbLocal->setChecked(true);
    servidor->setEnabled(false);
    setMinimumWidth(480);
    rbLocal->setFocus();
    atualizar();
}

void TfPrimeiroUso::atualizar()
{
    // The local choice can always go ahead; the server choice needs both fields non-blank after
    // trimming, so a server of "  " keeps OK disabled.
    bOK->setEnabled(rbLocal->isChecked()
                    || (!eServidor->text().trimmed().isEmpty() && !eBancoDados->text().trimmed().isEmpty()));
}

bool TfPrimeiroUso::criarBancoLocal()
{
    // On mismatch both fields are cleared and the caller gets false, so accept returns and the
    // dialog stays open for another try.
    if (eSenha->text() != eConfirmar->text()) {
        m_prompt.erro(QStringLiteral("As senhas digitadas não são iguais."));
        eSenha->clear();
        eConfirmar->clear();
        eSenha->setFocus();
        return false;
    }
    db::ConnectionParams p;
    p.database = m_banco;
    p.user = QStringLiteral("SYSDBA");
    // A blank password creates the database with the built-in SenhaPadrao one.
    p.password = eSenha->text().isEmpty() ? SenhaPadrao() : eSenha->text();
    auto progresso = ui::progresso(QStringLiteral("Criando o banco de dados"), 0);
    try {
        // CriarBanco reports each step through this callback; a false answer from the progress
        // window means the user cancelled, and the throw unwinds out of CriarBanco to the handler
        // below.
        CriarBanco(p, cbDemonstracao->isChecked(), [&](const QString &passo) {
            if (!progresso->passo(0, passo)) {
                throw ErroSilencioso(); // "Cancelar" in the progress window
            }
        });
    } catch (const ErroSilencioso &) {
        return false; // nothing was kept; the choice stays open
    } catch (const Erro &e) {
        // The progress window is released before the error box, so the message does not appear
        // alongside it.
        progresso.reset();
        m_prompt.erro(QStringLiteral("Não foi possível criar o banco de dados.\n\n") + e.message());
        return false;
    }
    return true;
}

QString TfPrimeiroUso::senha() const
{
    // Only the local choice with visible password fields reports the typed text; the server choice
    // and an existing file give an empty string.
    return rbLocal->isChecked() && !eSenha->isHidden() ? eSenha->text() : QString();
}

void TfPrimeiroUso::accept()
{
    try {
        QList<QPair<QString, QString>> valores;
        if (rbLocal->isChecked()) {
            // The file is checked again here; if it now exists nothing is created, and a failed or
            // cancelled creation returns without writing the ini.
            if (!QFileInfo::exists(m_banco) && !criarBancoLocal()) {
                return;
            }
            // An empty server opens the file on this computer.
            valores = {{QStringLiteral("Server"), QString()},
                       {QStringLiteral("Database"), QDir::toNativeSeparators(m_banco)},
                       {QStringLiteral("User"), QStringLiteral("SYSDBA")}};
            if (!senha().isEmpty()) {
                // The log-in proposes no password rather than the built-in
                // one, which this database does not take.
                valores.append({QStringLiteral("Password"), QString()});
            }
        } else {
            // The server choice writes only the trimmed server and database names, with no user or
            // password entries.
            valores = {{QStringLiteral("Server"), eServidor->text().trimmed()},
                       {QStringLiteral("Database"), eBancoDados->text().trimmed()}};
        }
        // A failure while writing throws Erro, shown below, and the dialog stays open.
        EscreverIni(m_ini, QStringLiteral("FB"), valores);
    } catch (const Erro &e) {
        m_prompt.erro(e.message());
        return;
    }
    // Reached only once the ini is written, so an accepted dialog always leaves a usable ini() for
    // the caller.
    QDialog::accept();
}
