/*
 * Helpers for importing a distributor's file into a record set of import lines.
 * PrepararImportacaoArquivo lays out that set for a note or a call. CarregarImportacaoArquivo
 * fills it through a CargaImportacao while the reader delivers items, then lets the caller's check
 * accept the result; a failed or refused load rebuilds the set empty. EntrarEmUmaTransacao writes
 * a batch of posts inside EmUmaTransacao, applying each post as it happens, removing the batch's
 * rows from the record set on any failure and optionally re-reading them at the end. Supplier
 * lookups, the error listing and a unique-violation conversion complete the set.
 */
#include "data/Importacao.h"

#include "data/ModuloDados.h"
#include "data/Consultas.h"
#include "base/Erro.h"
#include "base/Progresso.h"
#include "base/Prompt.h"
#include "data/Transacao.h"
#include "dataset/Field.h"
#include "dataset/Provider.h"
#include "db/Connection.h"
#include "db/DbError.h"

#include <utility>

void LoteEntrada::passo(int feito, const QString &texto)
{
    // A false from the progress window raises ErroSilencioso, which unwinds whatever body is
    // running; inside EntrarEmUmaTransacao that body's rows are then taken out of the record set.
    if (!m_progresso.passo(feito, texto)) {
        throw ErroSilencioso();
    }
}

void EntrarEmUmaTransacao(TdmA &dm, RecordSet &rs, const QString &titulo, int total, bool reler,
                          const std::function<void(LoteEntrada &)> &corpo)
{
    // An inactive set that consultas() lists opens with its empty statement, so no rows are
    // fetched before the import; any other set opens its own statement.
    if (!rs.active()) {
        if (const Consulta *c = consulta(rs.objectName())) {
            rs.commandText = c->vazia();
            rs.openEmpty();
        } else {
            rs.open();
        }
    }
    // A row still being edited is posted first, so the pending-change check below counts it too.
    if (rs.state() != DataState::Browse) {
        rs.post();
    }
    // The replacement afterPost applies every pending change, so older edits would be written in
    // the batch's transaction; the import refuses to start instead.
    if (rs.changeCount() > 0) {
        throw Erro(QStringLiteral("Grave ou cancele as alterações pendentes antes de importar"));
    }

    // Each post saves its line in the run's transaction; the lines are
    // re-read together at the end rather than one by one.
    Provider &provedor = *rs.provider;
    // Its destructor puts back the previous afterPost handler and refreshAfterApply flag and
    // re-enables controls, whether the function returns or throws.
    struct Restaurar {
        RecordSet &rs;
        Provider &provedor;
        std::function<void(RecordSet &)> depois;
        bool reler;
        ~Restaurar()
        {
            rs.afterPost = std::move(depois);
            provedor.refreshAfterApply = reler;
            rs.enableControls();
        }
    } restaurar{rs, provedor,
                std::exchange(rs.afterPost,
                              [](RecordSet &r) {
                                  // Each posted row is applied at once with applyUpdates(0); a
                                  // count above 0 from that call raises ErroSilencioso, which
                                  // stops the batch.
                                  if (r.changeCount() > 0 && r.applyUpdates(0) > 0) {
                                      throw ErroSilencioso();
                                  }
                              }),
                std::exchange(provedor.refreshAfterApply, false)};
    rs.disableControls();

    auto progresso = ui::progresso(titulo, total);
    LoteEntrada lote(*progresso);
    // Cancels an open edit, drops changes not yet applied and removes the rows whose bookmarks the
    // body recorded in lote.m_entradas, then forgets those bookmarks so a retry starts from
    // nothing.
    const auto desfazer = [&] {
        if (rs.state() != DataState::Browse) {
            rs.cancel();
        }
        rs.cancelUpdates();
        rs.discardRows(lote.m_entradas);
        lote.m_entradas.clear();
    };
    try {
        EmUmaTransacao(dm.Conexao(), [&] {
            desfazer(); // what a try undone by a conflict left in the record set
            corpo(lote);
            // The last step is reported after the body, with the total, while the transaction is
            // being finished.
            progresso->passo(total, QStringLiteral("Gravando..."));
        });
    } catch (...) {
        desfazer();
        throw;
    }
    if (reler) {
        // The lines as the server keeps them (codes, totals), read in
        // batches in one read-committed transaction.
        db::TransactionGuard leitura(dm.Conexao());
        provedor.refreshRows(rs, lote.m_entradas);
        leitura.commit();
    }
    // With at least one row entered, the cursor ends on the last one and dm.ultimos remembers that
    // position.
    if (!lote.m_entradas.isEmpty()) {
        rs.gotoBookmark(lote.m_entradas.last());
        dm.ultimos.lembrar(rs);
    }
}

