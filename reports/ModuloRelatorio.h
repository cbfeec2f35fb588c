#pragma once

#include "reports/Impressao.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class TdmA;

// The report data module: created by a report window for one run and freed
// when the run ends. It owns the run (`rvsRelatorio`), prints the page
// header every paged report starts with, keeps the conventions of rows,
// rules and page breaks, and writes the PDF copy that can go by e-mail.
class TdmR
{
public:
    // Margins: 10 mm on all sides, then, unless the printer is a matrix
    // printer, top and bottom the larger of 5 mm and what the printer cannot
    // print on. The paper is the printer's (A4 without one).
    explicit TdmR(TdmA &dm);
    TdmR(const TdmR &) = delete;
    TdmR &operator=(const TdmR &) = delete;

    TdmA &dm;
    rel::Impressao rvsRelatorio;

    // The company data the page header read on the run's first page.
    QString sEndereco, sNumero, sCidade, sUF, sCEP, sCNPJ, sIE, sSite, sEmail, sFone1, sFone2, sFone3;
    // The page whose header was printed last; 0 before the first page.
    int iPaginaCorrente = 0;
    // Whether the matrix-printer check may apply (never for a PDF run).
    bool VerificarImpressoraMatricial = true;
    // Label geometry, millimetres and points, for label runs.
    int MargemEsquerda = 0, MargemDireita = 0, MargemSuperior = 0, MargemInferior = 0;
    int Largura = 0, Altura = 0, Espaco = 0, Fonte = 0;

    // The body of a label run (reports/Etiqueta.cpp): every label's four
    // lines, left-aligned, from the label's top-left corner, in the font of
    // size `Fonte`. Labels go left to right while they fit between the left
    // and right margins, then on the next row (Altura + Espaco further down),
    // and on a new page when the row would reach into the bottom margin. A
    // geometry that cannot be printed is refused with its reason before
    // anything is drawn: a negative measure, a font size or label size of 0,
    // margins that leave no room, a label taller than the page between the
    // top and bottom margins, or four lines taller than the label.
    void EtiquetaPrint(rel::Impressao &r, const QList<QStringList> &etiquetas);

    // The current printer offers the matrix font "Draft 12cpi" (and the check
    // applies). Qt lists no printer-resident fonts, so on this platform it
    // never does: reports always use the user's font.
    bool ImpressoraMatricial() const;

    // The page header, four lines and a rule, on every page (the date
    // argument is not used: the header shows the working date):
    //   newsstand name                          Emissão  dd/mm/yyyy hh:nn  Página  001
    //   street, number city state postal code                          report title
    //   CNPJ/CPF  IE  state registration                                         site
    //   phone 1     phone 2 (+32 mm)     phone 3 (+64 mm)                      e-mail
    // The company data is read on the first page of the run.
    void Cabecalho(rel::Impressao &r, const QDate &Emissao = QDate());

    // A rule across the page (margin to margin), 0.7 mm below the current line.
    void Regua(rel::Impressao &r) const;
    // After a row: a new line while at least `minimo` lines are left on the
    // page (the current one included), else a new page.
    void ProximaLinha(rel::Impressao &r, int minimo = 2) const;
    // The separator of listings, while "Linha Separadora" is on: a rule after
    // every second row counted from the start of the run (`impressas` rows
    // printed so far), never after the last row.
    void Separar(rel::Impressao &r, int impressas, bool ultima) const;
    // The foot of the account and return-call reports: the shop's non-empty
    // message lines, each after a line break, between two rules; and the
    // receipt line for a signature after two line breaks.
    void Mensagens(rel::Impressao &r, const QStringList &mensagens) const;
    void Recibo(rel::Impressao &r) const;

    // Runs the report and shows it: the set-up dialog first while
    // "Configurar Impressão" is on, else straight to the preview.
    void Executar();
    // Runs the report and returns its pages, showing nothing.
    rel::Documento Gerar();

    // After the report was shown: asks "Enviar email?" and, when not, "Criar
    // arquivo?"; writes the run again as PDF to the documents folder
    // (`Relatorio` + ".pdf", the folder created when missing) and e-mails it
    // to `Email` when asked. The file is written whole or not at all: when it
    // cannot be written the failure is raised, nothing is sent and an older
    // file of that name stays as it was.
    void CriarPdf(const QString &Relatorio, const QString &Codigo, const QString &Nome, const QString &Email);

private:
    void lerEmpresa();
};

// The steps a report window's "OK" runs, in this order: the rows of
// `cdsRelatorio` fetched (failing with "Não encontrou registro" when there is
// none), then the roll version when `bobina` is set, else the report data
// module created, `preparar`-ed (margins, title, header and body) and run,
// then `email` when set (it calls CriarPdf). `cdsRelatorio` is closed and the
// data module freed at the end, also when a step fails. Whether the window
// stays open afterwards ("Retornar Janela Anterior") is the dialog's own rule.
struct PassosRelatorio {
    QString sql;
    QVariantMap parametros;
    QString ordem; // index field names, ";"-separated
    std::function<void()> bobina;
    std::function<void(TdmR &)> preparar;
    std::function<void(TdmR &)> email;
};
void ExecutarRelatorio(TdmA &dm, const PassosRelatorio &passos);

// Step two alone: closes `cdsRelatorio`, sets its statement, parameters and
// order and opens it under the wait cursor; with no row it closes it again
// and fails with "Não encontrou registro".
void AbrirRelatorio(TdmA &dm, const QString &sql, const QVariantMap &parametros, const QString &ordem);
