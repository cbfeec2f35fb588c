/*
 * Sets up the return-call lines and the calls that change them. When a code is typed into a line,
 * the code looks up the call or edition and fills the line from it. Checks on ENCALHE and VENDA
 * make each follow the other on a total recall, and each posted line is saved at once. One Estado,
 * shared through a shared_ptr by the field handlers, lets a look-up or one quantity's adjustment
 * switch off the other quantity's check. GravarJuntos suspends the per-line save so that a bulk
 * insert or a bulk action is saved in one transaction. The bulk actions run in two steps:
 * PrepararAcaoCEItem works out and checks a plan without changing anything, then AplicarAcaoCEItem
 * writes that plan.
 */
#include "data/RegrasCEItem.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "data/Referencias.h"
#include "data/RegrasEdicao.h"
#include "base/Progresso.h"
#include "data/RegrasNotaItem.h"
#include "dataset/Field.h"
#include "db/Connection.h"
#include "db/Statement.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <utility>

namespace {

// A key counts as missing when it is null or not positive, so an ID of zero or less is handled
// like no ID at all.
bool falta(const Field &f)
{
    return f.isNull() || f.asInteger() <= 0;
}

// The recall kind of a partial recall; any other value, the default "T" included, is handled as
// total.
const QString Parcial = QStringLiteral("P");

// While a look-up proposes quantities, or one quantity follows the other,
// the checks of ENCALHE and VENDA stand aside.
struct Estado {
    bool semConferir = false;
};

// Raises the flag for its own lifetime and puts back the value it found. Nested guards, such as a
// look-up whose ENCALHE then sets VENDA, therefore keep the flag raised until the outermost guard
// ends, also when an Erro unwinds them.
class SemConferir
{
public:
    explicit SemConferir(Estado &e) : m_estado(e), m_antes(std::exchange(e.semConferir, true)) {}
    ~SemConferir() { m_estado.semConferir = m_antes; }
    SemConferir(const SemConferir &) = delete;
    SemConferir &operator=(const SemConferir &) = delete;

private:
    Estado &m_estado;
    bool m_antes;
};

// --- Call --------------------------------------------------------------------------------------

void buscarChamada(TdmA &dm, Field &f, const QString &texto)
{
    RecordSet &rs = f.dataSet();
    // Blank text becomes a null code and goes straight to the clearing below. Otherwise the
    // trimmed text passes through the field's convert before it is used as the query parameter.
    const QVariant codigo = texto.trimmed().isEmpty() ? QVariant() : f.convert(texto.trimmed());
    if (!codigo.isNull()) {
        const auto q = dm.Pesquisar(QStringLiteral("SELECT ID, CODIGOF FROM CE WHERE CODIGO = :CODIGO"), {codigo});
        if (!q->isEmpty()) {
            // The typed code is stored only once a call is found; an unknown code clears the field
            // instead of keeping the text.
            f.setValue(codigo);
            rs.fieldByName("CE_ID").setValue(q->field(0).value());
            rs.fieldByName("CE_CODIGOF").setValue(q->field(1).value());
            const int id = q->field(0).asInteger();
            // Only a line being inserted is renumbered. When the call found is the one remembered
            // from the last saved line, 0 is passed instead of asking ProximoItem for this call's
            // next item.
            if (rs.state() == DataState::Insert) {
                dm.ultimos.numerarNoDocumento(rs, id, id == dm.ultimos.CEID ? 0 : ProximoItem(dm, "CE", id));
            }
            return;
        }
    }
    // Either the text was blank or no call has that code: the code and the call key are cleared
    // and the numbering is called with call 0 and item 1.
    f.clear();
    rs.fieldByName("CE_ID").clear();
    dm.ultimos.numerarNoDocumento(rs, 0, 1);
}

// --- Edition -----------------------------------------------------------------------------------

// The three proposals, then every column of the line that comes from the
// edition, its product and the product's supplier and catalogues, under the
// line's own field names.
const QString SelectEdicao = QStringLiteral(
    "SELECT FIRST 1 E.REMESSA - E.ENCALHE - E.PAGO PROPOSTA_REMESSA, "
    "E.REMESSA - E.ENCALHE - MAXVALUE(E.VENDA, E.PAGO) PROPOSTA_ENCALHE, "
    "MAXVALUE(E.VENDA - E.PAGO, 0) PROPOSTA_VENDA, "
    "E.ID EDICAO_ID, E.CODIGO EDICAO_CODIGO, E.CODIGOF EDICAO_CODIGOF, E.TITULO_CAPA, E.EDICAO_CAPA, "
    "E.CODIGO_BARRAS, E.ISBN, E.PRECO, E.LANCAMENTO, E.RECOLHIMENTO, E.TIPO_RECOLHIMENTO, E.CAPA, E.OBSERVACAO, "
    "P.ID PRODUTO_ID, P.CODIGO PRODUTO_CODIGO, P.CODIGOF PRODUTO_CODIGOF, P.NOME PRODUTO_NOME, P.DESCONTO, "
    "P.LOCALIZACAO, "
    "F.ID FORNECEDOR_ID, F.CODIGO FORNECEDOR_CODIGO, F.CODIGOF FORNECEDOR_CODIGOF, F.NOME FORNECEDOR_NOME, "
    "D.ID EDITORA_ID, D.CODIGO EDITORA_CODIGO, D.NOME EDITORA_NOME, "
    "U.ID AUTOR_ID, U.CODIGO AUTOR_CODIGO, U.NOME AUTOR_NOME, "
    "A.ID ASSUNTO_ID, A.CODIGO ASSUNTO_CODIGO, A.NOME ASSUNTO_NOME, "
    "G.ID GRUPO_ID, G.CODIGO GRUPO_CODIGO, G.NOME GRUPO_NOME "
    "FROM EDICAO E "
    "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
    "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
    "JOIN EDITORA D ON D.ID = P.EDITORA_ID "
    "JOIN AUTOR U ON U.ID = P.AUTOR_ID "
    "JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
    "JOIN GRUPO G ON G.ID = P.GRUPO_ID ");

// These columns are copied from the look-up under the same name on both sides, and limparEdicao
// clears this same list. A column added to SelectEdicao is copied only once it is also listed
// here.
const char *const CamposEdicao[] = {
    "EDICAO_ID",      "EDICAO_CODIGO", "EDICAO_CODIGOF",    "TITULO_CAPA",        "EDICAO_CAPA",       "CODIGO_BARRAS",
    "ISBN",           "PRECO",         "LANCAMENTO",        "RECOLHIMENTO",       "TIPO_RECOLHIMENTO", "CAPA",
    "OBSERVACAO",     "PRODUTO_ID",    "PRODUTO_CODIGO",    "PRODUTO_CODIGOF",    "PRODUTO_NOME",      "DESCONTO",
    "LOCALIZACAO",    "FORNECEDOR_ID", "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME",   "EDITORA_ID",
    "EDITORA_CODIGO", "EDITORA_NOME",  "AUTOR_ID",          "AUTOR_CODIGO",       "AUTOR_NOME",        "ASSUNTO_ID",
    "ASSUNTO_CODIGO", "ASSUNTO_NOME",  "GRUPO_ID",          "GRUPO_CODIGO",       "GRUPO_NOME"};

// One way of finding an edition: the line field whose text starts it, the condition added to
// SelectEdicao, and how the text becomes the single parameter.
struct Busca {
    const char *campo;
    const char *condicao;
    // The text must parse as a whole number; otherwise the line's edition is cleared without a
    // query.
    bool inteiro;
    bool parcial; // LIKE on the first 28 characters
};

const Busca Buscas[] = {
    {"EDICAO_CODIGO", "WHERE E.CODIGO = :CODIGO ", true, false},
    {"EDICAO_CODIGOF", "WHERE E.CODIGOF = :CODIGOF ORDER BY E.CODIGO ", true, false},
    {"CODIGO_BARRAS", "WHERE E.CODIGO_BARRAS = :CODIGO_BARRAS ORDER BY E.CODIGO ", false, false},
    {"PRODUTO_CODIGO", "WHERE P.CODIGO = :CODIGO ORDER BY E.CODIGO ", true, false},
    {"PRODUTO_CODIGOF", "WHERE P.CODIGOF = :CODIGOF ORDER BY E.CODIGO ", true, false},
    {"PRODUTO_NOME", "WHERE P.NOME LIKE :NOME ORDER BY E.CODIGO ", false, true},
    {"TITULO_CAPA", "WHERE E.TITULO_CAPA LIKE :TITULO_CAPA ORDER BY E.CODIGO ", false, true},
};

// Empties every edition column and the three quantities, so a look-up that fails never leaves a
// line half filled from an earlier edition.
void limparEdicao(RecordSet &rs)
{
    for (const char *n : CamposEdicao) {
        rs.fieldByName(n).clear();
    }
    for (const char *n : {"REMESSA", "ENCALHE", "VENDA"}) {
        rs.fieldByName(n).clear();
    }
}

void buscarEdicao(TdmA &dm, const Busca &b, Field &f, const QString &texto)
{
    RecordSet &rs = f.dataSet();
    if (rs.state() != DataState::Insert) {
        return; // a saved line keeps its edition
    }
    const QString t = texto.trimmed();
    // Clearing the text of any search field empties the whole edition part of the line.
    if (t.isEmpty()) {
        limparEdicao(rs);
        return;
    }
    QVariant parametro;
    // A name search is given the pattern built by PadraoNome rather than the raw text.
    if (b.parcial) {
        parametro = PadraoNome(t);
    } else if (b.inteiro) {
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        // Example: "12a" does not parse, so the line is cleared and no query runs.
        if (!ok) {
            limparEdicao(rs);
            return;
        }
        parametro = n;
    } else {
        parametro = t;
    }
    const auto e = dm.Pesquisar(SelectEdicao + QLatin1String(b.condicao), {parametro});
    if (e->isEmpty()) {
        limparEdicao(rs);
        return;
    }
    // A null or negative proposal is skipped and the field keeps its value. For an edition with
    // REMESSA 10, ENCALHE 2, PAGO 3 and VENDA 4, the line gets REMESSA 5, ENCALHE 10 - 2 - 4 = 4
    // and VENDA 1. With PAGO 12 the REMESSA proposal would be -4, so it is not set. The caller's
    // guard keeps these writes from triggering the ENCALHE and VENDA checks.
    const char *const propostas[][2] = {
        {"REMESSA", "PROPOSTA_REMESSA"}, {"ENCALHE", "PROPOSTA_ENCALHE"}, {"VENDA", "PROPOSTA_VENDA"}};
    for (const auto &[destino, fonte] : propostas) {
        const Field &proposta = e->fieldByName(fonte);
        if (!proposta.isNull() && proposta.asInteger() >= 0) {
            rs.fieldByName(destino).setValue(proposta.asInteger());
        }
    }
    for (const char *n : CamposEdicao) {
        Field &destino = rs.fieldByName(n);
        const Field &fonte = e->fieldByName(n);
        // A Currency field is given a Currency value built through asCurrency; every other field
        // takes the source value as it is.
        if (destino.type() == FieldType::Currency) {
            destino.setValue(QVariant::fromValue(fonte.asCurrency()));
        } else {
            destino.setValue(fonte.value());
        }
    }
}

// --- Quantities --------------------------------------------------------------------------------

struct Quantidades {
    QString tipo;
    int remessa, encalhe, venda;
};

Quantidades quantidades(const RecordSet &rs)
{
    return {rs.fieldByName("TIPO_RECOLHIMENTO").asString(), rs.fieldByName("REMESSA").asInteger(),
            rs.fieldByName("ENCALHE").asInteger(), rs.fieldByName("VENDA").asInteger()};
}

void conferirEncalhe(TdmA &dm, Estado &estado, Field &f)
{
    // This is skipped while a guard is up. VENDA is written here under a guard, so it does not
    // re-enter conferirVenda, which would write ENCALHE back.
    if (estado.semConferir) {
        return;
    }
    RecordSet &rs = f.dataSet();
    const Quantidades q = quantidades(rs);
    if (q.encalhe < 0) {
        throw Erro(QStringLiteral("Encalhe menor que zero"));
    }
    // On a partial recall, any returned copy needs dm.AceitarEncalheParcial. LerEncalhe raises
    // that flag for the length of one count.
    if (q.encalhe > 0 && q.tipo == Parcial && !dm.AceitarEncalheParcial) {
        throw Erro(QStringLiteral("Recolhimento parcial não aceita encalhe. Pressione Shift para aceitar"));
    }
    if (q.encalhe > q.remessa) {
        throw Erro(QStringLiteral("Encalhe maior que remessa"));
    }
    // On a total recall VENDA becomes the rest of REMESSA: REMESSA 10 and ENCALHE 3 give VENDA 7.
    if (q.tipo != Parcial) {
        SemConferir s(estado);
        rs.fieldByName("VENDA").setValue(q.remessa - q.encalhe);
    } else if (q.encalhe + q.venda > q.remessa) {
        throw Erro(QStringLiteral("Encalhe + venda maior que remessa"));
    }
}

// These are the rules of conferirEncalhe with the two quantities swapped, minus the partial-recall
// confirmation, which applies only to returned copies.
void conferirVenda(Estado &estado, Field &f)
{
    if (estado.semConferir) {
        return;
    }
    RecordSet &rs = f.dataSet();
    const Quantidades q = quantidades(rs);
    if (q.venda < 0) {
        throw Erro(QStringLiteral("Venda menor que zero"));
    }
    if (q.venda > q.remessa) {
        throw Erro(QStringLiteral("Venda maior que remessa"));
    }
    // A total recall with REMESSA 10 and VENDA 7 sets ENCALHE to 3, with its own check switched
    // off.
    if (q.tipo != Parcial) {
        SemConferir s(estado);
        rs.fieldByName("ENCALHE").setValue(q.remessa - q.venda);
    } else if (q.encalhe + q.venda > q.remessa) {
        throw Erro(QStringLiteral("Encalhe + venda maior que remessa"));
    }
}

// --- Post --------------------------------------------------------------------------------------

// The call a line belongs to must exist and still be open: a line is never
// saved onto a call that was settled, nor onto a call that was never made.
void conferirChamada(TdmA &dm, RecordSet &rs)
{
    Field &ceId = rs.fieldByName("CE_ID");
    if (falta(ceId)) {
        // Focus goes to the call code, the field the user types into, because CE_ID is hidden.
        rs.focusField(rs.fieldByName("CE_CODIGO").index());
        throw Erro(QStringLiteral("Informe uma chamada de encalhe aberta"));
    }
    const auto ce = dm.Pesquisar(QStringLiteral("SELECT CODIGO, CODIGOF, FECHADA FROM CE WHERE ID = :ID"),
                                 {ceId.asInteger()});
    if (ce->isEmpty()) {
        rs.focusField(rs.fieldByName("CE_CODIGO").index());
        throw Erro(QStringLiteral("Chamada de encalhe não encontrada"));
    }
    // Any FECHADA value other than "N" counts as closed.
    if (ce->field(2).asString() != u"N") {
        throw Erro(QStringLiteral("Chamada de encalhe %1 fechada").arg(ce->field(0).asInteger()));
    }
    // The line shows its call's codes as they are on the call.
    if (rs.fieldByName("CE_CODIGO").asInteger() != ce->field(0).asInteger()) {
        rs.fieldByName("CE_CODIGO").setValue(ce->field(0).value());
    }
    // When the call has no distributor code, the line shows the call's code in its place. Each
    // code is written only when it differs from what the line holds.
    const QVariant codigof = ce->field(1).isNull() ? ce->field(0).value() : ce->field(1).value();
    if (rs.fieldByName("CE_CODIGOF").value() != codigof) {
        rs.fieldByName("CE_CODIGOF").setValue(codigof);
    }
}

void antesDeGravar(TdmA &dm, RecordSet &rs)
{
    // A line without a key draws one from SEQ_CE_ITEM. The expression returned by ProximoId is
    // selected from the single-row RDB$DATABASE table, so exactly one value comes back.
    if (Field &id = rs.fieldByName("ID"); falta(id)) {
        id.setValue(
            dm.Pesquisar(QStringLiteral("SELECT %1 FROM RDB$DATABASE").arg(dm.ProximoId(QStringLiteral("SEQ_CE_ITEM"))))
                ->field(0)
                .value());
    }
    conferirChamada(dm, rs);
    const Quantidades q = quantidades(rs);
    // REMESSA may have been typed down after the other two.
    const QString erro = ConferirEncalheVenda(q.tipo, q.remessa, q.encalhe, q.venda, true);
    if (!erro.isEmpty()) {
        throw Erro(erro);
    }
    // The required fields are checked last, after ID has been drawn, because ID is one of them.
    dm.VerificarObrigatorios(rs);
}

bool temCodigo(const RecordSet &rs)
{
    // A picker row counts only when its set is open and not empty and the current row has a
    // positive CODIGO.
    return rs.active() && !rs.isEmpty() && rs.fieldByName(QStringLiteral("CODIGO")).asInteger() > 0;
}

// Posts lines through `passos` with the save-on-post suspended, then saves
// them all in one transaction. When a step or the save fails, every change
// of the run is dropped from the set (the lines keep their values) and the
// error goes on. The current line is `manter` afterwards, when given.
void GravarJuntos(RecordSet &rs, const std::function<void()> &passos, const QVariant &manter = QVariant())
{
    // Starting over a line in edit, or over logged changes, would make the final save or
    // cancelUpdates take those along with the run, so both are refused.
    if (rs.state() != DataState::Browse || rs.changeCount() > 0) {
        throw Erro(QStringLiteral("Grave ou cancele o item em edição"));
    }
    // Restaurar's destructor runs on the normal exit and on the error exit. It puts back the
    // per-line save, moves to `manter`'s row when one is given, and re-enables controls. The
    // exchange in its initialiser removes afterPost, so each post inside passos stays in the
    // change log until the single applyUpdates.
    struct Restaurar {
        RecordSet &rs;
        std::function<void(RecordSet &)> depois;
        QVariant id;
        ~Restaurar()
        {
            rs.afterPost = std::move(depois);
            if (!id.isNull()) {
                rs.locate(QStringLiteral("ID"), {id});
            }
            rs.enableControls();
        }
    } restaurar{rs, std::exchange(rs.afterPost, nullptr), manter};
    rs.disableControls();
    try {
        passos();
        // A positive result from applyUpdates(0) is taken as failure and turned into
        // ErroSilencioso, so the catch below drops the run.
        if (rs.applyUpdates(0) > 0) {
            throw ErroSilencioso();
        }
    } catch (...) {
        // A line left in insert or edit by the failing step is cancelled first. Then cancelUpdates
        // drops every logged change, and the original error is rethrown.
        if (rs.state() != DataState::Browse) {
            rs.cancel();
        }
        rs.cancelUpdates();
        throw;
    }
}

} // namespace