bool ContinuarImportacao(TdmA &dm, const QString &titulo, const QString &texto)
{
    // Without a prompt the answer is false, so an import never goes on without an explicit Ok.
    return dm.prompt()
           && dm.prompt()->mensagem(titulo, texto, Prompt::Icone::Pergunta, Prompt::Ok | Prompt::Cancelar) == Prompt::Ok;
}

void VerificarLeitura(const distribuidor::LeituraNota &leitura, qsizetype linhas, distribuidor::Tipo tipo,
                      const QString &oque)
{
    // The checks run in order: an empty file, then invalid lines (listed through TextoErrosLinha),
    // then no lines of the expected type, each stopping the import with its own message.
    if (leitura.vazio) {
        throw Erro(QStringLiteral("Arquivo vazio"));
    }
    if (!leitura.erros.isEmpty()) {
        throw Erro(QStringLiteral("O arquivo tem linhas inválidas; nada foi importado.\n\n")
                   + TextoErrosLinha(leitura.erros));
    }
    if (linhas == 0) {
        throw Erro(QStringLiteral("O arquivo não tem linhas de %1 do tipo %2; nada foi importado.")
                       .arg(oque, distribuidor::NomeTipo(tipo)));
    }
}

int PontoEsperado(TdmA &dm, const distribuidor::LeituraNota &leitura, const std::optional<FornecedorArquivo> &fornecedor)
{
    // A supplier chosen by the caller wins; otherwise the supplier whose CODIGO the file's first
    // line names, and 0 when no such supplier exists.
    if (fornecedor) {
        return fornecedor->codigof;
    }
    const auto primeiro = FornecedorDoCodigo(dm, leitura.fornecedorPrimeiraLinha);
    return primeiro ? primeiro->codigof : 0;
}

void PrepararImportacaoArquivo(RecordSet &importar, DocumentoArquivo documento)
{
    // Em tells which document a field belongs to; for a note the SoChamada fields (CE_CODIGOF,
    // EDICAO_CODIGO) are left out, for a call ASSUNTO_CADASTRADO is.
    enum Em { Ambos, SoNota, SoChamada };
    const struct {
        const char *nome;
        FieldType tipo;
        int tamanho;
        bool obrigatorio;
        Em em;
    } campos[] = {
        {"ITEM", FieldType::Integer, 0, true, Ambos},
        {"FORNECEDOR_CODIGO", FieldType::Integer, 0, true, Ambos},
        {"NOTA_CODIGOF", FieldType::Integer, 0, true, Ambos},
        {"CE_CODIGOF", FieldType::Integer, 0, true, SoChamada},
        {"PRODUTO_CODIGOF", FieldType::Integer, 0, true, Ambos},
        {"PRODUTO_NOME", FieldType::String, 30, true, Ambos},
        {"EDICAO_CODIGO", FieldType::Integer, 0, true, SoChamada},
        {"EDICAO_CODIGOF", FieldType::Integer, 0, true, Ambos},
        {"EDICAO_CAPA", FieldType::String, 6, true, Ambos},
        {"TITULO_CAPA", FieldType::String, 30, false, Ambos},
        {"REMESSA", FieldType::Integer, 0, true, Ambos},
        {"PRECO", FieldType::Currency, 0, true, Ambos},
        {"DESCONTO", FieldType::Currency, 0, true, Ambos},
        {"LANCAMENTO", FieldType::Date, 0, true, Ambos},
        {"RECOLHIMENTO", FieldType::Date, 0, true, Ambos},
        {"TIPO_RECOLHIMENTO", FieldType::String, 1, true, Ambos},
        {"CODIGO_BARRAS", FieldType::String, 18, false, Ambos},
        {"ASSUNTO_CODIGO", FieldType::Integer, 0, false, Ambos},
        {"ASSUNTO_NOME", FieldType::String, 30, false, Ambos},
        {"ASSUNTO_CADASTRADO", FieldType::String, 1, true, SoNota},
        {"CAPA", FieldType::String, 30, false, Ambos},
        {"ERRO", FieldType::String, 50, false, Ambos},
        {"LINHA", FieldType::Integer, 0, false, Ambos},
    };
    // Closing and clearing the fields also throws away every row, which is how a failed load
    // resets the set.
    importar.close();
    importar.clearFields();
    const Em fora = documento == DocumentoArquivo::Nota ? SoChamada : SoNota;
    for (const auto &c : campos) {
        if (c.em == fora) {
            continue;
        }
        Field &f = importar.addField(QString::fromLatin1(c.nome), c.tipo, c.tamanho);
        f.required = c.obrigatorio;
        if (c.tipo == FieldType::Currency) {
            f.displayFormat = QStringLiteral(",##0.00");
        }
    }
    // LINHA stays in each row but is hidden from the grid.
    importar.fieldByName(QStringLiteral("LINHA")).visible = false;
    importar.createDataSet();
    importar.setIndexName(QString());
    importar.setIndexFieldNames(QString());
}

