/*
 * A modal dialog for database maintenance, with the pages Backup, Restaurar, Reparar, Ferramentas
 * and Monitor. The constructor builds the pages in order. Each maintenance button is tied to a
 * QAction through novaAcao. Triggering the action sends its work through executar, which clears
 * the Monitor page, shows it and passes the work a manutencao::Monitor that writes each log line
 * there. The checked option boxes are folded into bitmasks by Marcadas. The first show fills the
 * file fields and the backup folder. Closing the dialog copies the log to the clipboard and
 * reopens the program's connection if it is closed.
 */
#include "admin/BancoDados.h"

#include "data/Funcoes.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "data/Manutencao.h"
#include "base/Prompt.h"
#include "db/Services.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// File-dialog filters used by escolher: the database filter when `banco` is true, the backup
// filter otherwise.
const QString kFiltroBanco = QStringLiteral("Firebird Database (*.fdb)");
const QString kFiltroBackup = QStringLiteral("Firebird Backup (*.fbk)");

// A box of a "Configuração Avançada" group: the service option's name as
// its caption, what it does in the hint.
QCheckBox *caixa(QWidget *pai, QGridLayout *grade, const char *nome, const QString &texto, const QString &dica)
{
    auto *cb = new QCheckBox(texto, pai);
    cb->setObjectName(QString::fromLatin1(nome));
    cb->setToolTip(dica);
    cb->setStatusTip(dica);
    // The boxes fill columns of five, top to bottom. n is the count before adding, so the row is n
    // % 5 and the column is n / 5. For example, the sixth box (n = 5) lands at row 0, column 1.
    // Each group has its own fresh grid, so only that group's boxes are counted.
    const int n = grade->count();
    grade->addWidget(cb, n % 5, n / 5);
    return cb;
}

QPushButton *botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

// An edit with its label and file button in a grid row.
QLineEdit *campoArquivo(QWidget *pai, QGridLayout *grade, int linha, const char *nome, const QString &rotulo,
                        QPushButton *&botaoArquivo, const char *nomeBotao)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    auto *l = new QLabel(rotulo, pai);
    l->setBuddy(e);
    // The button is handed back through the reference, so the caller's member field holds it;
    // criarMonitor connects these buttons later.
    botaoArquivo = botao(pai, nomeBotao, QStringLiteral("..."));
    botaoArquivo->setFixedWidth(32);
    grade->addWidget(l, linha, 0);
    grade->addWidget(e, linha, 1);
    grade->addWidget(botaoArquivo, linha, 2);
    return e;
}

// The service options of the boxes that are checked.
unsigned Marcadas(std::initializer_list<std::pair<const QCheckBox *, unsigned>> caixas)
{
    // An unchecked box adds 0, and bits shared by several boxes are simply ORed. An empty list
    // returns 0. For example, with Convert and Zip checked the result is BackupConvert |
    // BackupZip.
    unsigned opcoes = 0;
    for (const auto &[cb, bit] : caixas) {
        opcoes |= cb->isChecked() ? bit : 0;
    }
    return opcoes;
}

} // namespace

TfBancoDados::EscolherArquivo &TfBancoDados::escolherArquivo()
{
    // A single static function object is shared by every dialog, so replacing it changes the file
    // choice of all later windows.
    static EscolherArquivo f = [](QWidget *janela, const QString &titulo, const QString &pasta, const QString &atual,
                                  const QString &filtro, bool gravar) {
        // An empty field starts the dialog in the backup folder. Otherwise only the field's file
        // name is kept and placed in that folder. For example, a current "/dados/base.fdb" with
        // folder "/bk" starts at "/bk/base.fdb".
        const QString inicio = atual.isEmpty() ? pasta : QFileInfo(pasta, QFileInfo(atual).fileName()).filePath();
        // With DontConfirmOverwrite, Qt's save dialog does not ask before an existing file is
        // chosen; that case is left to the later maintenance step.
        return gravar
                   ? QFileDialog::getSaveFileName(janela, titulo, inicio, filtro, nullptr, QFileDialog::DontConfirmOverwrite)
                   : QFileDialog::getOpenFileName(janela, titulo, inicio, filtro);
    };
    return f;
}

