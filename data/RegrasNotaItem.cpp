#include "data/RegrasNotaItem.h"

#include "data/ModuloDados.h"
#include "data/Referencias.h"
#include "data/RegrasEdicao.h"
#include "dataset/Field.h"
#include "dataset/Provider.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <QDate>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QStringList>

#include <memory>
#include <unordered_map>
#include <utility>

namespace {

// "Missing": no value, or a key or code not above 0.
bool falta(const Field &f)
{
    return f.isNull() || f.asInteger() <= 0;
}

// The catalogues a line refers to through its product, in the order their
// look-ups run.
const char *const Catalogos[] = {"EDITORA", "AUTOR", "ASSUNTO", "GRUPO"};
// Their fields on the line and in the product look-up, catalogue by catalogue.
const char *const CamposCatalogos[] = {"EDITORA_ID",   "EDITORA_CODIGO", "EDITORA_NOME", "AUTOR_ID",
                                       "AUTOR_CODIGO", "AUTOR_NOME",     "ASSUNTO_ID",   "ASSUNTO_CODIGO",
                                       "ASSUNTO_NOME", "GRUPO_ID",       "GRUPO_CODIGO", "GRUPO_NOME"};

// --- Note ------------------------------------------------------------------------------------


void buscarNota(TdmA &dm, Field &f, const QString &texto)
{
    RecordSet &rs = f.dataSet();
    const QVariant codigo = texto.trimmed().isEmpty() ? QVariant() : f.convert(texto.trimmed());
    if (!codigo.isNull()) {
        const auto q = dm.Pesquisar(QStringLiteral("SELECT ID, CODIGOF FROM NOTA WHERE CODIGO = :CODIGO"), {codigo});
        if (!q->isEmpty()) {
            f.setValue(codigo);
            rs.fieldByName("NOTA_ID").setValue(q->field(0).value());
            rs.fieldByName("NOTA_CODIGOF").setValue(q->field(1).value());
            const int id = q->field(0).asInteger();
            if (rs.state() == DataState::Insert) {
                dm.ultimos.numerarNoDocumento(rs, id, id == dm.ultimos.NotaID ? 0 : ProximoItem(dm, "NOTA", id));
            }
            return;
        }
    }
    // Unknown: the line will create a new note when saved.
    f.clear();
    rs.fieldByName("NOTA_ID").clear();
    dm.ultimos.numerarNoDocumento(rs, 0, 1);
}

// --- Product -----------------------------------------------------------------------------------

enum class Chave { Codigo, Codigof, Nome, Barras };

// The product with its supplier and catalogues, and every column of it that
// saving the line writes back. The supplier and catalogues come with the
// product (as the look-ups by their codes would find them), in one query.
const QString SelectProduto = QStringLiteral(
    "SELECT FIRST 1 P.ID, P.CODIGO, P.CODIGOF, P.NOME, P.CODIGO_BARRAS, P.ISBN, P.PRECO, P.DESCONTO, "
    "F.CODIGO FORNECEDOR_CODIGO, D.CODIGO EDITORA_CODIGO, U.CODIGO AUTOR_CODIGO, A.CODIGO ASSUNTO_CODIGO, "
    "G.CODIGO GRUPO_CODIGO, P.MINIMO, P.LOCALIZACAO, "
    "F.ID FORNECEDOR_ID, F.CODIGOF FORNECEDOR_CODIGOF, F.NOME FORNECEDOR_NOME, F.ATIVO FORNECEDOR_ATIVO, "
    "D.ID EDITORA_ID, D.NOME EDITORA_NOME, U.ID AUTOR_ID, U.NOME AUTOR_NOME, "
    "A.ID ASSUNTO_ID, A.NOME ASSUNTO_NOME, G.ID GRUPO_ID, G.NOME GRUPO_NOME "
    "FROM PRODUTO P "
    "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
    "JOIN EDITORA D ON D.ID = P.EDITORA_ID "
    "JOIN AUTOR U ON U.ID = P.AUTOR_ID "
    "JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
    "JOIN GRUPO G ON G.ID = P.GRUPO_ID ");

void aplicarProduto(RecordSet &rs, const RecordSet &p, Chave chave, const QString &digitado)
{
    {
        const auto linha = [&rs](const char *n) -> Field & { return rs.fieldByName(n); };
        const auto de = [&p](const char *n) { return p.fieldByName(n).value(); };
        linha("PRODUTO_ID").setValue(de("ID"));
        if (chave != Chave::Codigo) {
            linha("PRODUTO_CODIGO").setValue(de("CODIGO"));
        }
        if (chave != Chave::Codigof) {
            linha("PRODUTO_CODIGOF").setValue(de("CODIGOF"));
        }
        linha("PRODUTO_NOME").setValue(de("NOME"));
        if (chave == Chave::Barras) {
            // A periodical's code carries the edition after its 13 digits.
            Field &capa = linha("EDICAO_CAPA");
            if (capa.asString().isEmpty() && digitado.size() > 13) {
                capa.setValue(digitado.mid(13, 5));
            }
        } else {
            Field &barras = linha("CODIGO_BARRAS");
            const QString barrasProduto = p.fieldByName("CODIGO_BARRAS").asString();
            if (barras.asString().isEmpty() && !barrasProduto.isEmpty()) {
                barras.setValue(CodigoBarrasDigitado(barrasProduto, linha("EDICAO_CAPA").asString()));
            }
        }
        linha("ISBN").setValue(de("ISBN"));
        linha("PRECO").setValue(QVariant::fromValue(p.fieldByName("PRECO").asCurrency()));
        // The product's supplier and catalogues, as their look-ups by code
        // would fill them: an inactive supplier is refused.
        if (p.fieldByName("FORNECEDOR_ATIVO").asString() == u"N") {
            throw Erro(QStringLiteral("Fornecedor desativado"));
        }
        for (const char *n : {"FORNECEDOR_ID", "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME"}) {
            linha(n).setValue(de(n));
        }
        for (const char *n : CamposCatalogos) {
            linha(n).setValue(de(n));
        }
        // The product's own discount wins over the supplier's, whichever way
        // it was found: saving the line writes it back to the product.
        linha("DESCONTO").setValue(QVariant::fromValue(p.fieldByName("DESCONTO").asCurrency()));
        linha("MINIMO").setValue(de("MINIMO"));
        linha("LOCALIZACAO").setValue(de("LOCALIZACAO"));
    }
}

// A delivery of an edition the shop already has (the same product and
// cover number, or the same full bar code) adds to that edition: the new
// line takes its key, codes and particulars, so saving it updates the
// edition and its copies join the stock already there, where the counter
// and the return-call scanner find them. Another cover number typed
// afterwards leaves the edition again (a new one is created on saving).
void adotarEdicao(TdmA &dm, RecordSet &rs)
{
    if (rs.state() != DataState::Insert) {
        return;
    }
    const auto linha = [&rs](const char *n) -> Field & { return rs.fieldByName(n); };
    const QString capa = linha("EDICAO_CAPA").asString().trimmed();
    const QString barras = linha("CODIGO_BARRAS").asString().trimmed();
    const int produto = linha("PRODUTO_ID").asInteger();
    std::unique_ptr<RecordSet> e;
    if (produto > 0 && (!capa.isEmpty() || barras.size() > 13)) {
        e = dm.Pesquisar(QStringLiteral("SELECT FIRST 1 ID EDICAO_ID, CODIGO EDICAO_CODIGO, CODIGOF EDICAO_CODIGOF, "
                                        "TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, ISBN, PRECO, LANCAMENTO, RECOLHIMENTO, "
                                        "TIPO_RECOLHIMENTO, CAPA, OBSERVACAO FROM EDICAO "
                                        "WHERE PRODUTO_ID = :PRODUTO_ID AND (EDICAO_CAPA = :EDICAO_CAPA OR "
                                        "CODIGO_BARRAS = :CODIGO_BARRAS) ORDER BY ID DESC"),
                         {produto, capa.isEmpty() ? QVariant() : QVariant(capa),
                          barras.size() > 13 ? QVariant(barras) : QVariant()});
    }
    if (!e || e->isEmpty()) {
        if (!falta(linha("EDICAO_ID"))) {
            for (const char *n : {"EDICAO_ID", "EDICAO_CODIGO", "EDICAO_CODIGOF"}) {
                linha(n).clear();
            }
        }
        return;
    }
    for (const char *n : {"EDICAO_ID", "EDICAO_CODIGO", "EDICAO_CODIGOF", "TITULO_CAPA", "EDICAO_CAPA", "ISBN", "LANCAMENTO",
                          "RECOLHIMENTO", "TIPO_RECOLHIMENTO", "CAPA", "OBSERVACAO"}) {
        linha(n).setValue(e->fieldByName(QString::fromLatin1(n)).value());
    }
    if (const QString b = e->fieldByName("CODIGO_BARRAS").asString(); !b.isEmpty()) {
        linha("CODIGO_BARRAS").setValue(b);
    }
    linha("PRECO").setValue(QVariant::fromValue(e->fieldByName("PRECO").asCurrency()));
}

void buscarProduto(TdmA &dm, Chave chave, Field &f, const QString &texto)
{
    RecordSet &rs = f.dataSet();
    const QString t = texto.trimmed();
    if (rs.state() != DataState::Insert) {
        // A saved line keeps its product: what is typed is stored as it is.
        switch (chave) {
        case Chave::Codigo:
            return;
        case Chave::Codigof:
            f.setValue(f.convert(t));
            return;
        case Chave::Nome:
        case Chave::Barras:
            f.setValue(texto);
            return;
        }
    }
    const auto semProduto = [&rs] {
        rs.fieldByName("PRODUTO_ID").clear();
        rs.fieldByName("PRODUTO_CODIGO").clear();
    };

    QString condicao;
    QVariant parametro;
    switch (chave) {
    case Chave::Codigo:
        if (t.isEmpty()) {
            semProduto();
            return;
        }
        parametro = f.convert(t);
        condicao = QStringLiteral("WHERE P.CODIGO = :CODIGO ");
        break;
    case Chave::Codigof:
        parametro = t.isEmpty() ? QVariant() : f.convert(t);
        f.setValue(parametro); // the distributor's code stays: a new product takes it
        if (t.isEmpty()) {
            semProduto();
            return;
        }
        condicao = QStringLiteral("WHERE P.CODIGOF = :CODIGOF ");
        break;
    case Chave::Nome:
        f.setValue(t.isEmpty() ? QVariant() : QVariant(t.left(f.size() > 0 ? f.size() : t.size())));
        if (t.isEmpty()) {
            semProduto();
            return;
        }
        parametro = PadraoNome(t);
        condicao = QStringLiteral("WHERE P.NOME LIKE :NOME ");
        break;
    case Chave::Barras:
        f.setValue(t.isEmpty() ? QVariant() : QVariant(t));
        if (t.isEmpty()) {
            return; // clearing the bar code leaves the product as it is
        }
        parametro = t.left(13);
        condicao = QStringLiteral("WHERE P.CODIGO_BARRAS = :CODIGO_BARRAS ");
        break;
    }
    const auto produto = dm.Pesquisar(SelectProduto + condicao, {parametro});
    if (produto->isEmpty()) {
        if (chave == Chave::Codigo) {
            f.clear();
        }
        semProduto();
        return;
    }
    if (chave == Chave::Codigo) {
        f.setValue(parametro);
    }
    aplicarProduto(rs, *produto, chave, t);
    adotarEdicao(dm, rs);
}

// --- Before post -------------------------------------------------------------------------------

// A code the user left empty: drawn, so that saving draws it again when
// another workstation takes it first.
void sortear(Field &f)
{
    if (falta(f)) {
        f.draw();
    }
}

// The keys of note, product and edition drawn from their sequences for a
// line and not written yet. No row can have such a key, so saving the line
// inserts the row at once: the UPDATE tried first for a row that may exist
// would find nothing.
struct ChavesNovas {
    QSet<int> nota, produto, edicao;
};

// What the rules of one set of lines keep from line to line.
struct EstadoNotaItem {
    ChavesNovas novas;
    // The statements that draw the missing keys and codes, by their text
    // (one for each combination of missing ones: a handful), prepared once.
    std::unordered_map<QString, std::unique_ptr<db::Statement>> sorteios;
};

void antesDeGravar(TdmA &dm, RecordSet &rs, EstadoNotaItem &estado)
{
    const auto linha = [&rs](const char *n) -> Field & { return rs.fieldByName(n); };
    ChavesNovas &novas = estado.novas;
    // The missing keys from their sequences and the missing codes as
    // MAX(CODIGO) + 1, all read in one statement.
    const struct {
        const char *nome;
        const char *sequencia;
        QSet<int> *novas;
    } chaves[] = {{"ID", "SEQ_NOTA_ITEM", nullptr},
                  {"NOTA_ID", "SEQ_NOTA", &novas.nota},
                  {"PRODUTO_ID", "SEQ_PRODUTO", &novas.produto},
                  {"EDICAO_ID", "SEQ_EDICAO", &novas.edicao}};
    QStringList expressoes;
    QList<Field *> sorteados;
    QList<QSet<int> *> conjuntos;
    for (const auto &chave : chaves) {
        if (Field &f = linha(chave.nome); falta(f)) {
            expressoes << dm.ProximoId(QLatin1String(chave.sequencia));
            sorteados << &f;
            conjuntos << chave.novas;
        }
    }
    QList<Field *> codigos;
    const std::pair<const char *, const char *> tabelas[] = {
        {"NOTA", "NOTA_CODIGO"}, {"PRODUTO", "PRODUTO_CODIGO"}, {"EDICAO", "EDICAO_CODIGO"}};
    for (const auto &[tabela, codigo] : tabelas) {
        if (Field &f = linha(codigo); falta(f)) {
            expressoes << QStringLiteral("(SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM %1)").arg(QLatin1String(tabela));
            codigos << &f;
        }
    }
    if (!expressoes.isEmpty()) {
        const QString sql = QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(expressoes.join(u", "));
        std::unique_ptr<db::Statement> &st = estado.sorteios[sql];
        if (!st) {
            st = std::make_unique<db::Statement>(dm.Conexao(), sql);
        }
        const auto fechar = qScopeGuard([&st] { st->close(); });
        st->execute();
        if (!st->next()) {
            throw Erro(QStringLiteral("Não foi possível sortear as chaves da linha"));
        }
        int i = 0;
        for (Field *f : std::as_const(sorteados)) {
            f->setValue(st->value(i));
            if (QSet<int> *conjunto = conjuntos[i]) {
                conjunto->insert(f->asInteger());
            }
            ++i;
        }
        // Codes are drawn for the user: another workstation taking one
        // first makes the save draw it again.
        for (Field *f : std::as_const(codigos)) {
            f->setValue(st->value(i++));
            rs.markDrawn(f->index());
        }
    }
    // A distributor code left empty is the code itself; drawn with it, it
    // follows it when the code is drawn again.
    for (const char *n : {"NOTA_CODIGOF", "PRODUTO_CODIGOF", "EDICAO_CODIGOF"}) {
        sortear(linha(n));
    }
    Field &capa = linha("EDICAO_CAPA");
    const QString barras = linha("CODIGO_BARRAS").asString();
    if (capa.asString().trimmed().isEmpty() && barras.startsWith(QLatin1String("977"))) {
        capa.setValue(barras.mid(13, 5));
    }
    if (capa.asString().trimmed().isEmpty()) {
        if (linha("EDICAO_CODIGOF").isDrawn()) {
            capa.draw();
        } else {
            capa.setValue(linha("EDICAO_CODIGOF").asString());
        }
    }
    dm.VerificarObrigatorios(rs);
}

// --- Saving ------------------------------------------------------------------------------------

// The statements of the save hook, prepared once for the connection.
class Gravacao
{
public:
    Gravacao(db::Connection &c, std::shared_ptr<EstadoNotaItem> estado) : m_conn(c), m_estado(std::move(estado)) {}