namespace {

using distribuidor::ItemNota;

QVariant texto(const QString &t)
{
    // Empty text becomes a null variant, so optional text fields stay null rather than holding "".
    return t.isEmpty() ? QVariant() : QVariant(t);
}

// Each field name is paired with the function that computes its value from an item; a field absent
// from the current layout is skipped by the loader.
const std::pair<const char *, QVariant (*)(const ItemNota &)> ValoresImportacao[] = {
    {"ITEM", [](const ItemNota &i) { return QVariant(i.item); }},
    {"FORNECEDOR_CODIGO", [](const ItemNota &i) { return QVariant(i.fornecedor); }},
    {"NOTA_CODIGOF", [](const ItemNota &i) { return QVariant(i.notaCodigof); }},
    {"CE_CODIGOF", [](const ItemNota &i) { return QVariant(i.ceCodigof); }},
    {"PRODUTO_CODIGOF", [](const ItemNota &i) { return QVariant(i.produtoCodigof); }},
    {"PRODUTO_NOME", [](const ItemNota &i) { return QVariant(i.produtoNome); }},
    {"EDICAO_CODIGO", [](const ItemNota &) { return QVariant(0); }}, // found by the check
    {"EDICAO_CODIGOF", [](const ItemNota &i) { return QVariant(i.edicaoCodigof); }},
    {"EDICAO_CAPA", [](const ItemNota &i) { return QVariant(i.edicaoCapa); }},
    {"TITULO_CAPA", [](const ItemNota &i) { return texto(i.tituloCapa); }},
    {"REMESSA", [](const ItemNota &i) { return QVariant(i.remessa); }},
    {"PRECO", [](const ItemNota &i) { return QVariant::fromValue(i.preco); }},
    {"DESCONTO", [](const ItemNota &i) { return QVariant::fromValue(i.desconto); }},
    {"LANCAMENTO", [](const ItemNota &i) { return QVariant(i.lancamento); }},
    {"RECOLHIMENTO", [](const ItemNota &i) { return QVariant(i.recolhimento); }},
    {"TIPO_RECOLHIMENTO", [](const ItemNota &i) { return QVariant(i.tipoRecolhimento); }},
    {"CODIGO_BARRAS", [](const ItemNota &i) { return texto(i.codigoBarras); }},
    {"ASSUNTO_CODIGO", [](const ItemNota &i) { return i.assuntoCodigo ? QVariant(*i.assuntoCodigo) : QVariant(); }},
    {"ASSUNTO_NOME", [](const ItemNota &i) { return texto(i.assuntoNome); }},
    {"ASSUNTO_CADASTRADO", [](const ItemNota &) { return QVariant(QStringLiteral("N")); }}, // set by the check
    {"CAPA", [](const ItemNota &i) { return texto(i.capa); }},
    {"ERRO", [](const ItemNota &i) { return texto(i.erro); }},
    {"LINHA", [](const ItemNota &i) { return QVariant(i.linha); }},
};

} // namespace

CargaImportacao::CargaImportacao(RecordSet &importar) : m_importar(importar)
{
    // The fields looked up once: a file has thousands of rows.
    for (const auto &[nome, valor] : ValoresImportacao) {
        // findField returns null for fields the layout left out, so only present fields are kept.
        if (Field *f = importar.findField(QString::fromLatin1(nome))) {
            m_campos.append({f, valor});
        }
    }
    // Controls stay disabled for the loader's whole life and are re-enabled by its destructor.
    importar.disableControls();
}

