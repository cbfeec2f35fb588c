/*
 * Imports a distributor's delivery file in three steps over the staging set cdsImportar, entering
 * the rows into cdsNotaItem. LerArquivoNota reads the file and asks its questions.
 * VerificarImportacaoNota writes each row's ERRO (unknown or inactive supplier, edition already on
 * the note) and ASSUNTO_CADASTRADO, and refuses the file when a new product would need a missing
 * code-1 catalogue entry. EntrarImportacaoNota, inside EntrarEmUmaTransacao, finds or creates one
 * note per distributor number and appends one line per row. There, an edition already entered
 * elsewhere is only reported, while any other Erro on a line stops the whole run.
 * ImportarArquivoNota chains the steps and closes the staging set on every exit.
 */
#include "data/ImportarNota.h"

#include "data/Importacao.h"

#include "data/ModuloDados.h"
#include "data/Consultas.h"
#include "base/Erro.h"
#include "base/Progresso.h"
#include "dataset/Field.h"
#include "dataset/Provider.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <utility>

using distribuidor::ErroLinha;
using distribuidor::ItemNota;
using distribuidor::Tipo;

namespace {

// The supplier and the catalogues a new product takes, found by their codes
// as typing each code on the line finds them (the look-ups of the supplier
// and of the catalogues, see Referencias.h), all in one statement: the
// supplier by its code, an inactive one refused before anything changes,
// its discount lent to the line; each catalogue by its code; what is not
// found leaves its fields empty.
const QString SelectReferencias = QStringLiteral("SELECT F.ID, F.CODIGO, F.CODIGOF, F.NOME, F.DESCONTO, F.ATIVO, "
                                                 "D.ID, D.NOME, U.ID, U.NOME, A.ID, A.NOME, G.ID, G.NOME "
                                                 "FROM RDB$DATABASE "
                                                 "LEFT JOIN FORNECEDOR F ON F.CODIGO = :FORNECEDOR "
                                                 "LEFT JOIN EDITORA D ON D.CODIGO = :EDITORA "
                                                 "LEFT JOIN AUTOR U ON U.CODIGO = :AUTOR "
                                                 "LEFT JOIN ASSUNTO A ON A.CODIGO = :ASSUNTO "
                                                 "LEFT JOIN GRUPO G ON G.CODIGO = :GRUPO");

// Fills a new product's supplier and catalogue fields on the current line from one query.
// RDB$DATABASE always gives one row, and each LEFT JOIN leaves nulls when its code is not found.
void referenciasProdutoNovo(db::Statement &st, RecordSet &linha, int fornecedor, int editora, int autor, int assunto,
                            int grupo)
{
    st.setParam(QStringLiteral("FORNECEDOR"), fornecedor);
    st.setParam(QStringLiteral("EDITORA"), editora);
    st.setParam(QStringLiteral("AUTOR"), autor);
    st.setParam(QStringLiteral("ASSUNTO"), assunto);
    st.setParam(QStringLiteral("GRUPO"), grupo);
    const db::QueryResult r = st.fetchAll();
    // When there is no row at all, 14 nulls keep the indexing below in range and clear every
    // field.
    const QVector<QVariant> v = r.rows.value(0, QVector<QVariant>(14));
    if (!v[0].isNull()) {
        // ATIVO "N" raises before any field of the line is written.
        if (v[5].toString() == u"N") {
            throw Erro(QStringLiteral("Fornecedor desativado"));
        }
        linha.fieldByName("FORNECEDOR_ID").setValue(v[0]);
        linha.fieldByName("FORNECEDOR_CODIGO").setValue(v[1]);
        linha.fieldByName("FORNECEDOR_CODIGOF").setValue(v[2]);
        linha.fieldByName("FORNECEDOR_NOME").setValue(v[3]);
        // The supplier's discount is only provisional. EntrarImportacaoNota writes the file's
        // DESCONTO over it after this call.
        linha.fieldByName("DESCONTO").setValue(v[4]);
    } else {
        for (const char *n : {"FORNECEDOR_ID", "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME"}) {
            linha.fieldByName(n).clear();
        }
    }
    // Each catalogue's ID sits at its column and its name at the next one: EDITORA 6/7, AUTOR 8/9,
    // ASSUNTO 10/11, GRUPO 12/13.
    const struct {
        const char *id, *codigo, *nome;
        int valor;
        int coluna;
    } catalogos[] = {{"EDITORA_ID", "EDITORA_CODIGO", "EDITORA_NOME", editora, 6},
                     {"AUTOR_ID", "AUTOR_CODIGO", "AUTOR_NOME", autor, 8},
                     {"ASSUNTO_ID", "ASSUNTO_CODIGO", "ASSUNTO_NOME", assunto, 10},
                     {"GRUPO_ID", "GRUPO_CODIGO", "GRUPO_NOME", grupo, 12}};
    for (const auto &k : catalogos) {
        if (!v[k.coluna].isNull()) {
            // The code field takes the value asked for; only the ID and the name come from the
            // query.
            linha.fieldByName(k.codigo).setValue(k.valor);
            linha.fieldByName(k.id).setValue(v[k.coluna]);
            linha.fieldByName(k.nome).setValue(v[k.coluna + 1]);
        } else {
            linha.fieldByName(k.codigo).clear();
            linha.fieldByName(k.id).clear();
            linha.fieldByName(k.nome).clear();
        }
    }
}

// A line's edition already on a note of the file's number, from the same
// supplier: the reason the line is not entered again ("" when it is not).
const QString SelectLancada = QStringLiteral("SELECT N.FECHADA "
                                             "FROM NOTA_ITEM I "
                                             "JOIN NOTA N ON (N.ID = I.NOTA_ID) "
                                             "JOIN EDICAO E ON (E.ID = I.EDICAO_ID) "
                                             "JOIN PRODUTO P ON (P.ID = E.PRODUTO_ID) "
                                             "JOIN FORNECEDOR F ON (F.ID = P.FORNECEDOR_ID) "
                                             "WHERE N.CODIGOF = :NOTA_CODIGOF AND F.CODIGO = :FORNECEDOR_CODIGO "
                                             "AND P.CODIGOF = :PRODUTO_CODIGOF AND E.CODIGOF = :EDICAO_CODIGOF");

QString JaLancada(db::Statement &lancada, const QVariant &notaCodigof, int fornecedor, const QVariant &produtoCodigof,
                  const QVariant &edicaoCodigof)
{
    lancada.setParam(QStringLiteral("NOTA_CODIGOF"), notaCodigof);
    lancada.setParam(QStringLiteral("FORNECEDOR_CODIGO"), fornecedor);
    lancada.setParam(QStringLiteral("PRODUTO_CODIGOF"), produtoCodigof);
    lancada.setParam(QStringLiteral("EDICAO_CODIGOF"), edicaoCodigof);
    const db::QueryResult r = lancada.fetchAll();
    // An empty string means the edition is on no such note.
    if (r.rows.isEmpty()) {
        return {};
    }
    // FECHADA "S" on the first row found adds the closed-note text. The trailing "; " lets the
    // reason follow others in ERRO, and callers trim it.
    return r.rows.first().value(0).toString() == u"S" ? QStringLiteral("Edição já foi lançada nesta nota; Nota fechada.")
                                                      : QStringLiteral("Edição já foi lançada nesta nota; ");
}

} // namespace