    void gravar(const RecordSet &rs)
    {
        ChavesNovas &novas = m_estado->novas;
        const auto inteiro = [&](const char *n) -> QVariant { return rs.fieldByName(n).asInteger(); };
        const auto texto = [&](const char *n) -> QVariant {
            const QString t = rs.fieldByName(n).asString();
            return t.isEmpty() ? QVariant() : QVariant(t);
        };
        const auto dinheiro = [&](const char *n) { return QVariant::fromValue(rs.fieldByName(n).asCurrency()); };
        const auto data = [&](const char *n) -> QVariant { return rs.fieldByName(n).asDate(); };
        const QVariant barras = texto("CODIGO_BARRAS");
        const QVariant barrasProduto = barras.isNull() ? barras : QVariant(barras.toString().left(13));

        // The note: only its distributor code follows the line.
        gravarOuIncluir(novas.nota, m_nota, QStringLiteral("UPDATE NOTA SET CODIGOF = :CODIGOF WHERE ID = :ID"),
                        {inteiro("NOTA_CODIGOF"), inteiro("NOTA_ID")}, m_notaNova,
                        QStringLiteral("INSERT INTO NOTA(ID, CODIGO, CODIGOF) VALUES(:ID, :CODIGO, :CODIGOF)"),
                        {inteiro("NOTA_ID"), inteiro("NOTA_CODIGO"), inteiro("NOTA_CODIGOF")});

        // The product: everything but its code.
        const QVariantList produto = {inteiro("PRODUTO_CODIGOF"), texto("PRODUTO_NOME"), inteiro("FORNECEDOR_ID"),
                                      inteiro("EDITORA_ID"),      inteiro("AUTOR_ID"),   inteiro("ASSUNTO_ID"),
                                      inteiro("GRUPO_ID"),        barrasProduto,         texto("ISBN"),
                                      dinheiro("PRECO"),          dinheiro("DESCONTO"),  inteiro("MINIMO"),
                                      texto("LOCALIZACAO")};
        gravarOuIncluir(
            novas.produto, m_produto,
            QStringLiteral("UPDATE PRODUTO SET CODIGOF = :CODIGOF, NOME = :NOME, FORNECEDOR_ID = :FORNECEDOR_ID, "
                           "EDITORA_ID = :EDITORA_ID, AUTOR_ID = :AUTOR_ID, ASSUNTO_ID = :ASSUNTO_ID, "
                           "GRUPO_ID = :GRUPO_ID, CODIGO_BARRAS = :CODIGO_BARRAS, ISBN = :ISBN, PRECO = :PRECO, "
                           "DESCONTO = :DESCONTO, MINIMO = :MINIMO, LOCALIZACAO = :LOCALIZACAO WHERE ID = :ID"),
            produto + QVariantList{inteiro("PRODUTO_ID")}, m_produtoNovo,
            QStringLiteral("INSERT INTO PRODUTO(ID, CODIGO, CODIGOF, NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, "
                           "ASSUNTO_ID, GRUPO_ID, CODIGO_BARRAS, ISBN, PRECO, DESCONTO, MINIMO, LOCALIZACAO) "
                           "VALUES(:ID, :CODIGO, :CODIGOF, :NOME, :FORNECEDOR_ID, :EDITORA_ID, :AUTOR_ID, "
                           ":ASSUNTO_ID, :GRUPO_ID, :CODIGO_BARRAS, :ISBN, :PRECO, :DESCONTO, :MINIMO, :LOCALIZACAO)"),
            QVariantList{inteiro("PRODUTO_ID"), inteiro("PRODUTO_CODIGO")} + produto);

        // The edition: everything but its code and product; the full bar code.
        const QVariantList edicao = {inteiro("EDICAO_CODIGOF"),
                                     texto("TITULO_CAPA"),
                                     texto("EDICAO_CAPA"),
                                     barras,
                                     texto("ISBN"),
                                     dinheiro("PRECO"),
                                     data("LANCAMENTO"),
                                     data("RECOLHIMENTO"),
                                     texto("TIPO_RECOLHIMENTO"),
                                     inteiro("NOTA_ID"),
                                     texto("CAPA"),
                                     texto("OBSERVACAO")};
        gravarOuIncluir(
            novas.edicao, m_edicao,
            QStringLiteral("UPDATE EDICAO SET CODIGOF = :CODIGOF, TITULO_CAPA = :TITULO_CAPA, EDICAO_CAPA = :EDICAO_CAPA, "
                           "CODIGO_BARRAS = :CODIGO_BARRAS, ISBN = :ISBN, PRECO = :PRECO, LANCAMENTO = :LANCAMENTO, "
                           "RECOLHIMENTO = :RECOLHIMENTO, TIPO_RECOLHIMENTO = :TIPO_RECOLHIMENTO, NOTA_ID = :NOTA_ID, "
                           "CAPA = :CAPA, OBSERVACAO = :OBSERVACAO WHERE ID = :ID"),
            edicao + QVariantList{inteiro("EDICAO_ID")}, m_edicaoNova,
            QStringLiteral("INSERT INTO EDICAO(ID, CODIGO, PRODUTO_ID, CODIGOF, TITULO_CAPA, EDICAO_CAPA, CODIGO_BARRAS, "
                           "ISBN, PRECO, LANCAMENTO, RECOLHIMENTO, TIPO_RECOLHIMENTO, NOTA_ID, CAPA, OBSERVACAO) "
                           "VALUES(:ID, :CODIGO, :PRODUTO_ID, :CODIGOF, :TITULO_CAPA, :EDICAO_CAPA, :CODIGO_BARRAS, "
                           ":ISBN, :PRECO, :LANCAMENTO, :RECOLHIMENTO, :TIPO_RECOLHIMENTO, :NOTA_ID, :CAPA, :OBSERVACAO)"),
            QVariantList{inteiro("EDICAO_ID"), inteiro("EDICAO_CODIGO"), inteiro("PRODUTO_ID")} + edicao);
    }

private:
    // Updates the row by its key (the last value); when there is none yet,
    // inserts it. One statement for a row that exists, as the lines of a
    // delivery mostly refer to a note and products already saved, and one
    // for a key just drawn (in `novas` until its row is inserted; a save
    // undone after that tries the UPDATE first again).
    void gravarOuIncluir(QSet<int> &novas, std::unique_ptr<db::Statement> &alterar, const QString &sqlAlterar,
                         const QVariantList &valores, std::unique_ptr<db::Statement> &incluir, const QString &sqlIncluir,
                         const QVariantList &valoresIncluir)
    {
        const int chave = valores.last().toInt();
        if (novas.contains(chave)) {
            executar(incluir, sqlIncluir, valoresIncluir);
            novas.remove(chave);
        } else if (executar(alterar, sqlAlterar, valores) == 0) {
            executar(incluir, sqlIncluir, valoresIncluir);
        }
    }

