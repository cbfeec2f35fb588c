#include "data/RegrasMovimento.h"
#include "data/Credito.h"
#include "data/ModuloDados.h"
#include "data/Referencias.h"
#include "base/Currency.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QScopeGuard>

#include <initializer_list>
#include <utility>

namespace {

void copiar(RecordSet &destino, const RecordSet &origem, std::initializer_list<std::pair<const char *, const char *>> pares)
{
    for (const auto &[para, de] : pares) {
        destino.fieldByName(para).setValue(origem.fieldByName(de).value());
    }
}

void limpar(RecordSet &rs, std::initializer_list<const char *> campos)
{
    for (const char *c : campos) {
        rs.fieldByName(c).clear();
    }
}

bool temCodigo(const RecordSet &rs)
{
    return rs.active() && !rs.isEmpty() && rs.fieldByName("CODIGO").asInteger() > 0;
}

// --- History kind ------------------------------------------------------------------------------
// As the customer's and seller's look-ups, with the kind's credit/debit mark.

void historicoPorCodigo(TdmA &dm, Field &f, const QString &texto)
{
    RecordSet &rs = f.dataSet();
    // Text that is no number is refused here with the field's own message.
    const QVariant codigo = texto.trimmed().isEmpty() ? QVariant() : f.convert(texto);
    if (!codigo.isNull()) {
        const auto q = dm.Pesquisar(QStringLiteral("SELECT ID, NOME, CREDITO_DEBITO FROM HISTORICO WHERE CODIGO = :CODIGO"),
                                    {codigo});
        if (!q->isEmpty()) {
            f.setValue(codigo);
            rs.fieldByName("HISTORICO_ID").setValue(q->field(0).value());
            rs.fieldByName("HISTORICO_NOME").setValue(q->field(1).value());
            rs.fieldByName("CREDITO_DEBITO").setValue(q->field(2).value());
            return;
        }
    }
    limpar(rs, {"HISTORICO_CODIGO", "HISTORICO_ID", "HISTORICO_NOME", "CREDITO_DEBITO"});
}

void historicoPorNome(TdmA &dm, Field &f, const QString &texto)
{
    RecordSet &rs = f.dataSet();
    if (!texto.isEmpty()) {
        const auto q = dm.Pesquisar(
            QStringLiteral("SELECT FIRST 1 ID, CODIGO, NOME, CREDITO_DEBITO FROM HISTORICO WHERE NOME LIKE :NOME"),
            {PadraoNome(texto)});
        if (!q->isEmpty()) {
            f.setValue(q->field(2).value());
            rs.fieldByName("HISTORICO_ID").setValue(q->field(0).value());
            rs.fieldByName("HISTORICO_CODIGO").setValue(q->field(1).value());
            rs.fieldByName("CREDITO_DEBITO").setValue(q->field(3).value());
            return;
        }
    }
    limpar(rs, {"HISTORICO_NOME", "HISTORICO_ID", "HISTORICO_CODIGO", "CREDITO_DEBITO"});
}

// --- Edition -----------------------------------------------------------------------------------

void edicaoPorCodigo(TdmA &dm, Field &f, const QString &texto)
{
    RecordSet &rs = f.dataSet();
    const QVariant codigo = texto.trimmed().isEmpty() ? QVariant() : f.convert(texto);
    if (!codigo.isNull()) {
        const auto q = dm.Pesquisar(
            QStringLiteral("SELECT P.ID, P.CODIGO, P.CODIGOF, P.NOME, E.ID, E.CODIGOF, E.TITULO_CAPA, "
                           "E.EDICAO_CAPA, E.PRECO FROM EDICAO E JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                           "WHERE E.CODIGO = :CODIGO"),
            {codigo});
        if (!q->isEmpty()) {
            f.setValue(codigo);
            const char *const destinos[] = {"PRODUTO_ID", "PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME",
                                            "EDICAO_ID",  "EDICAO_CODIGOF", "TITULO_CAPA",     "EDICAO_CAPA"};
            int coluna = 0;
            for (const char *d : destinos) {
                rs.fieldByName(d).setValue(q->field(coluna++).value());
            }
            rs.fieldByName("VALOR").setValue(QVariant::fromValue(q->field(coluna).asCurrency()));
            return;
        }
    }
    // VALOR goes too: a movement of an edition that is not there has no price
    // to keep, and the required check then asks for one.
    limpar(rs, {"EDICAO_CODIGO", "PRODUTO_ID", "PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME", "EDICAO_ID",
                "EDICAO_CODIGOF", "TITULO_CAPA", "EDICAO_CAPA", "VALOR"});
}

// --- Before post -------------------------------------------------------------------------------

// A sale on the account is owed by a customer: one without a customer would
// be lost to every balance. Refused as any other missing field is (the
// focus goes to the customer's code).
void verificarFiado(TdmA &dm, RecordSet &rs)
{
    Field &cliente = rs.fieldByName("CLIENTE_ID");
    if (rs.state() != DataState::Insert || rs.fieldByName("HISTORICO_ID").asInteger() != HistoricoFiado
        || !cliente.isNull()) {
        return;
    }
    cliente.required = true;
    const auto restaurar = qScopeGuard([&cliente] { cliente.required = false; });
    dm.VerificarObrigatorios(rs);
}

} // namespace

void RegrasMovimento(TdmA &dm, RecordSet &rs)
{
    const auto com = [&rs](const char *n, auto &&ajuste) {
        if (Field *f = rs.findField(QString::fromLatin1(n))) {
            ajuste(*f);
        }
    };
    for (const char *n : {"ID", "VENDEDOR_ID", "CLIENTE_ID", "PRODUTO_ID", "EDICAO_ID", "HISTORICO_ID"}) {
        com(n, [](Field &f) { f.visible = false; });
    }
    com("QUANTIDADE", [](Field &f) { f.defaultValue = 1; });
    com("VALOR", [](Field &f) {
        f.displayFormat = QStringLiteral(",##0.00");
        f.editFormat = QStringLiteral("0.00");
        f.defaultValue = QVariant::fromValue(Currency());
    });
    com("TOTAL", [](Field &f) { f.displayFormat = QStringLiteral(",##0.00"); });
    // Filled by the server when the movement is inserted.
    for (const char *n : {"DATA", "HORA", "USUARIO"}) {
        com(n, [](Field &f) { f.readOnly = true; });
    }

    // Look-ups.
    RegraCatalogo(dm, rs, QStringLiteral("CLIENTE"));
    RegraCatalogo(dm, rs, QStringLiteral("VENDEDOR"));
    rs.fieldByName("HISTORICO_CODIGO").onSetText = [&dm](Field &f, const QString &t) {
        TudoOuNada(f.dataSet(), [&] { historicoPorCodigo(dm, f, t); });
    };
    rs.fieldByName("HISTORICO_NOME").onSetText = [&dm](Field &f, const QString &t) {
        TudoOuNada(f.dataSet(), [&] { historicoPorNome(dm, f, t); });
    };
    rs.fieldByName("EDICAO_CODIGO").onSetText = [&dm](Field &f, const QString &t) {
        TudoOuNada(f.dataSet(), [&] { edicaoPorCodigo(dm, f, t); });
    };

    // The movement is the logged-in seller's, found as a typed name would be.
    // A new movement is the logged-in seller's: the one found by the exact
    // name at log-in (a part of the name could find another seller whose name
    // contains it).
    rs.onNewRecord = [&dm](RecordSet &r) {
        const auto v = dm.Pesquisar(QStringLiteral("SELECT ID, CODIGO, NOME FROM VENDEDOR WHERE ID = :ID"),
                                    {dm.sessao.VendedorID});
        if (v->isEmpty()) {
            r.fieldByName("VENDEDOR_NOME").setText(dm.sessao.Usuario);
            return;
        }
        r.fieldByName("VENDEDOR_ID").setValue(v->field(0).value());
        r.fieldByName("VENDEDOR_CODIGO").setValue(v->field(1).value());
        r.fieldByName("VENDEDOR_NOME").setValue(v->field(2).value());
    };

    rs.onCalcFields = [](RecordSet &r) {
        const Currency total = r.fieldByName("VALOR").asCurrency() * r.fieldByName("QUANTIDADE").asInteger();
        r.fieldByName("TOTAL").setValue(QVariant::fromValue(r.fieldByName("CREDITO_DEBITO").asString() == u"D" ? -total
                                                                                                               : total));
    };

    // The key and the required fields first, as every record set does.
    rs.beforePost = [&dm](RecordSet &r) {
        // As the database holds it for everyone but the administrator.
        if (dm.sessao.Usuario.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) != 0
            && r.fieldByName("QUANTIDADE").asInteger() < 1) {
            throw Erro(QStringLiteral("A quantidade deve ser 1 ou mais."));
        }
        dm.VerificarChave(r);
        verificarFiado(dm, r);
        ConferirDebitoDoMovimento(dm, r);
    };
}