QString ConferirEncalheVenda(const QString &tipo, int remessa, int encalhe, int venda, bool aceitarParcial)
{
    // The checks run in a fixed order and the first failure's text is returned. With REMESSA 5,
    // ENCALHE 6 and VENDA -1 the answer is the VENDA message, because negatives are tested before
    // anything else.
    if (encalhe < 0) {
        return QStringLiteral("Encalhe menor que zero");
    }
    if (venda < 0) {
        return QStringLiteral("Venda menor que zero");
    }
    if (encalhe > 0 && tipo == Parcial && !aceitarParcial) {
        return QStringLiteral("Recolhimento parcial não aceita encalhe. Pressione Shift para aceitar");
    }
    if (encalhe > remessa) {
        return QStringLiteral("Encalhe maior que remessa");
    }
    if (venda > remessa) {
        return QStringLiteral("Venda maior que remessa");
    }
    // Unlike the field checks, the sum is tested whatever the recall kind.
    if (encalhe + venda > remessa) {
        return QStringLiteral("Encalhe + venda maior que remessa");
    }
    return QString();
}

void RegrasCEItem(TdmA &dm, RecordSet &rs)
{
    // An adjustment is applied only when findField finds the field, so a column the set lacks is
    // skipped. The handlers below use fieldByName and need their fields present.
    const auto com = [&rs](const char *n, auto &&ajuste) {
        if (Field *f = rs.findField(QString::fromLatin1(n))) {
            ajuste(*f);
        }
    };
    for (const char *n :
         {"ID", "CE_ID", "EDICAO_ID", "PRODUTO_ID", "FORNECEDOR_ID", "EDITORA_ID", "AUTOR_ID", "ASSUNTO_ID", "GRUPO_ID"}) {
        com(n, [](Field &f) { f.visible = false; });
    }
    for (const char *n : {"ID", "ITEM", "REMESSA", "ENCALHE", "VENDA", "CE_ID", "CE_CODIGO", "EDICAO_ID", "EDICAO_CODIGO"}) {
        com(n, [](Field &f) { f.required = true; });
    }
    // What the line shows of its edition, product and catalogues is theirs:
    // it follows the edition found and is changed in their own windows. The
    // recall kind too: it is the edition's, not a column of the line.
    for (const char *n : {"EDICAO_ID",
                          "EDICAO_CAPA",
                          "ISBN",
                          "PRECO",
                          "LANCAMENTO",
                          "RECOLHIMENTO",
                          "TIPO_RECOLHIMENTO",
                          "CAPA",
                          "OBSERVACAO",
                          "DESCONTO",
                          "LOCALIZACAO",
                          "FORNECEDOR_ID",
                          "FORNECEDOR_CODIGO",
                          "FORNECEDOR_CODIGOF",
                          "FORNECEDOR_NOME",
                          "EDITORA_ID",
                          "EDITORA_CODIGO",
                          "EDITORA_NOME",
                          "AUTOR_ID",
                          "AUTOR_CODIGO",
                          "AUTOR_NOME",
                          "ASSUNTO_ID",
                          "ASSUNTO_CODIGO",
                          "ASSUNTO_NOME",
                          "GRUPO_ID",
                          "GRUPO_CODIGO",
                          "GRUPO_NOME",
                          "ERRO"}) {
        com(n, [](Field &f) { f.readOnly = true; });
    }
    // A new line starts at item 1 unless onNewRecord's inheritance sets another number.
    com("ITEM", [](Field &f) { f.defaultValue = 1; });
    for (const char *n : {"REMESSA", "ENCALHE", "VENDA"}) {
        com(n, [](Field &f) { f.defaultValue = 0; });
    }
    // Money fields are shown with thousands separators and two decimals and edited without
    // separators. Their default is a default-constructed Currency.
    for (const char *n : {"PRECO", "DESCONTO"}) {
        com(n, [](Field &f) {
            f.displayFormat = QStringLiteral(",##0.00");
            f.editFormat = QStringLiteral("0.00");
            f.defaultValue = QVariant::fromValue(Currency());
        });
    }
    // A new line is a total recall until an edition look-up brings its own kind.
    com("TIPO_RECOLHIMENTO", [](Field &f) { f.defaultValue = QStringLiteral("T"); });
    for (const char *n : {"LANCAMENTO", "RECOLHIMENTO"}) {
        com(n, [](Field &f) { f.editMask = QStringLiteral("99/99/9999;1; "); });
    }
    for (const char *n :
         {"REMESSA_BRUTO", "REMESSA_LIQUIDO", "ENCALHE_BRUTO", "ENCALHE_LIQUIDO", "VENDA_BRUTO", "VENDA_LIQUIDO"}) {
        com(n, [](Field &f) { f.displayFormat = QStringLiteral(",##0.00"); });
    }

    // Every handler below shares this one flag through the shared_ptr, which keeps it alive after
    // this call returns.
    auto estado = std::make_shared<Estado>();

    rs.fieldByName("CE_CODIGO").onSetText = [&dm](Field &f, const QString &t) { buscarChamada(dm, f, t); };
    for (const Busca &b : Buscas) {
        // Each search runs with the checks switched off and inside TudoOuNada. `b` refers into the
        // namespace-level Buscas array, so the reference stays valid for as long as the handler
        // exists.
        rs.fieldByName(b.campo).onSetText = [&dm, estado, &b](Field &f, const QString &t) {
            SemConferir s(*estado);
            TudoOuNada(f.dataSet(), [&] { buscarEdicao(dm, b, f, t); });
        };
    }
    rs.fieldByName("ENCALHE").onValidate = [&dm, estado](Field &f) { conferirEncalhe(dm, *estado, f); };
    rs.fieldByName("VENDA").onValidate = [estado](Field &f) { conferirVenda(*estado, f); };

    rs.onNewRecord = [&dm](RecordSet &r) { dm.ultimos.herdar(r); };
    rs.beforePost = [&dm](RecordSet &r) { antesDeGravar(dm, r); };
    // Each line is saved as soon as it is posted; its values are the next
    // line's only once it is saved.
    rs.afterPost = [&dm](RecordSet &r) {
        // When nothing is logged there is nothing to save, and nothing is remembered either.
        if (r.changeCount() == 0) {
            return;
        }
        // lembrar runs only after a save that reported no failure, because ErroSilencioso leaves
        // the handler before it.
        if (r.applyUpdates(0) > 0) {
            throw ErroSilencioso();
        }
        dm.ultimos.lembrar(r);
    };
    rs.onCalcFields = [](RecordSet &r) {
        // The gross value is price times quantity and the net value is PrecoLiquido's result times
        // quantity. With a price of 10.00, a net price of 7.00 and VENDA 3, VENDA_BRUTO is 30.00
        // and VENDA_LIQUIDO is 21.00.
        const Currency preco = r.fieldByName("PRECO").asCurrency();
        const Currency liquido = PrecoLiquido(preco, r.fieldByName("DESCONTO").asCurrency());
        const std::tuple<const char *, const char *, const char *> valores[] = {
            {"REMESSA", "REMESSA_BRUTO", "REMESSA_LIQUIDO"},
            {"ENCALHE", "ENCALHE_BRUTO", "ENCALHE_LIQUIDO"},
            {"VENDA", "VENDA_BRUTO", "VENDA_LIQUIDO"}};
        for (const auto &[quantidade, bruto, liq] : valores) {
            const int n = r.fieldByName(quantidade).asInteger();
            r.fieldByName(bruto).setValue(QVariant::fromValue(preco * n));
            r.fieldByName(liq).setValue(QVariant::fromValue(liquido * n));
        }
    };
}