    int executar(std::unique_ptr<db::Statement> &st, const QString &sql, const QVariantList &valores)
    {
        if (!st) {
            st = std::make_unique<db::Statement>(m_conn, sql);
        }
        for (int i = 0; i < valores.size(); ++i) {
            st->setParam(i, valores[i]);
        }
        st->execute();
        return st->rowsAffected();
    }

    db::Connection &m_conn;
    std::shared_ptr<EstadoNotaItem> m_estado;
    std::unique_ptr<db::Statement> m_nota, m_notaNova, m_produto, m_produtoNovo, m_edicao, m_edicaoNova;
};

// Copies the fields of a picked row; `pares` name (line field, source field).
void copiar(RecordSet &item, const RecordSet &origem, std::initializer_list<std::pair<const char *, const char *>> pares)
{
    for (const auto &[destino, fonte] : pares) {
        item.fieldByName(destino).setValue(origem.fieldByName(fonte).value());
    }
}

bool temCodigo(const RecordSet &rs)
{
    return rs.active() && !rs.isEmpty() && rs.fieldByName(QStringLiteral("CODIGO")).asInteger() > 0;
}

} // namespace

void RegrasDocumento(TdmA &dm, RecordSet &rs, std::initializer_list<const char *> datas)
{
    for (const char *n : {"CODIGO", "USUARIO"}) {
        if (Field *f = rs.findField(QString::fromLatin1(n))) {
            f->readOnly = true;
        }
    }
    if (Field *id = rs.findField(QStringLiteral("ID"))) {
        id->visible = false;
    }
    // The working date read at login, not the computer's clock.
    const QStringList campos = [&datas] {
        QStringList l;
        for (const char *n : datas) {
            l << QString::fromLatin1(n);
        }
        return l;
    }();
    rs.onNewRecord = [&dm, campos](RecordSet &r) {
        const QDate hoje = dm.sessao.Data.isValid() ? dm.sessao.Data : QDate::currentDate();
        for (const QString &n : campos) {
            r.fieldByName(n).setValue(hoje);
        }
        r.fieldByName(QStringLiteral("FECHADA")).setValue(QStringLiteral("N"));
    };
}