bool LerArquivoNota(TdmA &dm, Tipo tipo, const QByteArray &dados, const std::optional<FornecedorArquivo> &fornecedor,
                    const Legenda &legenda)
{
    RecordSet &importar = *dm.cdsImportar;
    PrepararImportacaoArquivo(importar, DocumentoArquivo::Nota);
    // The chosen supplier is checked after the staging set is prepared, so an inactive supplier
    // leaves it empty.
    if (fornecedor && !fornecedor->ativo) {
        throw Erro(QStringLiteral("Fornecedor desativado"));
    }
    MostrarLegenda(legenda, QStringLiteral("Carregando arquivo..."));
    const distribuidor::Contexto contexto{dm.sessao.Data.isValid() ? dm.sessao.Data : QDate::currentDate(),
                                          fornecedor ? fornecedor->codigo : 0};
    // The rows go into the staging set as the file is read; the file's
    // checks and questions then decide whether they stay.
    return CarregarImportacaoArquivo(
        importar, DocumentoArquivo::Nota,
        [&](const distribuidor::Contexto &c) { return distribuidor::LerNota(tipo, dados, c); }, contexto,
        [&](const distribuidor::LeituraNota &leitura, qsizetype linhas) {
            VerificarLeitura(leitura, linhas, tipo, QStringLiteral("nota"));
            // A Lumentra file flagged as a return call is asked about, and declining drops the
            // staged rows.
            if (tipo == Tipo::Lumentra && leitura.chamadaEncalhe
                && !ContinuarImportacao(dm, QStringLiteral("Chamada Encalhe"),
                                        QStringLiteral("Arquivo de chamada encalhe.\r\rContinuar?"))) {
                return false;
            }
            // Every kind but Sic is checked against the expected point, and the user's answer
            // decides.
            if (tipo != Tipo::Sic && distribuidor::PontoDiferente(leitura.ponto, PontoEsperado(dm, leitura, fornecedor))) {
                const QString inicio = tipo == Tipo::Lumentra ? QStringLiteral("Arquivo é do ponto ")
                                                              : QStringLiteral("Nota é do ponto ");
                return ContinuarImportacao(dm, QStringLiteral("Nota"),
                                           inicio + leitura.ponto + QStringLiteral("\n\nContinuar?"));
            }
            return true;
        });
}

