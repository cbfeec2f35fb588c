/*
 * Imports a distributor's return-call file in three steps that share the data module's staging set
 * cdsImportar. LerArquivoCE loads the rows and asks the file's questions. VerificarImportacaoCE
 * writes EDICAO_CODIGO or an ERRO on each row. EntrarImportacaoCE inserts one CE row and, inside
 * EntrarEmUmaTransacao, appends a cdsCEItem line for every matching edition of every found row.
 * Each edition line sits behind its own savepoint, so a refused line is rolled back alone, while a
 * lock conflict or a cancel goes on to retry or undo the whole call. ImportarArquivoCE runs the
 * steps in that order, with an optional preview between them, and closes the staging set on every
 * exit.
 */
#include "data/ImportarCE.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "base/Formatos.h"
#include "data/Importacao.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QScopeGuard>

#include <utility>

using distribuidor::Tipo;

namespace {

// The editions a row names: same supplier, product and edition distributor codes.
const QString SelectEdicoes = QStringLiteral("SELECT E.CODIGO "
                                             "FROM EDICAO E "
                                             "JOIN PRODUTO P ON (P.ID = E.PRODUTO_ID) "
                                             "JOIN FORNECEDOR F ON (F.ID = P.FORNECEDOR_ID) "
                                             "WHERE F.CODIGO = :FORNECEDOR_CODIGO AND P.CODIGOF = :PRODUTO_CODIGOF "
                                             "AND E.CODIGOF = :EDICAO_CODIGOF "
                                             "ORDER BY E.CODIGO");

// Binds the current staged row's supplier, product and edition distributor codes to a
// SelectEdicoes statement and returns every matching edition code in ascending order, or an empty
// list when there is none. The caller prepares the statement once and reuses it for all rows.
QList<int> edicoes(db::Statement &st, const RecordSet &importar)
{
    st.setParam(QStringLiteral("FORNECEDOR_CODIGO"), importar.fieldByName("FORNECEDOR_CODIGO").value());
    st.setParam(QStringLiteral("PRODUTO_CODIGOF"), importar.fieldByName("PRODUTO_CODIGOF").value());
    st.setParam(QStringLiteral("EDICAO_CODIGOF"), importar.fieldByName("EDICAO_CODIGOF").value());
    QList<int> codigos;
    for (const QVector<QVariant> &linha : st.fetchAll().rows) {
        codigos << linha.value(0).toInt();
    }
    return codigos;
}

} // namespace

bool LerArquivoCE(TdmA &dm, Tipo tipo, const QByteArray &dados, const std::optional<FornecedorArquivo> &fornecedor,
                  const Legenda &legenda)
{
    RecordSet &importar = *dm.cdsImportar;
    PrepararImportacaoArquivo(importar, DocumentoArquivo::Chamada);
    MostrarLegenda(legenda, QStringLiteral("Carregando arquivo..."));
    // The reader's context takes the session's working date, or today's date when that is invalid,
    // and the chosen supplier's code, or 0 when no supplier was chosen.
    const distribuidor::Contexto contexto{dm.sessao.Data.isValid() ? dm.sessao.Data : QDate::currentDate(),
                                          fornecedor ? fornecedor->codigo : 0};
    // The rows go into the staging set as the file is read; the file's
    // checks and questions then decide whether they stay.
    return CarregarImportacaoArquivo(
        importar, DocumentoArquivo::Chamada,
        [&](const distribuidor::Contexto &c) { return distribuidor::LerChamada(tipo, dados, c); }, contexto,
        [&](const distribuidor::LeituraNota &leitura, qsizetype linhas) {
            // Any Erro raised here reaches CarregarImportacaoArquivo, which then leaves the
            // staging set empty.
            VerificarLeitura(leitura, linhas, tipo, QStringLiteral("chamada encalhe"));
            // A Lumentra file whose registro is "1" is asked about as a stock file, and one whose
            // registro is "2" as a delivery file. Declining either question returns false, so the
            // staged rows are dropped.
            if (tipo == Tipo::Lumentra && leitura.registro == u"1"
                && !ContinuarImportacao(dm, QStringLiteral("Estoque"), QStringLiteral("Arquivo de estoque.\r\rContinuar?"))) {
                return false;
            }
            if (tipo == Tipo::Lumentra && leitura.registro == u"2"
                && !ContinuarImportacao(dm, QStringLiteral("Nota"), QStringLiteral("Arquivo de nota.\r\rContinuar?"))) {
                return false;
            }
            // Sic files skip the point check. Every other kind compares the file's point with the
            // expected one and leaves the decision to the user.
            if (tipo != Tipo::Sic) {
                const int esperado = PontoEsperado(dm, leitura, fornecedor);
                if (distribuidor::PontoDiferente(leitura.ponto, esperado)) {
                    const QString inicio = tipo == Tipo::Lumentra ? QStringLiteral("Arquivo é do ponto ")
                                                                  : QStringLiteral("Chamada encalhe é do ponto ");
                    return ContinuarImportacao(dm, QStringLiteral("Chamada Encalhe"),
                                               inicio + leitura.ponto + QStringLiteral("\n\nContinuar?"));
                }
            }
            // Returning true keeps the staged rows for step 2.
            return true;
        });
}

