/*
 * Implements the report data module. It sizes the page from the installed output's paper, supplies
 * the page header, rules and row breaks that each report's procedures call, and runs a report to
 * the screen or again to a PDF. ExecutarRelatorio is the usual entry: it opens cdsRelatorio, lets
 * the window prepare a TdmR, runs it and closes the set on every exit. The header counts pages
 * itself and reads the company data while iPaginaCorrente is 0, so CriarPdf resets the counter
 * before generating again.
 */
#include "reports/ModuloRelatorio.h"

#include "data/ModuloDados.h"
#include "data/Email.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "base/Prompt.h"
#include "base/Ui.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "reports/Arquivos.h"
#include "reports/Saida.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <initializer_list>

namespace {

// The font a matrix printer offers for reports.
const QString FonteMatricial = QStringLiteral("Draft 12cpi");

} // namespace

TdmR::TdmR(TdmA &dm) : dm(dm)
{
    const rel::Papel papel = rel::saida().papel();
    rvsRelatorio.largura = papel.largura;
    rvsRelatorio.altura = papel.altura;
    if (!ImpressoraMatricial()) {
        // Example: a printer border of 3 mm gives a 5 mm margin, and one of 7 mm gives 7.
        rvsRelatorio.margens.superior = std::max(5.0, papel.bordaSuperior);
        rvsRelatorio.margens.inferior = std::max(5.0, papel.bordaInferior);
    }
}

bool TdmR::ImpressoraMatricial() const
{
    return VerificarImpressoraMatricial && rel::saida().fonteDaImpressora(FonteMatricial);
}

void TdmR::lerEmpresa()
{
    // The column order must match campos below: column i is read into campos[i].
    const auto rs = dm.Pesquisar(QStringLiteral("SELECT ENDERECO, NUMERO, CIDADE, UF, CEP, CNPJ, IE, SITE, EMAIL, "
                                                "FONE1, FONE2, FONE3 FROM CONFIGURAR WHERE ID = 1"));
    QString *const campos[] = {&sEndereco, &sNumero, &sCidade, &sUF,    &sCEP,   &sCNPJ,
                               &sIE,       &sSite,   &sEmail,  &sFone1, &sFone2, &sFone3};
    for (int i = 0; i < static_cast<int>(std::size(campos)); ++i) {
        *campos[i] = rs->isEmpty() ? QString() : rs->field(i).asString();
    }
}

namespace {

// The non-blank texts, trimmed, joined by `separador`.
QString juntarPresentes(std::initializer_list<QString> textos, const QString &separador)
{
    QStringList presentes;
    for (const QString &t : textos) {
        // Trimmed before the test, so blanks drop out with their separator: "Rua A", " " and "SP"
        // joined by a space give "Rua A SP".
        if (!t.trimmed().isEmpty()) {
            presentes << t.trimmed();
        }
    }
    return presentes.join(separador);
}

} // namespace