bool ChamadaNoCEItem(RecordSet &item, const RecordSet &ce)
{
    // This acts only while the line is inserted and only for an open call, one whose FECHADA is
    // exactly "N".
    if (item.state() != DataState::Insert || !temCodigo(ce) || ce.fieldByName("FECHADA").asString() != u"N") {
        return false;
    }
    item.fieldByName("CE_ID").setValue(ce.fieldByName("ID").value());
    item.fieldByName("CE_CODIGO").setValue(ce.fieldByName("CODIGO").value());
    item.fieldByName("CE_CODIGOF").setValue(ce.fieldByName("CODIGOF").value());
    return true;
}

bool EdicaoNoCEItem(RecordSet &item, const RecordSet &edicao)
{
    if (item.state() != DataState::Insert || !temCodigo(edicao)) {
        return false;
    }
    // The code goes in as text, so the field's onSetText look-up fills the line. Success is judged
    // by whether that look-up set EDICAO_ID.
    item.fieldByName("EDICAO_CODIGO").setText(QString::number(edicao.fieldByName("CODIGO").asInteger()));
    return !item.fieldByName("EDICAO_ID").isNull();
}

bool ProdutoNoCEItem(RecordSet &item, const RecordSet &produto)
{
    if (item.state() != DataState::Insert || !temCodigo(produto)) {
        return false;
    }
    // The product code goes in the same way; the look-up orders by E.CODIGO, so it takes the
    // product's lowest-coded edition.
    item.fieldByName("PRODUTO_CODIGO").setText(QString::number(produto.fieldByName("CODIGO").asInteger()));
    return !item.fieldByName("EDICAO_ID").isNull();
}