void RegrasNota(TdmA &dm, RecordSet &rs)
{
    RegrasDocumento(dm, rs, {"EMISSAO", "ALTERACAO"});
}

void RegrasNotaItem(TdmA &dm, RecordSet &rs)
{
    const auto com = [&rs](const char *n, auto &&ajuste) {
        if (Field *f = rs.findField(QString::fromLatin1(n))) {
            ajuste(*f);
        }
    };
    for (const char *n :
         {"ID", "NOTA_ID", "EDICAO_ID", "PRODUTO_ID", "FORNECEDOR_ID", "EDITORA_ID", "AUTOR_ID", "ASSUNTO_ID", "GRUPO_ID"}) {
        com(n, [](Field &f) { f.visible = false; });
    }
    for (const char *n : {"ID",          "ITEM",           "REMESSA",         "NOTA_ID",      "EDICAO_ID",
                          "EDICAO_CAPA", "PRECO",          "LANCAMENTO",      "RECOLHIMENTO", "TIPO_RECOLHIMENTO",
                          "PRODUTO_ID",  "PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME", "DESCONTO",
                          "MINIMO",      "FORNECEDOR_ID",  "EDITORA_ID",      "AUTOR_ID",     "ASSUNTO_ID",
                          "GRUPO_ID"}) {
        com(n, [](Field &f) { f.required = true; });
    }
    // The edition's key and code are the system's: drawn when a new line is
    // saved, or those of the edition the line delivers again (adotarEdicao).
    com("EDICAO_CODIGO", [](Field &f) { f.readOnly = true; });
    com("EDICAO_ID", [](Field &f) { f.readOnly = true; });
    com("ITEM", [](Field &f) { f.defaultValue = 1; });
    for (const char *n : {"REMESSA", "MINIMO"}) {
        com(n, [](Field &f) { f.defaultValue = 0; });
    }
    for (const char *n : {"PRECO", "DESCONTO"}) {
        com(n, [](Field &f) {
            f.displayFormat = QStringLiteral(",##0.00");
            f.editFormat = QStringLiteral("0.00");
            f.defaultValue = QVariant::fromValue(Currency());
        });
    }
    com("TIPO_RECOLHIMENTO", [](Field &f) {
        f.defaultValue = QStringLiteral("T");
        f.pickList = {QStringLiteral("Parcial"), QStringLiteral("Total")};
    });
    for (const char *n : {"LANCAMENTO", "RECOLHIMENTO"}) {
        com(n, [](Field &f) { f.editMask = QStringLiteral("99/99/9999;1; "); });
    }
    for (const char *n : {"REMESSA_BRUTO", "REMESSA_LIQUIDO"}) {
        com(n, [](Field &f) { f.displayFormat = QStringLiteral(",##0.00"); });
    }

    auto estado = std::make_shared<EstadoNotaItem>();

    // Look-ups.
    rs.fieldByName("NOTA_CODIGO").onSetText = [&dm](Field &f, const QString &t) { buscarNota(dm, f, t); };
    RegraFornecedor(dm, rs);
    for (const char *t : Catalogos) {
        RegraCatalogo(dm, rs, QString::fromLatin1(t));
    }
    const std::pair<const char *, Chave> produtos[] = {{"PRODUTO_CODIGO", Chave::Codigo},
                                                       {"PRODUTO_CODIGOF", Chave::Codigof},
                                                       {"PRODUTO_NOME", Chave::Nome},
                                                       {"CODIGO_BARRAS", Chave::Barras}};
    for (const auto &[n, chave] : produtos) {
        // All of the look-up or nothing of it: an inactive supplier met on
        // the way leaves the line as it was, the typed field included.
        rs.fieldByName(n).onSetText = [&dm, estado, chave = chave](Field &f, const QString &t) {
            TudoOuNada(f.dataSet(), [&] { buscarProduto(dm, chave, f, t); });
        };
    }

    // Codes drawn for the user, and what is copied from them.
    const std::pair<const char *, const char *> codigos[] = {{"NOTA", "NOTA"}, {"PRODUTO", "PRODUTO"}, {"EDICAO", "EDICAO"}};
    for (const auto &[prefixo, tabela] : codigos) {
        const QString codigo = QString::fromLatin1(prefixo) + QStringLiteral("_CODIGO");
        const QString sql = QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM %1").arg(QLatin1String(tabela));
        rs.fieldByName(codigo).drawValue = [&dm, sql](Field &) { return dm.Conexao().scalar(sql); };
        rs.fieldByName(codigo + u'F').drawValue = [codigo](Field &f) { return f.dataSet().fieldByName(codigo).value(); };
    }
    rs.fieldByName("EDICAO_CAPA").onSetText = [&dm](Field &f, const QString &t) {
        RecordSet &rs = f.dataSet();
        f.setValue(t.trimmed().isEmpty() ? QVariant() : QVariant(t.left(f.size() > 0 ? f.size() : t.size())));
        // A periodical's bar code carries the cover number after its 13
        // digits: a new line's follows the number typed.
        Field &barras = rs.fieldByName("CODIGO_BARRAS");
        if (rs.state() == DataState::Insert && barras.asString().size() > 13
            && barras.asString().startsWith(QLatin1String("977"))) {
            barras.setValue(CodigoBarrasDigitado(barras.asString().left(13), f.asString()));
        }
        TudoOuNada(rs, [&] { adotarEdicao(dm, rs); });
    };
    rs.fieldByName("EDICAO_CAPA").drawValue = [](Field &f) { return f.dataSet().fieldByName("EDICAO_CODIGOF").asString(); };

    rs.onNewRecord = [&dm](RecordSet &r) { dm.ultimos.herdar(r); };
    rs.beforePost = [&dm, estado](RecordSet &r) { antesDeGravar(dm, r, *estado); };
    // Each line is saved as soon as it is posted; its values are the next
    // line's only once it is saved, so a refused line leaves them alone.
    rs.afterPost = [&dm](RecordSet &r) {
        if (r.changeCount() == 0) {
            return;
        }
        if (r.applyUpdates(0) > 0) {
            throw ErroSilencioso();
        }
        dm.ultimos.lembrar(r);
    };
    rs.onCalcFields = [estado](RecordSet &r) {
        const int remessa = r.fieldByName("REMESSA").asInteger();
        const Currency preco = r.fieldByName("PRECO").asCurrency();
        r.fieldByName("REMESSA_BRUTO").setValue(QVariant::fromValue(preco * remessa));
        r.fieldByName("REMESSA_LIQUIDO")
            .setValue(QVariant::fromValue(PrecoLiquido(preco, r.fieldByName("DESCONTO").asCurrency()) * remessa));
    };

    auto gravacao = std::make_shared<Gravacao>(dm.Conexao(), estado);
    rs.provider->beforeUpdateRecord = [gravacao](RecordSet &r, UpdateKind kind, bool &) {
        // dspNotaItemBeforeUpdateRecord: a deleted line takes only its own row.
        if (kind != UpdateKind::Delete) {
            gravacao->gravar(r);
        }
    };
}