void TdmR::Cabecalho(rel::Impressao &r, const QDate &Emissao)
{
    Q_UNUSED(Emissao);
    if (iPaginaCorrente == 0) {
        lerEmpresa();
    }
    ++iPaginaCorrente;
    // The font is set while the page's first line is still empty, so the header's first baseline
    // follows this font.
    if (ImpressoraMatricial()) {
        r.SetFont(FonteMatricial, 10);
    } else {
        r.SetFont(dm.preferencias.FonteNome, dm.preferencias.FonteTamanho);
    }
    const double esquerda = r.margens.esquerda;
    const double direita = r.BordaDireita();

    r.PrintLeft(dm.config.NomeBanca, esquerda);
    r.PrintRight(QStringLiteral("Emissão  ") + fmt::data(dm.sessao.Data) + u' ' + QTime::currentTime().toString(u"hh:mm")
                     + QStringLiteral("  Página  ") + fmt::numero(u"#,000", iPaginaCorrente),
                 direita);
    r.NewLine();

    // Only what the shop filled in: no separator or label without its value.
    const QString cep = sCEP.trimmed().isEmpty() ? QString() : fmt::aplicarMascara(fmt::MascaraCEP, sCEP);
    r.PrintLeft(juntarPresentes({juntarPresentes({sEndereco, sNumero}, QStringLiteral(", ")), sCidade, sUF, cep},
                                QStringLiteral(" ")),
                esquerda);
    r.PrintRight(r.Titulo, direita);
    r.NewLine();

    // Formatted from the stored value on every page.
    const QString ie = sIE.trimmed().isEmpty() ? QString() : QStringLiteral("IE  ") + sIE;
    r.PrintLeft(juntarPresentes({fmt::documento(sCNPJ), ie}, QStringLiteral("  ")), esquerda);
    r.PrintRight(sSite, direita);
    r.NewLine();

    // An empty telephone leaves its place blank; the others keep theirs.
    const QString fones[] = {sFone1, sFone2, sFone3};
    for (int i = 0; i < 3; ++i) {
        if (!fones[i].isEmpty()) {
            r.PrintLeft(fmt::aplicarMascara(fmt::MascaraFone, fones[i]), esquerda + 32 * i);
        }
    }
    r.PrintRight(sEmail, direita);
    // The rule is drawn before the break, so it sits under the telephone line.
    Regua(r);
    r.NewLine();
}

void TdmR::Regua(rel::Impressao &r) const
{
    const double y = r.YPos() + 0.7;
    r.MoveTo(r.margens.esquerda, y);
    r.LineTo(r.BordaDireita(), y);
}

void TdmR::ProximaLinha(rel::Impressao &r, int minimo) const
{
    // LinesLeft includes the current line, so with the default of 2 a new line is taken only if
    // the line after this one still fits.
    if (r.LinesLeft() >= minimo) {
        r.NewLine();
    } else {
        // NewPage runs aoCabecalho, so the next row lands wherever the page header leaves the
        // position.
        r.NewPage();
    }
}

void TdmR::Separar(rel::Impressao &r, int impressas, bool ultima) const
{
    // The count runs over the whole run, so pairs continue across pages: with 5 rows, a rule
    // follows the 2nd and the 4th.
    if (dm.preferencias.LinhaSeparadora && !ultima && impressas > 0 && impressas % 2 == 0) {
        Regua(r);
    }
}

void TdmR::Mensagens(rel::Impressao &r, const QStringList &mensagens) const
{
    Regua(r);
    for (const QString &m : mensagens) {
        if (!m.isEmpty()) {
            ProximaLinha(r);
            r.PrintLeft(m, r.margens.esquerda);
        }
    }
    Regua(r);
}

void TdmR::Recibo(rel::Impressao &r) const
{
    ProximaLinha(r);
    ProximaLinha(r);
    r.PrintLeft(QStringLiteral("Recibo:  Data __/__/____  Valor _________________  Assinatura ______________________"),
                r.margens.esquerda);
}

rel::Documento TdmR::Gerar()
{
    rel::Documento d = rvsRelatorio.Executar();
    d.pasta = dm.config.PastaDocumentos;
    return d;
}

void TdmR::Executar()
{
    rel::Documento paginas;
    {
        // The wait cursor covers only generating the pages and is gone before the preview or
        // dialog appears.
        ui::CursorEspera espera;
        paginas = Gerar();
    }
    rel::saida().mostrar(paginas, dm.preferencias.ConfigurarImpressao, dm.prompt());
}