int VerificarImportacaoCE(TdmA &dm, const Legenda &legenda)
{
    RecordSet &importar = *dm.cdsImportar;
    db::Statement st(dm.Conexao(), SelectEdicoes);
    int achadas = 0;
    // Views are not refreshed for each edited row; the guard turns them back on even when a query
    // raises.
    importar.disableControls();
    const auto religar = qScopeGuard([&importar] { importar.enableControls(); });
    for (importar.first(); !importar.eof(); importar.next()) {
        MostrarLegenda(legenda, QStringLiteral("Verificar ") + importar.fieldByName("PRODUTO_NOME").asString());
        const QList<int> codigos = edicoes(st, importar);
        importar.edit();
        // ERRO is written only when no edition matches. A found row keeps whatever ERRO the reader
        // gave it, and step 3 treats a non-empty value as an unknown discount.
        if (codigos.isEmpty()) {
            importar.fieldByName("ERRO").setValue(QStringLiteral("Edição não encontrada"));
        } else {
            // With several matches the lowest code wins, because of the ORDER BY. For example,
            // editions {12, 40} give EDICAO_CODIGO 12 and add one to achadas.
            importar.fieldByName("EDICAO_CODIGO").setValue(codigos.first());
            ++achadas;
        }
        importar.post();
    }
    // Leaves the first row current for the preview.
    importar.first();
    return achadas;
}