int VerificarImportacaoNota(TdmA &dm, const Legenda &legenda)
{
    RecordSet &importar = *dm.cdsImportar;
    db::Connection &c = dm.Conexao();
    // Every look-up of the check in one read-committed transaction: each
    // still sees what is committed when it runs, without a transaction (and
    // its start written to the database) for each of the file's rows.
    std::optional<db::TransactionGuard> leitura;
    // Starts its own transaction only when the connection has none, and commits it after the
    // checks.
    if (!c.inTransaction()) {
        leitura.emplace(c);
    }
    db::Statement lancada(c, SelectLancada);
    db::Statement existe(c, QStringLiteral("SELECT FIRST 1 1 FROM PRODUTO P JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                                           "WHERE F.CODIGO = :FORNECEDOR_CODIGO AND P.CODIGOF = :PRODUTO_CODIGOF"));
    QSet<int> assuntos;
    // Every registered subject code is loaded once, so each row's subject is checked without a
    // query.
    for (const QVector<QVariant> &linha : c.query(QStringLiteral("SELECT CODIGO FROM ASSUNTO")).rows) {
        assuntos.insert(linha.value(0).toInt());
    }
    // Supplier look-ups cached by code, absent suppliers included as empty values, so
    // FornecedorDoCodigo runs once per distinct code.
    QHash<int, std::optional<FornecedorArquivo>> fornecedores;

    bool produtoNovo = false;
    bool assuntoNovo = false;
    int entram = 0;
    importar.disableControls();
    struct Religar {
        RecordSet &rs;
        ~Religar() { rs.enableControls(); }
    } religar{importar};
    RecordSet &linha = importar;
    for (importar.first(); !importar.eof(); importar.next()) {
        MostrarLegenda(legenda, QStringLiteral("Verificar ") + linha.fieldByName("PRODUTO_NOME").asString());
        const int fornecedor = linha.fieldByName("FORNECEDOR_CODIGO").asInteger();
        QString erro;
        if (!fornecedores.contains(fornecedor)) {
            fornecedores.insert(fornecedor, FornecedorDoCodigo(dm, fornecedor));
        }
        const std::optional<FornecedorArquivo> &f = fornecedores[fornecedor];
        if (!f) {
            erro = QStringLiteral("Fornecedor %1 não cadastrado; ").arg(fornecedor);
        } else if (!f->ativo) {
            erro = QStringLiteral("Fornecedor desativado; ");
        }
        // Supplier reasons and the already-entered reason are joined. For example, unknown
        // supplier 7 on a closed note gives "Fornecedor 7 não cadastrado; Edição já foi lançada
        // nesta nota; Nota fechada.", which is then cut down as below.
        erro += JaLancada(lancada, linha.fieldByName("NOTA_CODIGOF").value(), fornecedor,
                          linha.fieldByName("PRODUTO_CODIGOF").value(), linha.fieldByName("EDICAO_CODIGOF").value());
        const Field &assunto = linha.fieldByName("ASSUNTO_CODIGO");
        // A null subject counts as not registered.
        const bool cadastrado = !assunto.isNull() && assuntos.contains(assunto.asInteger());
        importar.edit();
        linha.fieldByName("ASSUNTO_CADASTRADO").setValue(cadastrado ? QStringLiteral("S") : QStringLiteral("N"));
        // The trimmed reason is cut to at most 50 characters. No reason stores null, which step 3
        // reads as a row to enter.
        linha.fieldByName("ERRO").setValue(erro.isEmpty() ? QVariant() : QVariant(erro.trimmed().left(50)));
        importar.post();
        // Rows with a reason are neither counted nor checked for a new product.
        if (!erro.isEmpty()) {
            continue;
        }
        ++entram;
        existe.setParam(QStringLiteral("FORNECEDOR_CODIGO"), fornecedor);
        existe.setParam(QStringLiteral("PRODUTO_CODIGOF"), linha.fieldByName("PRODUTO_CODIGOF").value());
        // A supplier product not found means saving the line will create it. An unregistered
        // subject on such a row means subject code 1 is needed as well.
        if (existe.fetchAll().rows.isEmpty()) {
            produtoNovo = true;
            assuntoNovo = assuntoNovo || !cadastrado;
        }
    }
    // Leaves the first row current for the preview.
    importar.first();

    // A new product takes the publisher, author and group of code 1, and the
    // subject of code 1 when the file's is not registered: without them no
    // new product could be saved, so nothing is entered.
    if (produtoNovo) {
        QStringList faltam;
        const std::pair<const char *, const char *> catalogos[] = {
            {"EDITORA", "Editora"}, {"AUTOR", "Autor"}, {"GRUPO", "Grupo"}, {"ASSUNTO", "Assunto"}};
        for (const auto &[tabela, nome] : catalogos) {
            // Subject code 1 is checked only when some new product lacks a registered subject.
            if (QLatin1String(tabela) == QLatin1String("ASSUNTO") && !assuntoNovo) {
                continue;
            }
            if (c.query(QStringLiteral("SELECT 1 FROM %1 WHERE CODIGO = 1").arg(QLatin1String(tabela))).rows.isEmpty()) {
                faltam << QString::fromLatin1(nome);
            }
        }
        // For example, missing publisher and group codes give "...com o código 1 de Editora,
        // Grupo, que não existe...".
        if (!faltam.isEmpty()) {
            throw Erro(QStringLiteral("Os produtos novos do arquivo são cadastrados com o código 1 de %1, "
                                      "que não existe. Cadastre-o e importe de novo; nada foi importado.")
                           .arg(faltam.join(QStringLiteral(", "))));
        }
    }
    // Commits only the transaction this function started.
    if (leitura) {
        leitura->commit();
    }
    return entram;
}

ResultadoImportacao EntrarImportacaoNota(TdmA &dm, const Legenda &legenda)
{
    RecordSet &importar = *dm.cdsImportar;
    RecordSet &rs = *dm.cdsNotaItem;

    // The rows to enter, in ITEM order; the others are reported.
    importar.setIndexFieldNames(QStringLiteral("ITEM"));
    QVector<RecordSet::Bookmark> linhas;
    ResultadoImportacao resultado;
    // Rows with an empty ERRO are entered; the others are reported at once with their file line.
    for (importar.first(); !importar.eof(); importar.next()) {
        const QString erro = importar.fieldByName("ERRO").asString();
        if (erro.isEmpty()) {
            linhas.append(importar.bookmark());
        } else {
            resultado.naoEntradas.append({importar.fieldByName("LINHA").asInteger(), erro});
        }
    }

    db::Connection &c = dm.Conexao();
    // New ITEM numbers continue after the last note item. For example, with itemAntes 40 the third
    // line entered gets 43. Rows skipped as already entered take no number.
    const int itemAntes = dm.ultimos.nota.Item;
    // The rows refused by the check, restored at the start of each try.
    const QVector<ErroLinha> recusadas = resultado.naoEntradas;
    // Each line is written in the import's transaction: later lines find the
    // products earlier ones created.
    //
    // The check made before (an edition already on the note) is made again
    // in here, on the note locked first: the same file imported at another
    // workstation at the same moment passed that check too. An open note is
    // locked as it is found; a new one is serialised by its code, which the
    // server draws as the next after the highest: the second workstation
    // waits for the first, tries again whole, and then finds the first one's
    // note and its lines.
    EntrarEmUmaTransacao(dm, rs, QStringLiteral("Importar"), int(linhas.size()), true, [&](LoteEntrada &lote) {
        // Each try starts clean, because the body may run again after a conflict.
        resultado.notas.clear();
        resultado.naoEntradas = recusadas;
        db::Statement lancada(c, SelectLancada);
        db::Statement travarNota(c, QStringLiteral("SELECT ID FROM NOTA WHERE ID = :ID WITH LOCK"));
        QSet<QString> entradasAqui;    // lines this run entered: the check is for what others entered
        QHash<int, int> notaPorNumero; // distributor number → index in resultado.notas
        // Distributor number to the note's ID, filled with its index in resultado.notas.
        QHash<int, int> idDaNota;
        // Product IDs already entered in this try, so a product is counted as new at most once.
        QSet<int> produtosVistos;
        // The open note of a number issued on the working date, first match only.
        db::Statement buscarNota(c, QStringLiteral("SELECT FIRST 1 ID, CODIGO FROM NOTA "
                                                   "WHERE CODIGOF = :CODIGOF AND EMISSAO = :EMISSAO AND FECHADA = :FECHADA "
                                                   "ORDER BY EMISSAO DESC"));
        db::Statement incluirNota(c, QStringLiteral("INSERT INTO NOTA (CODIGOF, EMISSAO, FECHADA) "
                                                    "VALUES(:CODIGOF, :EMISSAO, :FECHADA) RETURNING ID, CODIGO"));
        db::Statement buscarProduto(
            c, QStringLiteral("SELECT P.CODIGO FROM PRODUTO P JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                              "WHERE F.CODIGO = :FORNECEDOR_CODIGO AND P.CODIGOF = :PRODUTO_CODIGOF"));
        db::Statement referencias(c, SelectReferencias);
        const QDate data = dm.sessao.Data.isValid() ? dm.sessao.Data : QDate::currentDate();
        int feitos = 0;
        RecordSet &arquivo = importar;
        RecordSet &linha = rs;
        for (const RecordSet::Bookmark b : std::as_const(linhas)) {
            importar.gotoBookmark(b);
            const QString nome = arquivo.fieldByName("PRODUTO_NOME").asString();
            lote.passo(feitos, nome);
            MostrarLegenda(legenda, nome);
            const int linhaArquivo = arquivo.fieldByName("LINHA").asInteger();
            try {
                // The open note of that number issued on the working date, or a new one.
                const int numero = std::max(1, arquivo.fieldByName("NOTA_CODIGOF").asInteger());
                // Each distributor number is resolved to a note once per try.
                if (!notaPorNumero.contains(numero)) {
                    NotaImportada nota;
                    nota.codigof = numero;
                    buscarNota.setParam(QStringLiteral("CODIGOF"), numero);
                    buscarNota.setParam(QStringLiteral("EMISSAO"), data);
                    buscarNota.setParam(QStringLiteral("FECHADA"), QStringLiteral("N"));
                    db::QueryResult r = buscarNota.fetchAll();
                    if (r.rows.isEmpty()) {
                        incluirNota.setParam(QStringLiteral("CODIGOF"), numero);
                        incluirNota.setParam(QStringLiteral("EMISSAO"), data);
                        incluirNota.setParam(QStringLiteral("FECHADA"), QStringLiteral("N"));
                        // A collision on UK_NOTA_CODIGO with another workstation makes the whole
                        // run be tried again.
                        r = CodigoDoServidor(QStringLiteral("UK_NOTA_CODIGO"), [&] { return incluirNota.fetchAll(); });
                        nota.nova = true;
                    }
                    if (r.rows.isEmpty()) {
                        throw Erro(QStringLiteral("Não encontrou nota: %1").arg(numero));
                    }
                    // An existing note is locked before its lines are checked. A note this run
                    // inserted needs no lock.
                    if (!nota.nova) {
                        travarNota.setParam(QStringLiteral("ID"), r.rows.first().value(0));
                        travarNota.fetchAll();
                    }
                    idDaNota.insert(numero, r.rows.first().value(0).toInt());
                    nota.codigo = r.rows.first().value(1).toInt();
                    notaPorNumero.insert(numero, int(resultado.notas.size()));
                    resultado.notas.append(nota);
                }
                NotaImportada &nota = resultado.notas[notaPorNumero.value(numero)];
                const int fornecedor = arquivo.fieldByName("FORNECEDOR_CODIGO").asInteger();
                // The key is number|supplier|product|edition, for example "123|7|4501|88". Once
                // this run has entered a key, later rows with the same key skip the check and are
                // entered too.
                const QString chave = QStringLiteral("%1|%2|%3|%4")
                                          .arg(numero)
                                          .arg(fornecedor)
                                          .arg(arquivo.fieldByName("PRODUTO_CODIGOF").asString(),
                                               arquivo.fieldByName("EDICAO_CODIGOF").asString());
                if (!entradasAqui.contains(chave)) {
                    const QString ja = JaLancada(lancada, numero, fornecedor, arquivo.fieldByName("PRODUTO_CODIGOF").value(),
                                                 arquivo.fieldByName("EDICAO_CODIGOF").value());
                    // An edition already entered elsewhere is reported and counted as a step, and
                    // gets no line.
                    if (!ja.isEmpty()) {
                        resultado.naoEntradas.append({linhaArquivo, ja.trimmed()});
                        ++feitos;
                        continue;
                    }
                }
                entradasAqui.insert(chave);

                rs.append();
                const auto de = [&arquivo](const char *n) { return arquivo.fieldByName(n).value(); };
                const auto valor = [&linha](const char *n, const QVariant &v) { linha.fieldByName(n).setValue(v); };
                valor("NOTA_ID", idDaNota.value(numero));
                valor("NOTA_CODIGO", nota.codigo);
                valor("NOTA_CODIGOF", numero);
                // Numbered from the lines this try has entered so far.
                valor("ITEM", itemAntes + int(lote.entradas().size()) + 1);
                for (const char *n :
                     {"PRODUTO_CODIGOF", "PRODUTO_NOME", "EDICAO_CODIGOF", "EDICAO_CAPA", "TITULO_CAPA", "REMESSA",
                      "LANCAMENTO", "RECOLHIMENTO", "TIPO_RECOLHIMENTO", "CODIGO_BARRAS", "CAPA"}) {
                    valor(n, de(n));
                }
                // The product by supplier and distributor code: known, its
                // code brings its supplier and catalogues through the
                // look-up; new, the catalogues of code 1 and the file's
                // subject when registered, and saving the line creates it.
                buscarProduto.setParam(QStringLiteral("FORNECEDOR_CODIGO"), fornecedor);
                buscarProduto.setParam(QStringLiteral("PRODUTO_CODIGOF"), de("PRODUTO_CODIGOF"));
                const db::QueryResult produto = buscarProduto.fetchAll();
                // Clearing comes first because the appended line may carry the previous line's
                // values, which would bring the wrong product.
                for (const char *n : {"PRODUTO_ID", "PRODUTO_CODIGO"}) {
                    linha.fieldByName(n).clear();
                }
                if (!produto.rows.isEmpty()) {
                    // The code is entered as text, as when typed, so the look-up brings the
                    // product's supplier and catalogues.
                    linha.fieldByName("PRODUTO_CODIGO").setText(produto.rows.first().value(0).toString());
                } else {
                    // The supplier comes from the file and the publisher, author and group are
                    // code 1. The subject is the file's when registered, else 1. For example,
                    // ASSUNTO_CADASTRADO "N" with ASSUNTO_CODIGO 35 gives subject 1.
                    referenciasProdutoNovo(referencias, linha, fornecedor, 1, 1,
                                           arquivo.fieldByName("ASSUNTO_CADASTRADO").asString() == u"S"
                                               ? arquivo.fieldByName("ASSUNTO_CODIGO").asInteger()
                                               : 1,
                                           1);
                    // A new product starts with MINIMO 0 and no location.
                    linha.fieldByName("MINIMO").setValue(0);
                    linha.fieldByName("LOCALIZACAO").clear();
                }
                // The file's price and discount win over the product's.
                valor("PRECO", de("PRECO"));
                valor("DESCONTO", de("DESCONTO"));
                // Saves the line in the run's transaction, creating the product when it is new.
                rs.post();
                lote.entrou(rs);
                ++nota.itens;
                // Counted for every line entered, not only for editions new to the database.
                ++nota.edicoesNovas;
                const int produtoId = linha.fieldByName("PRODUTO_ID").asInteger();
                // A product is counted as new only when the look-up did not find it and this try
                // has not entered it yet.
                if (produto.rows.isEmpty() && !produtosVistos.contains(produtoId)) {
                    ++nota.produtosNovos;
                }
                produtosVistos.insert(produtoId);
            } catch (const ErroSilencioso &) {
                // A cancel goes on and undoes the whole run.
                throw;
            } catch (const Erro &e) {
                if (db::isLockConflict(e)) {
                    throw; // tried again whole
                }
                // Any other failure stops the run, named by its place. For example: "Linha 12 do
                // arquivo (NOME): message".
                throw Erro(QStringLiteral("Linha %1 do arquivo (%2): %3").arg(linhaArquivo).arg(nome, e.message()));
            }
            ++feitos;
        }
        // The rows refused earlier and those found already entered are merged in file-line order;
        // the stable sort keeps equal lines in their order.
        std::stable_sort(resultado.naoEntradas.begin(), resultado.naoEntradas.end(),
                         [](const ErroLinha &a, const ErroLinha &b) { return a.linha < b.linha; });
    });
    return resultado;
}

std::optional<ResultadoImportacao> ImportarArquivoNota(TdmA &dm, Tipo tipo, const QByteArray &dados,
                                                       const std::optional<FornecedorArquivo> &fornecedor,
                                                       const std::function<bool(RecordSet &)> &previa, const Legenda &legenda)
{
    RecordSet &importar = *dm.cdsImportar;
    // Closes the staging set on every return and on every throw.
    struct Fechar {
        RecordSet &rs;
        ~Fechar() { rs.close(); }
    } fechar{importar};
    if (!LerArquivoNota(dm, tipo, dados, fornecedor, legenda)) {
        return std::nullopt;
    }
    // The count of rows to enter is not used here; the preview reads the staged rows and their
    // ERRO.
    VerificarImportacaoNota(dm, legenda);
    if (previa && !previa(importar)) {
        return std::nullopt;
    }
    return EntrarImportacaoNota(dm, legenda);
}