bool NotaNoItem(RecordSet &item, const RecordSet &nota)
{
    if (!temCodigo(nota) || nota.fieldByName("FECHADA").asString() != u"N") {
        return false;
    }
    copiar(item, nota, {{"NOTA_ID", "ID"}, {"NOTA_CODIGO", "CODIGO"}, {"NOTA_CODIGOF", "CODIGOF"}});
    return true;
}

bool FornecedorNoItem(RecordSet &item, const RecordSet &fornecedor)
{
    if (!temCodigo(fornecedor) || fornecedor.fieldByName("ATIVO").asString() != u"S") {
        return false;
    }
    copiar(item, fornecedor,
           {{"FORNECEDOR_ID", "ID"},
            {"FORNECEDOR_CODIGO", "CODIGO"},
            {"FORNECEDOR_CODIGOF", "CODIGOF"},
            {"FORNECEDOR_NOME", "NOME"}});
    return true;
}

bool CatalogoNoItem(RecordSet &item, const RecordSet &catalogo, const QString &tabela)
{
    if (!temCodigo(catalogo)) {
        return false;
    }
    for (const char *c : {"ID", "CODIGO", "NOME"}) {
        item.fieldByName(tabela + u'_' + QLatin1String(c)).setValue(catalogo.fieldByName(QLatin1String(c)).value());
    }
    return true;
}