int InserirEdicoesNaChamada(TdmA &dm, const QList<int> &codigos)
{
    RecordSet &rs = *dm.cdsCEItem;
    // An empty list returns 0 before anything is checked.
    if (codigos.isEmpty()) {
        return 0;
    }
    if (!rs.active()) {
        throw Erro(QStringLiteral("Abra a janela Chamada Encalhe Item"));
    }
    // A call must be remembered from a saved line, because each appended line inherits its call
    // from the data module.
    if (dm.ultimos.CEID <= 0) {
        throw Erro(QStringLiteral("Nenhuma chamada de encalhe em digitação: grave um item na janela Chamada "
                                  "Encalhe Item"));
    }
    // The lines are saved together at the end; until then each new line
    // numbers itself after the one before.
    const int itemAntes = dm.ultimos.ce.Item;
    auto progresso = ui::progresso(QStringLiteral("Inserir Edição na Chamada Encalhe"), int(codigos.size()));
    try {
        GravarJuntos(rs, [&] {
            for (int i = 0; i < codigos.size(); ++i) {
                // A false from passo aborts silently, and GravarJuntos drops the lines already
                // posted.
                if (!progresso->passo(i, QStringLiteral("Edição %1").arg(codigos[i]))) {
                    throw ErroSilencioso();
                }
                // Each append runs onNewRecord's inheritance, then setText runs the edition
                // look-up as typing would.
                rs.append();
                rs.fieldByName("EDICAO_CODIGO").setText(QString::number(codigos[i]));
                if (rs.fieldByName("EDICAO_ID").isNull()) {
                    throw Erro(QStringLiteral("Edição %1 não encontrada").arg(codigos[i]));
                }
                // post runs beforePost's checks. The item number is remembered by hand because
                // afterPost, which would call lembrar, is suspended, and the next append must
                // follow this number.
                rs.post();
                dm.ultimos.ce.Item = rs.fieldByName("ITEM").asInteger();
            }
        });
    } catch (...) {
        // On any failure the item number goes back to its value before the run.
        dm.ultimos.ce.Item = itemAntes;
        throw;
    }
    // After the run is saved, the current line's values are remembered for the next typed line.
    dm.ultimos.lembrar(rs);
    return int(codigos.size());
}