CargaImportacao::~CargaImportacao()
{
    m_importar.enableControls();
}

void CargaImportacao::adicionar(const ItemNota &item)
{
    // Each item becomes one appended row, with every kept field set from it, and is posted at
    // once.
    m_importar.append();
    for (const auto &[f, valor] : std::as_const(m_campos)) {
        f->setValue(valor(item));
    }
    m_importar.post();
}

bool CarregarImportacaoArquivo(RecordSet &importar, DocumentoArquivo documento,
                               const std::function<distribuidor::LeituraNota(const distribuidor::Contexto &)> &ler,
                               const distribuidor::Contexto &contexto,
                               const std::function<bool(const distribuidor::LeituraNota &, qsizetype linhas)> &verificar)
{
    bool aceito = false;
    try {
        distribuidor::LeituraNota leitura;
        {
            // The loader lives in its own block, so controls come back before the check runs; the
            // reader gets a copy of the context whose entregar is carga.entrega().
            CargaImportacao carga(importar);
            distribuidor::Contexto c = contexto;
            c.entregar = carga.entrega();
            leitura = ler(c);
        }
        // The check receives the number of rows actually loaded, which may be 0.
        aceito = verificar(leitura, importar.recordCount());
    } catch (...) {
        // On any exception the set is rebuilt empty before it propagates, so no partial file is
        // left behind.
        PrepararImportacaoArquivo(importar, documento);
        throw;
    }
    if (!aceito) {
        PrepararImportacaoArquivo(importar, documento);
        return false;
    }
    // An accepted load leaves the cursor on the first row.
    importar.first();
    return true;
}

namespace {

FornecedorArquivo fornecedorDe(const RecordSet &r)
{
    // Any ATIVO other than "N" counts as active, empty text included.
    return {r.fieldByName(QStringLiteral("CODIGO")).asInteger(), r.fieldByName(QStringLiteral("CODIGOF")).asInteger(),
            r.fieldByName(QStringLiteral("NOME")).asString(), r.fieldByName(QStringLiteral("ATIVO")).asString() != u"N"};
}

} // namespace

QVector<FornecedorArquivo> FornecedoresDoTipo(TdmA &dm, distribuidor::Tipo tipo)
{
    const auto r = dm.Pesquisar(QStringLiteral("SELECT CODIGO, CODIGOF, NOME, ATIVO FROM FORNECEDOR "
                                               "WHERE TIPO_ARQUIVO = :TIPO_ARQUIVO ORDER BY CODIGO"),
                                {distribuidor::NomeTipo(tipo)});
    QVector<FornecedorArquivo> lista;
    for (r->first(); !r->eof(); r->next()) {
        lista.append(fornecedorDe(*r));
    }
    return lista;
}

std::optional<FornecedorArquivo> FornecedorDoCodigo(TdmA &dm, int codigo)
{
    const auto r = dm.Pesquisar(QStringLiteral("SELECT CODIGO, CODIGOF, NOME, ATIVO FROM FORNECEDOR WHERE CODIGO = :CODIGO"),
                                {codigo});
    if (r->isEmpty()) {
        return std::nullopt;
    }
    return fornecedorDe(*r);
}

QString TextoErrosLinha(const QVector<distribuidor::ErroLinha> &erros)
{
    constexpr int mostrados = 10;
    QStringList linhas;
    for (int i = 0; i < erros.size() && i < mostrados; ++i) {
        linhas << QStringLiteral("Linha %1: %2").arg(erros[i].linha).arg(erros[i].texto);
    }
    if (erros.size() > mostrados) {
        linhas << QStringLiteral("... e mais %1 linhas com erro.").arg(erros.size() - mostrados);
    }
    return linhas.join(u'\n');
}

db::QueryResult CodigoDoServidor(const QString &restricao, const std::function<db::QueryResult()> &inserir)
{
    try {
        return inserir();
    } catch (const db::DbError &e) {
        // Only a unique violation whose message contains the given constraint name is rethrown as
        // DbError::retryWhole; every other error propagates unchanged.
        if (e.isUniqueViolation() && e.message().contains(restricao)) {
            throw db::DbError::retryWhole(e);
        }
        throw;
    }
}