bool ProdutoNoItem(RecordSet &item, const RecordSet &produto, bool completo)
{
    if (!temCodigo(produto)) {
        return false;
    }
    copiar(item, produto,
           {{"PRODUTO_ID", "ID"},
            {"PRODUTO_CODIGO", "CODIGO"},
            {"PRODUTO_CODIGOF", "CODIGOF"},
            {"PRODUTO_NOME", "NOME"},
            {"FORNECEDOR_ID", "FORNECEDOR_ID"},
            {"FORNECEDOR_CODIGO", "FORNECEDOR_CODIGO"},
            {"FORNECEDOR_CODIGOF", "FORNECEDOR_CODIGOF"},
            {"FORNECEDOR_NOME", "FORNECEDOR_NOME"},
            {"EDITORA_ID", "EDITORA_ID"},
            {"EDITORA_CODIGO", "EDITORA_CODIGO"},
            {"EDITORA_NOME", "EDITORA_NOME"},
            {"AUTOR_ID", "AUTOR_ID"},
            {"AUTOR_CODIGO", "AUTOR_CODIGO"},
            {"AUTOR_NOME", "AUTOR_NOME"},
            {"ASSUNTO_ID", "ASSUNTO_ID"},
            {"ASSUNTO_CODIGO", "ASSUNTO_CODIGO"},
            {"ASSUNTO_NOME", "ASSUNTO_NOME"},
            {"GRUPO_ID", "GRUPO_ID"},
            {"GRUPO_CODIGO", "GRUPO_CODIGO"},
            {"GRUPO_NOME", "GRUPO_NOME"},
            {"DESCONTO", "DESCONTO"},
            {"MINIMO", "MINIMO"},
            {"LOCALIZACAO", "LOCALIZACAO"}});
    const QString barras = CodigoBarrasEscolhido(produto.fieldByName("CODIGO_BARRAS").asString(),
                                                 item.fieldByName("EDICAO_CAPA").asString());
    if (completo || item.fieldByName("CODIGO_BARRAS").asString().isEmpty()) {
        item.fieldByName("CODIGO_BARRAS").setValue(barras.isEmpty() ? QVariant() : QVariant(barras));
    }
    if (completo || item.fieldByName("ISBN").asString().isEmpty()) {
        item.fieldByName("ISBN").setValue(produto.fieldByName("ISBN").value());
    }
    if (completo || item.fieldByName("PRECO").asCurrency() == Currency()) {
        item.fieldByName("PRECO").setValue(QVariant::fromValue(produto.fieldByName("PRECO").asCurrency()));
    }
    return true;
}