LeituraEncalhe LerEncalhe(TdmA &dm, const QString &texto, int quantidade, bool aceitarParcial)
{
    RecordSet &rs = *dm.cdsCEItem;
    if (!rs.active() || texto.isEmpty()) {
        return LeituraEncalhe::NaoEncontrou;
    }
    // A line being typed is finished first; refused, it stays for correction.
    if (rs.state() != DataState::Browse) {
        rs.post();
    }
    // Only the loaded lines are searched, and the bar code must match exactly.
    if (rs.locate(QStringLiteral("CODIGO_BARRAS"), {texto})) {
        // The caller's choice is placed in AceitarEncalheParcial only for this count, for
        // conferirEncalhe to read. It is restored on both the normal path and the error path.
        const bool antes = std::exchange(dm.AceitarEncalheParcial, aceitarParcial);
        try {
            rs.edit();
            Field &encalhe = rs.fieldByName("ENCALHE");
            // The count adds to what was already there: ENCALHE 2 read with quantidade 3 becomes
            // 5, and on a total recall VENDA then follows as REMESSA minus 5.
            encalhe.setValue(encalhe.asInteger() + quantidade);
            rs.post();
        } catch (...) {
            dm.AceitarEncalheParcial = antes;
            // Refused: the line keeps what it had, nothing half-counted.
            if (rs.state() != DataState::Browse) {
                rs.cancel();
            }
            throw;
        }
        dm.AceitarEncalheParcial = antes;
        return LeituraEncalhe::Contou;
    }
    bool numero = false;
    // Text that is not a number searches for edition code 0 instead.
    const qlonglong codigo = texto.toLongLong(&numero);
    if (rs.locate(QStringLiteral("EDICAO_CODIGO"), {numero ? codigo : 0})
        || rs.locate(QStringLiteral("PRODUTO_NOME"), {texto}, true, true)) {
        return LeituraEncalhe::Localizou;
    }
    return LeituraEncalhe::NaoEncontrou;
}