TfBancoDados::TfBancoDados(TdmA &modulo, QWidget *parent)
    : TfBase(modulo, QStringLiteral("fBancoDados"), parent)
    , relogio([] { return QDateTime::currentDateTime(); })
{
    setWindowTitle(QStringLiteral("Banco Dados"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // The tab widget must exist before novaPagina, which adds every page to it.
    pcBancoDados = new QTabWidget(this);
    pcBancoDados->setObjectName(QStringLiteral("pcBancoDados"));
    layout->addWidget(pcBancoDados);
    // The order matters. criarMonitor creates mMonitor, which executar needs, and it connects the
    // file buttons made by criarBackup and criarRestaurar, so it must come last.
    criarBackup();
    criarRestaurar();
    criarReparar();
    criarFerramentas();
    criarMonitor();
}

// A page of the window.
QWidget *TfBancoDados::novaPagina(const char *nome, const QString &titulo, QStyle::StandardPixmap imagem)
{
    auto *w = new QWidget(pcBancoDados);
    w->setObjectName(QString::fromLatin1(nome));
    // Pages are appended in call order, so the tab order follows the constructor.
    pcBancoDados->addTab(w, style()->standardIcon(imagem), titulo);
    return w;
}

// Backup
void TfBancoDados::criarBackup()
{
    tsBackup = novaPagina("tsBackup", QStringLiteral("&Backup"), QStyle::SP_DialogSaveButton);
    {
        auto *grade = new QGridLayout(tsBackup);
        eBackupOrigem = campoArquivo(tsBackup, grade, 0, "eBackupOrigem", QStringLiteral("&Origem"), sbtBackupOrigem,
                                     "sbtBackupOrigem");
        eBackupDestino = campoArquivo(tsBackup, grade, 1, "eBackupDestino", QStringLiteral("&Destino"), sbtBackupDestino,
                                      "sbtBackupDestino");
        // The button sits in the edits' column, left-aligned, under the two file rows.
        auto *b = botao(tsBackup, "bBackup", QStringLiteral("&Backup"));
        grade->addWidget(b, 2, 1, Qt::AlignLeft);
        gbBackup = new QGroupBox(QStringLiteral("&Configuração Avançada"), tsBackup);
        gbBackup->setObjectName(QStringLiteral("gbBackup"));
        auto *g = new QGridLayout(gbBackup);
        cbBackupConvert = caixa(gbBackup, g, "cbBackupConvert", QStringLiteral("Convert"),
                                QStringLiteral("Grava as tabelas externas como tabelas comuns."));
        cbBackupNonTransportable = caixa(
            gbBackup, g, "cbBackupNonTransportable", QStringLiteral("Non Transportable"),
            QStringLiteral("Backup no formato desta plataforma, sem o formato transportável (XDR)."));
        cbBackupOldDescriptions = caixa(gbBackup, g, "cbBackupOldDescriptions", QStringLiteral("Old  Descriptions"),
                                        QStringLiteral("Grava os metadados no formato antigo."));
        cbBackupNoGarbageCollect = caixa(
            gbBackup, g, "cbBackupNoGarbageCollect", QStringLiteral("No Garbage Collect"),
            QStringLiteral("Não limpa as versões antigas dos registros durante o backup (mais rápido)."));
        cbBackupMetadataOnly = caixa(gbBackup, g, "cbBackupMetadataOnly", QStringLiteral("Metadata Only"),
                                     QStringLiteral("Só a estrutura do banco de dados, sem os dados."));
        cbBackupIgnoreLimbo = caixa(gbBackup, g, "cbBackupIgnoreLimbo", QStringLiteral("Ignore Limbo"),
                                    QStringLiteral("Ignora as transações em limbo (de duas fases, não concluídas)."));
        cbBackupIgnoreChecksum = caixa(gbBackup, g, "cbBackupIgnoreChecksum", QStringLiteral("Ignore Checksum"),
                                       QStringLiteral("Ignora erros de soma de verificação das páginas (banco danificado)."));
        cbBackupExpand = caixa(gbBackup, g, "cbBackupExpand", QStringLiteral("Expand"),
                               QStringLiteral("Grava o backup sem compressão dos registros."));
        cbBackupNoTriggers = caixa(gbBackup, g, "cbBackupNoTriggers", QStringLiteral("No Triggers"),
                                   QStringLiteral("Não executa os triggers de conexão e transação do banco de dados."));
        cbBackupZip = caixa(gbBackup, g, "cbBackupZip", QStringLiteral("Zip"),
                            QStringLiteral("Backup compactado: servidor Firebird 4 ou superior."));
        // The option group spans all three columns; the stretch on row 4 keeps the rows packed at
        // the top.
        grade->addWidget(gbBackup, 3, 0, 1, 3);
        grade->setRowStretch(4, 1);
        aBackup = novaAcao("aBackup", QStringLiteral("&Backup"), b, [this](manutencao::Monitor &m) {
            // The Quadro is a local kept alive until the work lambda ends, so it spans the whole
            // Backup call.
            const manutencao::Quadro quadro(m, QStringLiteral("Backup"));
            const QString destino = eBackupDestino->text().trimmed();
            // Both paths are trimmed of surrounding spaces. Only a true result from Backup passes
            // the destination on to the restore page.
            if (manutencao::Backup(manutencao::Parametros(dm()), eBackupOrigem->text().trimmed(), destino, opcoesBackup(),
                                   *dm().prompt(), m)) {
                eRestaurarOrigem->setText(destino); // the newest backup now
            }
        });
    }
}

// Restaurar
void TfBancoDados::criarRestaurar()
{
    tsRestaurar = novaPagina("tsRestaurar", QStringLiteral("&Restaurar"), QStyle::SP_BrowserReload);
    {
        auto *grade = new QGridLayout(tsRestaurar);
        eRestaurarOrigem = campoArquivo(tsRestaurar, grade, 0, "eRestaurarOrigem", QStringLiteral("&Origem"),
                                        sbtRestaurarOrigem, "sbtRestaurarOrigem");
        eRestaurarDestino = campoArquivo(tsRestaurar, grade, 1, "eRestaurarDestino", QStringLiteral("&Destino"),
                                         sbtRestaurarDestino, "sbtRestaurarDestino");
        // Page sizes in bytes. The chosen text is turned into an int when restoring, for example
        // "8192" becomes 8192; 8192 is the default.
        cbPageSize = new QComboBox(tsRestaurar);
        cbPageSize->setObjectName(QStringLiteral("cbPageSize"));
        cbPageSize->addItems({QStringLiteral("1024"), QStringLiteral("2048"), QStringLiteral("4096"), QStringLiteral("8192"),
                              QStringLiteral("16384")});
        cbPageSize->setCurrentText(QStringLiteral("8192"));
        auto *lPageSize = new QLabel(QStringLiteral("&Page Size"), tsRestaurar);
        lPageSize->setBuddy(cbPageSize);
        // Default number of page buffers for the restore. Its text is read with toInt, so empty or
        // non-numeric text gives 0.
        eRestaurarPageBuffers = new QLineEdit(QStringLiteral("10000"), tsRestaurar);
        eRestaurarPageBuffers->setObjectName(QStringLiteral("eRestaurarPageBuffers"));
        somenteDigitos(eRestaurarPageBuffers);
        auto *lBuffers = new QLabel(QStringLiteral("Page B&uffers"), tsRestaurar);
        lBuffers->setBuddy(eRestaurarPageBuffers);
        auto *linha = new QHBoxLayout;
        linha->addWidget(cbPageSize);
        linha->addWidget(lBuffers);
        linha->addWidget(eRestaurarPageBuffers);
        linha->addStretch();
        grade->addWidget(lPageSize, 2, 0);
        grade->addLayout(linha, 2, 1);
        auto *b = botao(tsRestaurar, "bRestaurar", QStringLiteral("&Restaurar"));
        grade->addWidget(b, 3, 1, Qt::AlignLeft);
        gbRestaurar = new QGroupBox(QStringLiteral("&Configuração Avançada"), tsRestaurar);
        gbRestaurar->setObjectName(QStringLiteral("gbRestaurar"));
        auto *g = new QGridLayout(gbRestaurar);
        cbRestaurarDeactivateIdx = caixa(
            gbRestaurar, g, "cbRestaurarDeactivateIdx", QStringLiteral("Deactivate Idx"),
            QStringLiteral("Restaura com os índices desativados (reative em Ferramentas, Ativar Índice)."));
        cbRestaurarNoShadow = caixa(gbRestaurar, g, "cbRestaurarNoShadow", QStringLiteral("No Shadow"),
                                    QStringLiteral("Não recria os arquivos sombra do banco de dados."));
        cbRestaurarNoValidity = caixa(gbRestaurar, g, "cbRestaurarNoValidity", QStringLiteral("No Validity"),
                                      QStringLiteral("Não confere as regras de validação dos campos ao restaurar os dados."));
        cbRestaurarOneAtATime = caixa(
            gbRestaurar, g, "cbRestaurarOneAtATime", QStringLiteral("One At A Time"),
            QStringLiteral("Confirma cada tabela ao restaurá-la: um erro não perde as anteriores."));
        cbRestaurarReplace = caixa(gbRestaurar, g, "cbRestaurarReplace", QStringLiteral("Replace"),
                                   QStringLiteral("Substitui o banco de dados de Destino se ele já existir."));
        cbRestaurarUseAllSpace = caixa(gbRestaurar, g, "cbRestaurarUseAllSpace", QStringLiteral("Use All Space"),
                                       QStringLiteral("Enche as páginas por completo, sem reservar espaço para alterações."));
        // Validate is the only restore box not in opcoesRestaurar's bitmask; it travels on its own
        // as opcoes.validar.
        cbRestaurarValidate = caixa(gbRestaurar, g, "cbRestaurarValidate", QStringLiteral("Validate"),
                                    QStringLiteral("Valida o banco de dados depois de restaurado."));
        cbRestaurarFixFssData = caixa(gbRestaurar, g, "cbRestaurarFixFssData", QStringLiteral("Fix FSS Data"),
                                      QStringLiteral("Corrige textos UNICODE_FSS mal gravados nos dados."));
        cbRestaurarFixFssMetadata = caixa(gbRestaurar, g, "cbRestaurarFixFssMetadata", QStringLiteral("Fix FSS Metadata"),
                                          QStringLiteral("Corrige textos UNICODE_FSS mal gravados na estrutura."));
        cbRestaurarMetadataOnly = caixa(gbRestaurar, g, "cbRestaurarMetadataOnly", QStringLiteral("Metadata Only"),
                                        QStringLiteral("Restaura só a estrutura do banco de dados, sem os dados."));
        grade->addWidget(gbRestaurar, 4, 0, 1, 3);
        grade->setRowStretch(5, 1);
        // The action is created with no work, so novaAcao connects nothing to it. The connection
        // below asks for confirmation before the restore runs.
        aRestaurar = novaAcao("aRestaurar", QStringLiteral("&Restaurar"), b, {});
        connect(aRestaurar, &QAction::triggered, this, [this] {
            // confirmar is false when there is no prompt, so the restore is skipped without one.
            if (!confirmar(QStringLiteral("Restaurar"),
                           QStringLiteral("Antes de restaurar é recomendado fazer um backup, pois ao\nrestaurar vai "
                                          "sobrescrever e perder o banco de dados atual.\n\nSolicitar aos usuários "
                                          "sairem do Velto.\n\nPara fechar a sua conexão com o banco de dados, abra a "
                                          "página Ferramentas e clique no botão Close.\n\nContinuar?"))) {
                return;
            }
            executar([this](manutencao::Monitor &m) {
                // Reabrir's destructor runs when the work lambda leaves, whether it ends normally
                // or by an exception. The program's connection is therefore reopened after every
                // restore attempt.
                struct Reabrir {
                    TfBancoDados *janela;
                    ~Reabrir() { janela->reabrirConexao(); }
                } reabrir{this};
                const manutencao::Quadro quadro(m, QStringLiteral("Restaurar"));
                // Called before the options are read and before Restaurar, so whatever it does
                // happens ahead of the restore itself.
                manutencao::VerificarUsuariosConectados(dm());
                manutencao::OpcoesRestauracao opcoes;
                opcoes.opcoes = opcoesRestaurar();
                // The combo only offers numeric entries, so toInt turns each of them into its
                // number.
                opcoes.pageSize = cbPageSize->currentText().toInt();
                opcoes.pageBuffers = eRestaurarPageBuffers->text().trimmed().toInt();
                opcoes.validar = cbRestaurarValidate->isChecked();
                manutencao::Restaurar(manutencao::Parametros(dm()), eRestaurarOrigem->text().trimmed(),
                                      eRestaurarDestino->text().trimmed(), opcoes, m);
            });
        });
    }
}

// Reparar
void TfBancoDados::criarReparar()
{
    tsReparar = novaPagina("tsReparar", QStringLiteral("R&eparar"), QStyle::SP_DialogApplyButton);
    {
        auto *v = new QVBoxLayout(tsReparar);
        gbReparar = new QGroupBox(QStringLiteral("&Configuração Avançada"), tsReparar);
        gbReparar->setObjectName(QStringLiteral("gbReparar"));
        auto *g = new QGridLayout(gbReparar);
        cbRepararValidateFull = caixa(gbReparar, g, "cbRepararValidateFull", QStringLiteral("Validate Full"),
                                      QStringLiteral("Valida as páginas e também os registros e os blobs."));
        cbRepararValidatePages = caixa(gbReparar, g, "cbRepararValidatePages", QStringLiteral("Validate Pages"),
                                       QStringLiteral("Valida a estrutura das páginas do banco de dados."));
        cbRepararMendRecords = caixa(
            gbReparar, g, "cbRepararMendRecords", QStringLiteral("Mend Records"),
            QStringLiteral("Marca os registros danificados para que o próximo backup os deixe de fora."));
        cbRepararIgnoreChecksum = caixa(gbReparar, g, "cbRepararIgnoreChecksum", QStringLiteral("Ignore Checksum"),
                                        QStringLiteral("Ignora erros de soma de verificação das páginas."));
        cbRepararKillShadows = caixa(
            gbReparar, g, "cbRepararKillShadows", QStringLiteral("Kill Shadows"),
            QStringLiteral("Remove do banco de dados os arquivos sombra que não estão disponíveis."));
        v->addWidget(gbReparar);
        auto *b = botao(tsReparar, "bReparar", QStringLiteral("&Reparar"));
        v->addWidget(b, 0, Qt::AlignLeft);
        v->addStretch();
        // Unlike backup and restore, Reparar receives the data module itself rather than the
        // Parametros built from it.
        aReparar = novaAcao("aReparar", QStringLiteral("&Reparar"), b,
                            [this](manutencao::Monitor &m) { manutencao::Reparar(dm(), opcoesReparar(), m); });
    }
}

// Ferramentas
void TfBancoDados::criarFerramentas()
{
    tsFerramentas = novaPagina("tsFerramentas", QStringLiteral("&Ferramentas"), QStyle::SP_FileDialogDetailedView);
    {
        auto *grade = new QGridLayout(tsFerramentas);
        // n counts the tools placed so far. Each tool's row is n % 7 and its button column is (n /
        // 7) * 2, with its companion field one column to the right. For example, the eighth tool
        // (n = 7) goes to row 0, column 2, with its field in column 3.
        int n = 0;
        const auto colocar = [&](QWidget *w, QWidget *ao = nullptr) {
            grade->addWidget(w, n % 7, (n / 7) * 2);
            if (ao) {
                grade->addWidget(ao, n % 7, (n / 7) * 2 + 1);
            }
            ++n;
        };
        // Creates the tool's button with its hint, places it with the optional field, and returns
        // the action from novaAcao that drives it.
        const auto ferramenta = [&](const char *acao, const char *nome, const QString &texto, const QString &dica,
                                    const std::function<void(manutencao::Monitor &)> &trabalho, QWidget *ao = nullptr) {
            QPushButton *b = botao(tsFerramentas, nome, texto);
            b->setToolTip(dica);
            b->setStatusTip(dica);
            colocar(b, ao);
            return novaAcao(acao, texto, b, trabalho);
        };
        aPropriedades = ferramenta(
            "aPropriedades", "bPropriedades", QStringLiteral("&Propriedades"),
            QStringLiteral("Mostra os usuários conectados, os bancos de dados em uso e a versão do servidor."),
            [this](manutencao::Monitor &m) { manutencao::Propriedades(dm(), m); });
        // The field is created before its tool so it can be placed beside the button. Its raw,
        // untrimmed text is passed to PageBuffers.
        ePageBuffers = new QLineEdit(QStringLiteral("10000"), tsFerramentas);
        ePageBuffers->setObjectName(QStringLiteral("ePageBuffers"));
        somenteDigitos(ePageBuffers);
        aPageBuffers = ferramenta(
            "aPageBuffers", "bPageBuffers", QStringLiteral("Page B&uffers"),
            QStringLiteral("Grava no banco de dados o número de páginas que o servidor mantém na memória."),
            [this](manutencao::Monitor &m) { manutencao::PageBuffers(dm(), ePageBuffers->text(), m); }, ePageBuffers);
        eSweep = new QLineEdit(QStringLiteral("20000"), tsFerramentas);
        eSweep->setObjectName(QStringLiteral("eSweep"));
        somenteDigitos(eSweep);
        aSweep = ferramenta(
            "aSweep", "bSweep", QStringLiteral("&Sweep"),
            QStringLiteral("Grava o intervalo de transações entre as limpezas automáticas (0 desliga)."),
            [this](manutencao::Monitor &m) { manutencao::Sweep(dm(), eSweep->text(), m); }, eSweep);
        // Empty work, as for Compactar: both run only through the confirming connections made
        // below.
        aShutdown = ferramenta("aShutdown", "bShutdown", QStringLiteral("S&hutdown"),
                               QStringLiteral("Desliga o banco de dados: ninguém mais entra até Start."), {});
        aStart = ferramenta("aStart", "bStart", QStringLiteral("S&tart"),
                            QStringLiteral("Liga de novo o banco de dados desligado com Shutdown."),
                            [this](manutencao::Monitor &m) { manutencao::Start(dm(), m); });
        aClose = ferramenta("aClose", "bClose", QStringLiteral("&Close"),
                            QStringLiteral("Fecha a conexão deste Velto com o banco de dados."),
                            [this](manutencao::Monitor &m) { manutencao::Close(dm(), m); });
        aOpen = ferramenta("aOpen", "bOpen", QStringLiteral("&Open"),
                           QStringLiteral("Abre de novo a conexão deste Velto com o banco de dados."),
                           [this](manutencao::Monitor &m) { manutencao::Open(dm(), m); });
        // Buffer Write and Force Write call the same BufferWrite, with false and true
        // respectively.
        aBufferWrite = ferramenta(
            "aBufferWrite", "bBufferWrite", QStringLiteral("Buffer &Write"),
            QStringLiteral("Gravação assíncrona: mais rápida, mas uma queda de energia pode perder dados."),
            [this](manutencao::Monitor &m) { manutencao::BufferWrite(dm(), false, m); });
        aForceWrite = ferramenta("aForceWrite", "bForceWrite", QStringLiteral("Force Write"),
                                 QStringLiteral("Gravação síncrona: cada alteração vai logo para o disco (mais segura)."),
                                 [this](manutencao::Monitor &m) { manutencao::BufferWrite(dm(), true, m); });
        aAtivarIndice = ferramenta(
            "aAtivarIndice", "bAtivarIndice", QStringLiteral("&Ativar Índice"),
            QStringLiteral("Ativa os índices, recalcula suas estatísticas e lista os que continuam desativados."),
            [this](manutencao::Monitor &m) { manutencao::AtivarIndice(dm(), m); });
        aGenerator = ferramenta("aGenerator", "bGenerator", QStringLiteral("&Generator"),
                                QStringLiteral("Acerta cada sequência de chaves pelo maior ID da sua tabela."),
                                [this](manutencao::Monitor &m) { manutencao::Generator(dm(), m); });
        aAtivarTrigger = ferramenta("aAtivarTrigger", "bAtivarTrigger", QStringLiteral("Ati&var Trigger"),
                                    QStringLiteral("Ativa os triggers do banco de dados (menos os de auditoria)."),
                                    [this](manutencao::Monitor &m) { manutencao::AtivarTrigger(dm(), m); });
        aCompactar = ferramenta(
            "aCompactar", "bCompactar", QStringLiteral("Compactar"),
            QStringLiteral("Compactar efetua shutdown banco dados, close banco dados, backup e restaurar."), {});
        // The 13 tools fill rows 0 to 6 in two column pairs. Row 7 and column 4 take the spare
        // space so the tools stay packed at the top left.
        grade->setRowStretch(7, 1);
        grade->setColumnStretch(4, 1);
        connect(aShutdown, &QAction::triggered, this, [this] {
            if (confirmar(QStringLiteral("Shutdown"),
                          QStringLiteral("Solicitar aos usuários sairem do Velto.\n\nContinuar?"))) {
                executar([this](manutencao::Monitor &m) { manutencao::Shutdown(dm(), m); });
            }
        });
        connect(aCompactar, &QAction::triggered, this, [this] {
            if (confirmar(QStringLiteral("Compactar"),
                          QStringLiteral("Solicitar aos usuários sairem do Velto.\n\nContinuar?"))) {
                // Compactar gets the backup folder read in FormShow, so it is empty if the folder
                // was never read.
                executar([this](manutencao::Monitor &m) { manutencao::Compactar(dm(), PastaBackup, m); });
            }
        });
    }
}

// Monitor
void TfBancoDados::criarMonitor()
{
    tsMonitor = novaPagina("tsMonitor", QStringLiteral("&Monitor"), QStyle::SP_FileDialogContentsView);
    {
        auto *v = new QVBoxLayout(tsMonitor);
        mMonitor = new QPlainTextEdit(tsMonitor);
        mMonitor->setObjectName(QStringLiteral("mMonitor"));
        mMonitor->setReadOnly(true);
        // Lines are not wrapped, so each long log line stays on a single row.
        mMonitor->setLineWrapMode(QPlainTextEdit::NoWrap);
        mMonitor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QFont fonte(QStringLiteral("Courier New"));
        fonte.setStyleHint(QFont::TypeWriter);
        fonte.setFixedPitch(true);
        // Checks the font actually resolved; if Courier New does not give a fixed pitch, the
        // system's fixed font is used instead.
        if (!QFontInfo(fonte).fixedPitch()) {
            fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        }
        mMonitor->setFont(fonte);
        v->addWidget(mMonitor);
    }

    // The file buttons: a database or a backup file, in the backup folder.
    connect(sbtBackupOrigem, &QPushButton::clicked, this, [this] { escolher(eBackupOrigem, true, false); });
    // The flags are (banco, gravar): the backup origin is a database to open, the backup
    // destination a backup to save, the restore origin a backup to open, and the restore
    // destination a database to save.
    connect(sbtBackupDestino, &QPushButton::clicked, this, [this] { escolher(eBackupDestino, false, true); });
    connect(sbtRestaurarOrigem, &QPushButton::clicked, this, [this] { escolher(eRestaurarOrigem, false, false); });
    connect(sbtRestaurarDestino, &QPushButton::clicked, this, [this] { escolher(eRestaurarDestino, true, true); });

    // Opens on the Backup page with focus forwarded to the backup origin field.
    pcBancoDados->setCurrentWidget(tsBackup);
    setFocusProxy(eBackupOrigem);
    resize(720, 480);
}

TfBancoDados::~TfBancoDados() = default;

QAction *TfBancoDados::novaAcao(const char *nome, const QString &texto, QPushButton *botao,
                                const std::function<void(manutencao::Monitor &)> &trabalho)
{
    // Each action is parented to and added to the window, so the window owns it.
    auto *a = new QAction(texto, this);
    a->setObjectName(QString::fromLatin1(nome));
    addAction(a);
    // The button follows its action: a denied action leaves it grey.
    connect(a, &QAction::changed, botao, [a, botao] { botao->setEnabled(a->isEnabled()); });
    // A button click triggers the action, so every action's work, including the confirming ones,
    // starts from its action's triggered signal.
    connect(botao, &QPushButton::clicked, a, &QAction::trigger);
    // An empty work function connects nothing; the caller wires triggered itself, as Restaurar,
    // Shutdown and Compactar do.
    if (trabalho) {
        // The work function is captured by value, because the reference parameter does not outlive
        // this call.
        connect(a, &QAction::triggered, this, [this, trabalho] { executar(trabalho); });
    }
    return a;
}

void TfBancoDados::executar(const std::function<void(manutencao::Monitor &)> &acao)
{
    // The log is cleared and the Monitor page shown before the work starts, so lines appear as
    // they are written.
    mMonitor->clear();
    pcBancoDados->setCurrentWidget(tsMonitor);
    manutencao::Monitor monitor([this](const QString &linha) {
        mMonitor->appendPlainText(linha);
        // Each line is painted as it arrives during long work. User input is held back so no other
        // button can start a second action meanwhile.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // The Monitor shares the window's clock, so a replaced clock also governs the log's times.
    monitor.relogio = relogio;
    TfBase::executar([&] { acao(monitor); });
}

bool TfBancoDados::confirmar(const QString &titulo, const QString &texto)
{
    // True only when a prompt exists and the user answers Ok; Cancel, or no prompt at all, gives
    // false.
    return dm().prompt()
           && dm().prompt()->mensagem(titulo, texto, Prompt::Icone::Pergunta, Prompt::Ok | Prompt::Cancelar) == Prompt::Ok;
}

void TfBancoDados::reabrirConexao()
{
    // An already open connection is left alone. Both done and the restore's Reabrir call this, so
    // an extra call is harmless.
    if (dm().Conexao().isOpen()) {
        return;
    }
    // An Erro from opening is shown and not rethrown. This keeps Reabrir's destructor from
    // throwing and lets done go on closing the dialog.
    try {
        dm().Conexao().open(manutencao::Parametros(dm()));
    } catch (const Erro &e) {
        if (dm().prompt()) {
            dm().prompt()->erro(e.message());
        }
    }
}

void TfBancoDados::escolher(QLineEdit *campo, bool banco, bool gravar)
{
    // The dialog is titled with the window title and starts in the backup folder near the field's
    // file. A cancelled choice returns an empty string, which leaves the field unchanged.
    const QString escolhido = escolherArquivo()(this, windowTitle(), PastaBackup, campo->text(),
                                                banco ? kFiltroBanco : kFiltroBackup, gravar);
    if (!escolhido.isEmpty()) {
        campo->setText(escolhido);
    }
}

// Each checked Backup box adds its db flag. Note that the Ignore Checksum box maps to
// BackupIgnoreChecksums.
unsigned TfBancoDados::opcoesBackup() const
{
    return Marcadas({
        {cbBackupConvert, db::BackupConvert},
        {cbBackupNonTransportable, db::BackupNonTransportable},
        {cbBackupOldDescriptions, db::BackupOldDescriptions},
        {cbBackupNoGarbageCollect, db::BackupNoGarbageCollect},
        {cbBackupMetadataOnly, db::BackupMetadataOnly},
        {cbBackupIgnoreLimbo, db::BackupIgnoreLimbo},
        {cbBackupIgnoreChecksum, db::BackupIgnoreChecksums},
        {cbBackupExpand, db::BackupExpand},
        {cbBackupNoTriggers, db::BackupNoTriggers},
        {cbBackupZip, db::BackupZip},
    });
}

// Each checked Restaurar box adds its db flag; Validate is left out because it is passed
// separately.
unsigned TfBancoDados::opcoesRestaurar() const
{
    return Marcadas({
        {cbRestaurarDeactivateIdx, db::RestoreDeactivateIndexes},
        {cbRestaurarNoShadow, db::RestoreNoShadow},
        {cbRestaurarNoValidity, db::RestoreNoValidity},
        {cbRestaurarOneAtATime, db::RestoreOneAtATime},
        {cbRestaurarReplace, db::RestoreReplace},
        {cbRestaurarUseAllSpace, db::RestoreUseAllSpace},
        {cbRestaurarFixFssData, db::RestoreFixFssData},
        {cbRestaurarFixFssMetadata, db::RestoreFixFssMetadata},
        {cbRestaurarMetadataOnly, db::RestoreMetadataOnly},
    });
}

// Each checked Reparar box adds its db flag; five boxes give at most five bits.
unsigned TfBancoDados::opcoesReparar() const
{
    return Marcadas({
        {cbRepararValidateFull, db::RepairValidateFull},
        {cbRepararValidatePages, db::RepairValidatePages},
        {cbRepararMendRecords, db::RepairMendRecords},
        {cbRepararIgnoreChecksum, db::RepairIgnoreChecksum},
        {cbRepararKillShadows, db::RepairKillShadows},
    });
}

void TfBancoDados::FormShow(const QDateTime &agora)
{
    // The database path is worked out before the folder. If reading the folder raises an Erro, it
    // is shown and PastaBackup keeps its previous value, which is empty on the first show, while
    // the fields are still filled.
    const QString banco = manutencao::BancoNoServidor(manutencao::Parametros(dm()));
    try {
        PastaBackup = manutencao::PastaBackup(dm());
    } catch (const Erro &e) {
        if (dm().prompt()) {
            dm().prompt()->erro(e.message());
        }
    }
    eBackupOrigem->setText(banco);
    // The proposed backup file is built from the folder, the database and the time passed in, so a
    // fixed clock gives a predictable name.
    eBackupDestino->setText(manutencao::ArquivoBackup(PastaBackup, banco, agora));
    // A restore starts from a backup that is there, the newest, and never
    // over the database unless the user ticks Replace.
    eRestaurarOrigem->setText(manutencao::UltimoBackup(PastaBackup, banco));
    eRestaurarDestino->setText(banco);
    cbRestaurarReplace->setChecked(false);
    // Full validation is ticked by default for a repair, on the same single first show.
    cbRepararValidateFull->setChecked(true);
}

void TfBancoDados::showEvent(QShowEvent *event)
{
    TfBase::showEvent(event); // the remembered marks first: FormShow checks its two boxes after them
    // m_mostrada makes FormShow run only on the first show, so later shows keep whatever the user
    // has edited.
    if (!m_mostrada) {
        m_mostrada = true;
        FormShow(relogio());
        eBackupOrigem->setFocus();
    }
}

void TfBancoDados::done(int result)
{
    // Only a visible dialog copies the whole log to the clipboard and reopens the connection; a
    // hidden one goes straight to TfBase::done.
    if (isVisible()) {
        if (QClipboard *c = QGuiApplication::clipboard()) {
            c->setText(mMonitor->toPlainText());
        }
        reabrirConexao();
    }
    TfBase::done(result);
}
