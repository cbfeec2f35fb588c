#pragma once

#include "reports/Arquivos.h"
#include "reports/Desenho.h"
#include "reports/Pintura.h"
#include "reports/Saida.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

class Prompt;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;
class QRadioButton;
class QToolButton;

// Where reports go on screen and on paper: the preview, the set-up dialog
// offered before a run, the printer and the output the program installs.
namespace rel {

// The printer reports go to, one for the whole program: the printer and the
// options chosen in the print dialog hold for the next report.
QPrinter &ImpressoraRelatorio();

// Where the save dialogs open: `pasta` (the configured documents folder),
// the user's home when it is empty or not there.
QString PastaDosArquivos(const QString &pasta);

// The printers the system lists (through CUPS); tests replace it.
std::function<QStringList()> &ListarImpressoras();

// Sends the pages to the printer: without an installed printer fails with
// SemImpressora; otherwise the print dialog (printer, copies, pages) first.
// False when the dialog was cancelled.
bool Imprimir(const Documento &documento, QWidget *pai);

// The output the program installs at start: measures with the real fonts,
// shows runs on the preview (or where the set-up dialog says) and writes
// PDF with Qt.
class SaidaQt : public Saida
{
public:
    static void instalar();

    const Medidor &medidor() const override { return m_medidor; }
    Papel papel() const override;
    // Qt lists no fonts resident in a printer: never.
    bool fonteDaImpressora(const QString &nome) const override;
    void mostrar(const Documento &documento, bool configurar, Prompt *prompt) override;
    void gravarPdf(const Documento &documento, QIODevice &destino) const override;

private:
    MedidorQt m_medidor;
};

} // namespace rel

// The preview ("Visualização"): opens maximised at the page's width; zoom,
// pages, printing and saving to a file from its tool bar. A failure to print
// is told through `prompt` and the preview stays open.
class TfVisualizacao : public QDialog
{
    Q_OBJECT

public:
    TfVisualizacao(const rel::Documento &documento, Prompt *prompt, QWidget *parent = nullptr);
    ~TfVisualizacao() override;

    QPrintPreviewWidget *pvRelatorio;
    QLabel *lPagina;
    QAction *aLarguraPagina;
    QAction *aPaginaInteira;
    QAction *aAumentar;
    QAction *aDiminuir;
    QAction *aPrimeira;
    QAction *aAnterior;
    QAction *aProxima;
    QAction *aUltima;
    QAction *aImprimir;
    QAction *aSalvar;
    QAction *aFechar;

    // Where "Salvar..." writes (tests replace the file dialog): the file
    // and its type, or an empty name when cancelled.
    static std::function<QString(QWidget *pai, const QString &proposta, rel::Formato &formato)> &escolherArquivo();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void atualizar();
    void aImprimirExecute();
    void aSalvarExecute();

    const rel::Documento &m_documento;
    Prompt *m_prompt;
    std::unique_ptr<QPrinter> m_printer;
};

// The set-up dialog ("Configurar") offered before a run while "Configurar
// Impressão" is on: where the report goes (preview, printer or a file in one
// of the file formats). The choice is proposed again at the next run.
class TfConfigurarRelatorio : public QDialog
{
    Q_OBJECT

public:
    enum class Destino { Visualizar, Impressora, Arquivo };

    // The file is proposed in `pasta` (the documents folder), the user's
    // home when that is not given or not there.
    explicit TfConfigurarRelatorio(const QString &titulo, QWidget *parent = nullptr, const QString &pasta = QString());

    Destino destino() const;
    rel::Formato formato() const;
    QString arquivo() const;

    QRadioButton *rbVisualizar;
    QRadioButton *rbImpressora;
    QRadioButton *rbArquivo;
    QComboBox *cbFormato;
    QLineEdit *eArquivo;
    QToolButton *sbtArquivo;
    QPushButton *bOK;
    QPushButton *bCancelar;

    void accept() override;

private:
    void atualizar();
};