int FecharChamadas(TdmA &dm, const QList<int> &ids)
{
    // The table name CE is passed to the shared document closing.
    return FecharDocumentos(dm, QStringLiteral("CE"), ids);
}

TotaisCEItem TotalizarCEItem(const RecordSet &itens)
{
    TotaisCEItem t;
    // An inactive set gives all six totals at their default Currency value.
    if (!itens.active()) {
        return t;
    }
    // Member pointers pair each calculated column with the total it feeds.
    const std::pair<const char *, Currency TotaisCEItem::*> campos[] = {
        {"REMESSA_BRUTO", &TotaisCEItem::remessaBruto}, {"REMESSA_LIQUIDO", &TotaisCEItem::remessaLiquido},
        {"ENCALHE_BRUTO", &TotaisCEItem::encalheBruto}, {"ENCALHE_LIQUIDO", &TotaisCEItem::encalheLiquido},
        {"VENDA_BRUTO", &TotaisCEItem::vendaBruto},     {"VENDA_LIQUIDO", &TotaisCEItem::vendaLiquido}};
    for (const auto &[nome, membro] : campos) {
        const int f = itens.fieldByName(nome).index();
        // Rows are summed by position through valueAt rather than through the current row.
        for (int pos = 0; pos < itens.recordCount(); ++pos) {
            t.*membro = t.*membro + itens.valueAt(pos, f).value<Currency>();
        }
    }
    return t;
}