bool HistoricoNoMovimento(RecordSet &movimento, const RecordSet &historico)
{
    if (!temCodigo(historico)) {
        return false;
    }
    copiar(movimento, historico,
           {{"HISTORICO_ID", "ID"},
            {"HISTORICO_CODIGO", "CODIGO"},
            {"HISTORICO_NOME", "NOME"},
            {"CREDITO_DEBITO", "CREDITO_DEBITO"}});
    return true;
}

bool EdicaoNoMovimento(RecordSet &movimento, const RecordSet &edicao)
{
    if (!temCodigo(edicao)) {
        return false;
    }
    copiar(movimento, edicao,
           {{"PRODUTO_ID", "PRODUTO_ID"},
            {"PRODUTO_CODIGO", "PRODUTO_CODIGO"},
            {"PRODUTO_CODIGOF", "PRODUTO_CODIGOF"},
            {"PRODUTO_NOME", "PRODUTO_NOME"},
            {"EDICAO_ID", "ID"},
            {"EDICAO_CODIGO", "CODIGO"},
            {"EDICAO_CODIGOF", "CODIGOF"},
            {"TITULO_CAPA", "TITULO_CAPA"},
            {"EDICAO_CAPA", "EDICAO_CAPA"}});
    movimento.fieldByName("VALOR").setValue(QVariant::fromValue(edicao.fieldByName("PRECO").asCurrency()));
    return true;
}