void TdmR::CriarPdf(const QString &Relatorio, const QString &Codigo, const QString &Nome, const QString &Email)
{
    Prompt *p = dm.prompt();
    // Without a prompt nothing is asked or written.
    if (!p) {
        return;
    }
    const bool enviar = p->mensagem(QStringLiteral("Email"), QStringLiteral("Enviar email?"), Prompt::Icone::Pergunta,
                                    Prompt::Ok | Prompt::Cancelar)
                        == Prompt::Ok;
    if (!enviar
        && p->mensagem(QStringLiteral("PDF"), QStringLiteral("Criar arquivo?"), Prompt::Icone::Pergunta,
                       Prompt::Ok | Prompt::Cancelar)
               != Prompt::Ok) {
        return;
    }

    // The PDF never uses the matrix font, numbers its pages from 001 again
    // and reads the company data anew.
    VerificarImpressoraMatricial = false;
    if (dm.cdsRelatorio && dm.cdsRelatorio->active()) {
        dm.cdsRelatorio->first();
    }
    iPaginaCorrente = 0;
    const QString nomeArquivo = Relatorio + QStringLiteral(".pdf");
    const QString arquivo = QDir(dm.config.PastaDocumentos).filePath(nomeArquivo);
    {
        ui::CursorEspera espera;
        const rel::Documento paginas = Gerar();
        // The folder is created only after the pages were generated, so a failing report leaves no
        // new folder.
        if (!QDir().mkpath(dm.config.PastaDocumentos)) {
            throw Erro(QStringLiteral("Não foi possível criar a pasta %1").arg(dm.config.PastaDocumentos));
        }
        // Written to a temporary file that takes the name only when complete:
        // whatever is found under the name afterwards is this run's PDF.
        rel::GravarRelatorio(paginas, rel::Formato::Pdf, arquivo);
        QFile pdf(arquivo);
        // A file that cannot be opened or lacks the PDF signature counts as not written, so the
        // failure is raised before anything is e-mailed.
        if (!pdf.open(QIODevice::ReadOnly) || !pdf.read(5).startsWith("%PDF-")) {
            throw Erro(QStringLiteral("O arquivo %1 não foi gravado.").arg(arquivo));
        }
    }

    if (enviar) {
        QString erro;
        int enviados = 0;
        // A missing address is reported in the closing message, with the code and name, rather
        // than raised.
        if (Email.trimmed().isEmpty()) {
            erro = QStringLiteral("Erro: Email não cadastrado ") + Codigo + u' ' + Nome + u'\n';
        } else {
            QString resultado;
            EnviarEmail(dm, Email, nomeArquivo, QStringLiteral("Segue anexo o arquivo ") + nomeArquivo, arquivo, resultado);
            // An empty resultado means the mail went out; anything else is shown as the error.
            if (resultado.isEmpty()) {
                enviados = 1;
            } else {
                erro = resultado + u'\n';
            }
        }
        p->informacao(QStringLiteral("Email"),
                      QStringLiteral("Email enviado: ") + QString::number(enviados) + QStringLiteral("\n\n") + erro);
    }
    p->informacao(QStringLiteral("PDF"), QStringLiteral("Salvou arquivo na pasta ") + dm.config.PastaDocumentos);
}

void AbrirRelatorio(TdmA &dm, const QString &sql, const QVariantMap &parametros, const QString &ordem)
{
    RecordSet &rs = *dm.cdsRelatorio;
    rs.close();
    rs.commandText = sql;
    rs.params = parametros;
    rs.setIndexFieldNames(ordem);
    {
        ui::CursorEspera espera;
        rs.open();
    }
    if (rs.isEmpty()) {
        rs.close();
        throw Erro(QStringLiteral("Não encontrou registro"));
    }
    rs.first();
}

void ExecutarRelatorio(TdmA &dm, const PassosRelatorio &passos)
{
    // Armed before opening, so the set is closed on every exit, including AbrirRelatorio's own
    // failure and a throwing step.
    const auto fechar = qScopeGuard([&dm] { dm.cdsRelatorio->close(); });
    AbrirRelatorio(dm, passos.sql, passos.parametros, passos.ordem);
    if (passos.bobina) {
        passos.bobina();
        return;
    }
    // Declared after the guard, so the module is freed before the set is closed when this returns
    // or throws.
    TdmR r(dm);
    if (passos.preparar) {
        passos.preparar(r);
    }
    r.Executar();
    // email gets the same module after the report was shown, so CriarPdf can generate the same
    // pages again.
    if (passos.email) {
        passos.email(r);
    }
}