PlanoCEItem PrepararAcaoCEItem(TdmA &dm, AcaoCEItem acao)
{
    RecordSet &rs = *dm.cdsCEItem;
    PlanoCEItem plano{acao, 0, {}};
    if (!rs.active() || rs.isEmpty()) {
        return plano;
    }
    // The plan is worked out from stored values, so a line being edited or unsaved changes are
    // refused first.
    if (rs.state() != DataState::Browse || rs.changeCount() > 0) {
        throw Erro(QStringLiteral("Grave ou cancele o item em edição"));
    }
    const auto indice = [&rs](const char *n) { return rs.fieldByName(n).index(); };
    const int fId = indice("ID"), fCe = indice("CE_ID"), fEdicao = indice("EDICAO_ID"), fTipo = indice("TIPO_RECOLHIMENTO"),
              fRemessa = indice("REMESSA"), fEncalhe = indice("ENCALHE"), fVenda = indice("VENDA");
    // The set moves to the row at fault before raising, so the refused line is the one shown.
    const auto recusar = [&rs](int pos, const QString &erro) {
        rs.setRecNo(pos);
        throw Erro(erro);
    };

    // Unpaid sales of each edition as they will be once the loaded lines
    // stop counting as paid: the lines then take them in list order.
    QHash<int, qint64> naoPago;
    if (acao == AcaoCEItem::AtualizarEncalheVenda) {
        for (int pos = 0; pos < rs.recordCount(); ++pos) {
            const int edicao = rs.valueAt(pos, fEdicao).toInt();
            if (!naoPago.contains(edicao)) {
                const auto e = dm.Pesquisar(QStringLiteral("SELECT VENDA - PAGO FROM EDICAO WHERE ID = :ID"), {edicao});
                // An edition missing from EDICAO is left out of the map, and its lines are skipped
                // below without being counted.
                if (e->isEmpty()) {
                    continue;
                }
                naoPago.insert(edicao, e->field(0).asLargeInt());
            }
            // Example: an edition stored with VENDA 8 and PAGO 5, and two loaded lines with VENDA
            // 2 and 1, starts with 3 + 2 + 1 = 6 unpaid.
            naoPago[edicao] += rs.valueAt(pos, fVenda).toInt();
        }
    }

    // Caches per call whether it is open, so each call is queried at most once.
    QHash<int, bool> aberta;
    for (int pos = 0; pos < rs.recordCount(); ++pos) {
        const QString tipo = rs.valueAt(pos, fTipo).toString();
        const int remessa = rs.valueAt(pos, fRemessa).toInt();
        const int encalhe = rs.valueAt(pos, fEncalhe).toInt();
        const int venda = rs.valueAt(pos, fVenda).toInt();
        const bool total = tipo != Parcial;
        int e = encalhe, v = venda;
        switch (acao) {
        case AcaoCEItem::ZerarEncalhe:
            // A partial line is counted in parciais and left out of the plan and of itens.
            if (!total) {
                ++plano.parciais;
                continue;
            }
            e = 0;
            v = remessa;
            break;
        case AcaoCEItem::ZerarVenda:
            if (!total) {
                ++plano.parciais;
                continue;
            }
            e = remessa;
            v = 0;
            break;
        case AcaoCEItem::ZerarEncalheVenda:
            // This also covers partial lines, which return nothing: a total line with REMESSA 4
            // gets ENCALHE 4 and VENDA 0, a partial line gets 0 and 0.
            e = total ? remessa : 0;
            v = 0;
            break;
        case AcaoCEItem::AtualizarEncalheVenda: {
            const int edicao = rs.valueAt(pos, fEdicao).toInt();
            if (!naoPago.contains(edicao)) {
                continue;
            }
            // Lines take from the pool in list order, up to their REMESSA. With 6 unpaid and
            // REMESSA 4 then 5, the first line gets VENDA 4 and the second 2, and on a total
            // recall they return 0 and 3.
            const qint64 vendido = naoPago.value(edicao);
            // More paid than sold leaves the pool below zero, which refuses the whole action at
            // this line.
            if (vendido < 0) {
                recusar(pos, QStringLiteral("Venda menor que zero"));
            }
            v = static_cast<int>(std::min<qint64>(vendido, remessa));
            naoPago[edicao] -= v;
            e = total ? remessa - v : 0;
            break;
        }
        }
        // A line counts in itens even when nothing changes. Unchanged lines skip the checks, so a
        // closed call refuses only when its line would actually change.
        ++plano.itens;
        if (e == encalhe && v == venda) {
            continue;
        }
        // Checked with the partial-recall confirmation withheld.
        const QString erro = ConferirEncalheVenda(tipo, remessa, e, v, false);
        if (!erro.isEmpty()) {
            recusar(pos, erro);
        }
        const int ce = rs.valueAt(pos, fCe).toInt();
        if (!aberta.contains(ce)) {
            const auto q = dm.Pesquisar(QStringLiteral("SELECT FECHADA FROM CE WHERE ID = :ID"), {ce});
            // A call that is not found counts as closed.
            aberta.insert(ce, !q->isEmpty() && q->field(0).asString() == u"N");
        }
        if (!aberta.value(ce)) {
            recusar(pos, QStringLiteral("Chamada de encalhe %1 fechada: nenhum item foi alterado")
                             .arg(rs.valueAt(pos, rs.fieldByName("CE_CODIGO").index()).toInt()));
        }
        // Only changed lines are recorded, with their final quantities.
        plano.alteracoes.append({rs.valueAt(pos, fId).toInt(), e, v});
    }
    return plano;
}