ChamadaImportada EntrarImportacaoCE(TdmA &dm, const Legenda &legenda)
{
    RecordSet &importar = *dm.cdsImportar;
    RecordSet &rs = *dm.cdsCEItem;
    // Orders the staged rows by ITEM, so the lines are entered and numbered in that order.
    importar.setIndexFieldNames(QStringLiteral("ITEM"));
    QVector<RecordSet::Bookmark> linhas;
    ChamadaImportada resultado;
    int numero = 0;
    for (importar.first(); !importar.eof(); importar.next()) {
        if (numero == 0) {
            // The call's distributor number is the CE_CODIGOF of the first row in ITEM order,
            // raised to at least 1. For example, 0 becomes 1. The number is never 0 after the
            // first row, so later rows do not change it.
            numero = std::max(1, importar.fieldByName("CE_CODIGOF").asInteger());
        }
        // Only the rows step 2 matched (EDICAO_CODIGO > 0) are entered. The others are reported
        // with their file line and ERRO.
        if (importar.fieldByName("EDICAO_CODIGO").asInteger() > 0) {
            linhas.append(importar.bookmark());
        } else {
            resultado.naoEntradas.append({importar.fieldByName("LINHA").asInteger(),
                                          importar.fieldByName("ERRO").asString()});
        }
    }
    // A copy of the rows not found. Each try of the transaction body restores it, because the body
    // may run more than once.
    const QVector<distribuidor::ErroLinha> naoAchadas = resultado.naoEntradas;
    numero = std::max(1, numero);
    // A file none of whose lines is an edition of the shop makes no call:
    // an empty call would only have to be found and deleted.
    if (linhas.isEmpty()) {
        QString motivo;
        if (!naoAchadas.isEmpty()) {
            // For example, three rows not found give "Linha 5: Edição não encontrada (e mais 2
            // linhas)" after the main message.
            motivo = QStringLiteral("\nLinha %1: %2").arg(naoAchadas.first().linha).arg(naoAchadas.first().texto);
            if (naoAchadas.size() > 1) {
                motivo += QStringLiteral(" (e mais %1 linhas)").arg(naoAchadas.size() - 1);
            }
        }
        throw Erro(QStringLiteral("Nenhuma linha do arquivo corresponde a uma edição cadastrada: nenhuma chamada de "
                                  "encalhe foi criada.")
                   + motivo);
    }

    // The quantities come from the editions' own counters: the checks the
    // user answers (returned copies on a partial recall) do not stop them.
    const bool aceitarAntes = std::exchange(dm.AceitarEncalheParcial, true);
    // Puts the flag back to its earlier value on every exit, including a throw from the
    // transaction.
    const auto restaurar = qScopeGuard([&dm, aceitarAntes] { dm.AceitarEncalheParcial = aceitarAntes; });
    db::Connection &c = dm.Conexao();
    const QDate data = dm.sessao.Data.isValid() ? dm.sessao.Data : QDate::currentDate();

    // reler is false, so the lines are not re-read from the server after the commit.
    EntrarEmUmaTransacao(dm, rs, QStringLiteral("Importar"), int(linhas.size()), false, [&](LoteEntrada &lote) {
        // Each try starts from clean totals, so a retried run does not count the lines of a failed
        // attempt.
        resultado.itens = 0;
        resultado.diferencas.clear();
        resultado.naoEntradas = naoAchadas;
        // The new call, its key kept from the insert: dated the working date,
        // found again by nothing else.
        db::Statement novaChamada(c, QStringLiteral("INSERT INTO CE (CODIGOF, EMISSAO, ALTERACAO, VENCIMENTO, FECHADA) "
                                                    "VALUES(:CODIGOF, :EMISSAO, :EMISSAO, :EMISSAO, :FECHADA) "
                                                    "RETURNING ID, CODIGO, CODIGOF"));
        novaChamada.setParam(QStringLiteral("CODIGOF"), numero);
        novaChamada.setParam(QStringLiteral("EMISSAO"), data);
        novaChamada.setParam(QStringLiteral("FECHADA"), QStringLiteral("N"));
        // A collision on UK_CE_CODIGO with another workstation makes the whole call be tried
        // again.
        const db::QueryResult ce = CodigoDoServidor(QStringLiteral("UK_CE_CODIGO"), [&] { return novaChamada.fetchAll(); });
        if (ce.rows.isEmpty()) {
            throw Erro(QStringLiteral("Não encontrou chamada encalhe: %1").arg(numero));
        }
        // The columns follow the RETURNING order: ID, CODIGO, CODIGOF.
        const QVariant ceId = ce.rows.first().value(0);
        resultado.codigo = ce.rows.first().value(1).toInt();
        resultado.codigof = ce.rows.first().value(2).toInt();

        // The editions are queried again inside the transaction instead of reusing step 2's
        // EDICAO_CODIGO. Each matching edition gets its own line, not just the first one.
        db::Statement buscar(c, SelectEdicoes);
        db::Statement tipo(c,
                           QStringLiteral("UPDATE EDICAO SET TIPO_RECOLHIMENTO = :TIPO_RECOLHIMENTO WHERE CODIGO = :CODIGO"));
        int feitos = 0;
        for (const RecordSet::Bookmark b : std::as_const(linhas)) {
            importar.gotoBookmark(b);
            const QString nome = importar.fieldByName("PRODUTO_NOME").asString();
            // Raises ErroSilencioso once the user has cancelled; that exception goes past the
            // per-line catch and undoes the whole run.
            lote.passo(feitos++, nome);
            MostrarLegenda(legenda, nome);
            const int linhaArquivo = importar.fieldByName("LINHA").asInteger();
            const QString tipoRecolhimento = importar.fieldByName("TIPO_RECOLHIMENTO").asString();
            const int remessaArquivo = importar.fieldByName("REMESSA").asInteger();
            // A discount the reader could not compute is not compared.
            const bool descontoConhecido = importar.fieldByName("ERRO").asString().isEmpty();
            if (!descontoConhecido) {
                resultado.diferencas << QStringLiteral("Linha %1 (%2): %3")
                                            .arg(linhaArquivo)
                                            .arg(nome, importar.fieldByName("ERRO").asString());
            }
            const QList<int> codigos = edicoes(buscar, importar);
            // soma adds up the REMESSA each edition line holds after its look-up. It is compared
            // with the file's REMESSA only at the last edition of the row. For example, a file
            // REMESSA of 10 with lines holding 6 and 3 gives 9, so the error is "Remessa: 10".
            int soma = 0;
            for (int k = 0; k < codigos.size(); ++k) {
                // One savepoint per edition line. A refusal rolls back only this line's writes,
                // the TIPO_RECOLHIMENTO update included.
                c.execute(QStringLiteral("SAVEPOINT LINHA_IMPORTADA"));
                try {
                    tipo.setParam(QStringLiteral("TIPO_RECOLHIMENTO"), tipoRecolhimento);
                    tipo.setParam(QStringLiteral("CODIGO"), codigos[k]);
                    tipo.execute();

                    rs.append();
                    rs.fieldByName("CE_ID").setValue(ceId);
                    rs.fieldByName("CE_CODIGO").setValue(resultado.codigo);
                    rs.fieldByName("CE_CODIGOF").setValue(resultado.codigof);
                    // The edition is entered as text, as when it is typed. If EDICAO_ID is still
                    // null afterwards, the edition was not found and the line is refused. REMESSA,
                    // PRECO and DESCONTO read below are what the line holds after this step.
                    rs.fieldByName("EDICAO_CODIGO").setText(QString::number(codigos[k]));
                    if (rs.fieldByName("EDICAO_ID").isNull()) {
                        throw Erro(QStringLiteral("Edição %1 não encontrada").arg(codigos[k]));
                    }
                    rs.fieldByName("ITEM").setValue(importar.fieldByName("ITEM").value());
                    rs.fieldByName("TIPO_RECOLHIMENTO").setValue(tipoRecolhimento);
                    // The file's cover title, barcode and cover only fill fields the edition left
                    // empty.
                    for (const char *n : {"TITULO_CAPA", "CODIGO_BARRAS", "CAPA"}) {
                        if (rs.fieldByName(n).asString().isEmpty()) {
                            rs.fieldByName(n).setValue(importar.fieldByName(n).value());
                        }
                    }
                    soma += rs.fieldByName("REMESSA").asInteger();
                    QString erro;
                    if (k == codigos.size() - 1 && soma != remessaArquivo) {
                        erro = QStringLiteral("Remessa: %1").arg(remessaArquivo);
                    }
                    const Currency preco = importar.fieldByName("PRECO").asCurrency();
                    if (preco != rs.fieldByName("PRECO").asCurrency()) {
                        // For example, a file price of 1234.5 adds " Preço: 1,234.50" when the
                        // line's price differs.
                        erro += QStringLiteral(" Preço: ") + fmt::numero(u",##0.00", preco);
                    }
                    const Currency desconto = importar.fieldByName("DESCONTO").asCurrency();
                    if (descontoConhecido && desconto != rs.fieldByName("DESCONTO").asCurrency()) {
                        erro += QStringLiteral(" Desconto: ") + fmt::numero(u",##0.00", desconto);
                    }
                    // trimmed drops the leading space a price-only or discount-only error starts
                    // with. An empty result is stored as null.
                    erro = erro.trimmed();
                    rs.fieldByName("ERRO").setValue(erro.isEmpty() ? QVariant() : QVariant(erro));
                    // A recall of type "P" starts the line with ENCALHE 0.
                    if (tipoRecolhimento == u"P") {
                        rs.fieldByName("ENCALHE").setValue(0);
                    }
                    rs.post();
                    // The line is recorded in the run after its post, so a later cancel or failure
                    // drops it from rs.
                    lote.entrou(rs);
                    c.execute(QStringLiteral("RELEASE SAVEPOINT LINHA_IMPORTADA"));
                    ++resultado.itens;
                    if (!erro.isEmpty()) {
                        resultado.diferencas << QStringLiteral("Linha %1 (%2, edição %3): %4")
                                                    .arg(linhaArquivo)
                                                    .arg(nome)
                                                    .arg(codigos[k])
                                                    .arg(erro);
                    }
                } catch (const ErroSilencioso &) {
                    // A cancel is not a refused line: it goes on and undoes the whole run.
                    throw;
                } catch (const Erro &e) {
                    if (db::isLockConflict(e)) {
                        throw; // the whole call is tried again
                    }
                    // The line the rules refuse stays out, listed with its reason.
                    if (rs.state() != DataState::Browse) {
                        rs.cancel();
                    }
                    if (rs.changeCount() > 0) {
                        rs.discardRows({rs.bookmark()});
                    }
                    // Undoes this line's writes in the database. The transaction then goes on with
                    // the next edition.
                    c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT LINHA_IMPORTADA"));
                    resultado.naoEntradas.append({linhaArquivo,
                                                  QStringLiteral("Edição %1: %2").arg(codigos[k]).arg(e.message())});
                }
            }
        }
    });
    // The counts and lists come from the try that committed.
    return resultado;
}

std::optional<ChamadaImportada> ImportarArquivoCE(TdmA &dm, Tipo tipo, const QByteArray &dados,
                                                  const std::optional<FornecedorArquivo> &fornecedor,
                                                  const std::function<bool(RecordSet &)> &previa, const Legenda &legenda)
{
    RecordSet &importar = *dm.cdsImportar;
    // The staging set is closed on every return and on every throw.
    const auto fechar = qScopeGuard([&importar] { importar.close(); });
    if (!LerArquivoCE(dm, tipo, dados, fornecedor, legenda)) {
        return std::nullopt;
    }
    // The count of found rows is not used here; the preview and step 3 read the staged rows
    // themselves.
    VerificarImportacaoCE(dm, legenda);
    // A preview that returns false stops the import before anything is entered. A missing preview
    // goes straight to step 3.
    if (previa && !previa(importar)) {
        return std::nullopt;
    }
    return EntrarImportacaoCE(dm, legenda);
}