bool EdicaoNoItem(RecordSet &item, const RecordSet &edicao)
{
    if (!temCodigo(edicao)) {
        return false;
    }
    copiar(item, edicao,
           {{"EDICAO_CODIGOF", "CODIGOF"},
            {"TITULO_CAPA", "TITULO_CAPA"},
            {"CODIGO_BARRAS", "CODIGO_BARRAS"},
            {"ISBN", "ISBN"},
            {"CAPA", "CAPA"}});
    item.fieldByName("PRECO").setValue(QVariant::fromValue(edicao.fieldByName("PRECO").asCurrency()));
    return true;
}

int FecharNotas(TdmA &dm, const QList<int> &ids)
{
    return FecharDocumentos(dm, QStringLiteral("NOTA"), ids);
}

int FecharDocumentos(TdmA &dm, const QString &tabela, const QList<int> &ids)
{
    const QSet<int> unicas(ids.begin(), ids.end());
    if (unicas.isEmpty()) {
        return 0;
    }
    db::Connection &c = dm.Conexao();
    int fechadas = 0;
    db::TransactionGuard transacao(c);
    db::Statement fechar(c, QStringLiteral("UPDATE %1 SET FECHADA = :FECHADA WHERE ID = :ID AND FECHADA = 'N'").arg(tabela));
    for (int id : unicas) {
        fechar.setParam(QStringLiteral("FECHADA"), QStringLiteral("S"));
        fechar.setParam(QStringLiteral("ID"), id);
        fechar.execute();
        fechadas += fechar.rowsAffected();
    }
    transacao.commit();
    return fechadas;
}

int ProximoItem(TdmA &dm, const char *documento, int id)
{
    return dm.Conexao()
        .scalar(
            QStringLiteral("SELECT COALESCE(MAX(ITEM), 0) + 1 FROM %1_ITEM WHERE %1_ID = :ID").arg(QLatin1String(documento)),
            {{QStringLiteral("ID"), id}})
        .toInt();
}