int AplicarAcaoCEItem(TdmA &dm, const PlanoCEItem &plano)
{
    RecordSet &rs = *dm.cdsCEItem;
    // An empty plan saves nothing and returns 0.
    if (plano.alteracoes.isEmpty()) {
        return 0;
    }
    // The lines are saved together at the end, not one by one, and what the
    // next typed line inherits is left as it was.
    GravarJuntos(
        rs,
        [&] {
            for (const PlanoCEItem::Linha &l : plano.alteracoes) {
                // Each line is found again by ID. A missing line fails the run, and GravarJuntos
                // drops whatever was already posted.
                if (!rs.locate(QStringLiteral("ID"), {l.id})) {
                    throw Erro(QStringLiteral("Item da chamada de encalhe não encontrado"));
                }
                rs.edit();
                // ENCALHE is written before VENDA. In every planned action a partial line's
                // ENCALHE is 0, so the sum check against the old VENDA passes.
                if (rs.fieldByName("TIPO_RECOLHIMENTO").asString() == Parcial) {
                    rs.fieldByName("ENCALHE").setValue(l.encalhe);
                    rs.fieldByName("VENDA").setValue(l.venda);
                } else {
                    // On a total recall the returned copies follow the sold ones.
                    rs.fieldByName("VENDA").setValue(l.venda);
                }
                rs.post();
            }
        },
        rs.fieldByName("ID").value());
    return static_cast<int>(plano.alteracoes.size());
}
