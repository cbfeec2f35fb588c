/*
 * Installs onSetText handlers on a record set's reference fields, so that a typed code or part of
 * a name is resolved by a query through TdmA::Pesquisar. The linked id, code and name fields are
 * then filled together, or cleared together when nothing is found. PadraoNome builds the LIKE
 * pattern both name look-ups use, and aplicarFornecedor copies a found supplier row. TudoOuNada
 * takes a snapshot of the field values so that a throwing look-up can be undone. The handlers hold
 * dm by reference, so the data module must outlive the record set's fields.
 */
#include "data/Referencias.h"

#include "data/ModuloDados.h"
#include "base/Erro.h"
#include "dataset/Field.h"
#include "dataset/RecordSet.h"

#include <QVector>

#include <initializer_list>

QString PadraoNome(const QString &texto)
{
    // "Ana" gives "%Ana%"; a 40-character text keeps 28 characters, so the pattern is at most 30.
    return u'%' + texto.left(28) + u'%';
}

void TudoOuNada(RecordSet &rs, const std::function<void()> &busca)
{
    // The snapshot is taken by position over every field, and the restore indexes the same list,
    // so busca must not change the number of fields.
    QVector<QVariant> antes;
    antes.reserve(rs.fieldCount());
    for (int i = 0; i < rs.fieldCount(); ++i) {
        antes.append(rs.field(i).value());
    }
    try {
        busca();
    } catch (...) {
        for (int i = 0; i < rs.fieldCount(); ++i) {
            Field &f = rs.field(i);
            // Calculated fields are skipped, and only values that differ are written back, so
            // untouched fields get no setValue; the exception is rethrown unchanged after the
            // restore.
            if (!f.calculated && f.value() != antes[i]) {
                f.setValue(antes[i]);
            }
        }
        throw;
    }
}

namespace {

void limpar(RecordSet &rs, std::initializer_list<const char *> campos)
{
    for (const char *c : campos) {
        // DESCONTO is not among the fields cleared by the supplier look-ups, so a failed search
        // leaves the previous supplier's discount on the row.
        rs.fieldByName(QString::fromLatin1(c)).clear();
    }
}

// The supplier row found by one of the three entry fields: columns ID,
// CODIGO, CODIGOF, NOME, DESCONTO, ATIVO. Raises "Fornecedor desativado"
// before anything changes when the supplier is inactive.
void aplicarFornecedor(RecordSet &r, const RecordSet &q)
{
    // Only exactly "N" refuses the supplier; any other value of ATIVO counts as active.
    if (q.fieldByName(QStringLiteral("ATIVO")).asString() == u"N") {
        throw Erro(QStringLiteral("Fornecedor desativado"));
    }
    r.fieldByName(QStringLiteral("FORNECEDOR_ID")).setValue(q.fieldByName(QStringLiteral("ID")).value());
    r.fieldByName(QStringLiteral("FORNECEDOR_CODIGO")).setValue(q.fieldByName(QStringLiteral("CODIGO")).value());
    r.fieldByName(QStringLiteral("FORNECEDOR_CODIGOF")).setValue(q.fieldByName(QStringLiteral("CODIGOF")).value());
    r.fieldByName(QStringLiteral("FORNECEDOR_NOME")).setValue(q.fieldByName(QStringLiteral("NOME")).value());
    r.fieldByName(QStringLiteral("DESCONTO")).setValue(q.fieldByName(QStringLiteral("DESCONTO")).value());
}

} // namespace

void RegraCatalogo(TdmA &dm, RecordSet &rs, const QString &tabela)
{
    const QString campoId = tabela + QStringLiteral("_ID");
    const QString campoCodigo = tabela + QStringLiteral("_CODIGO");
    const QString campoNome = tabela + QStringLiteral("_NOME");

    // The field names are captured by value because the locals end when RegraCatalogo returns;
    // only dm is held by reference.
    rs.fieldByName(campoCodigo).onSetText = [&dm, tabela, campoId, campoCodigo, campoNome](Field &f, const QString &texto) {
        RecordSet &r = f.dataSet();
        // Text that is no number is refused here with the field's own message.
        const QVariant codigo = texto.trimmed().isEmpty() ? QVariant() : f.convert(texto);
        if (!codigo.isNull()) {
            const auto q = dm.Pesquisar(QStringLiteral("SELECT ID, NOME FROM %1 WHERE CODIGO = :CODIGO").arg(tabela),
                                        {codigo});
            if (!q->isEmpty()) {
                f.setValue(codigo);
                r.fieldByName(campoId).setValue(q->field(0).value());
                r.fieldByName(campoNome).setValue(q->field(1).value());
                return;
            }
        }
        // A code that finds nothing also clears the code field itself, so the unmatched text does
        // not stay on the row.
        f.clear();
        r.fieldByName(campoId).clear();
        r.fieldByName(campoNome).clear();
    };

    rs.fieldByName(campoNome).onSetText = [&dm, tabela, campoId, campoCodigo](Field &f, const QString &texto) {
        RecordSet &r = f.dataSet();
        // Only empty text skips the query; text of spaces alone still searches, because PadraoNome
        // keeps the spaces.
        if (!texto.isEmpty()) {
            const auto q = dm.Pesquisar(
                QStringLiteral("SELECT FIRST 1 ID, CODIGO, NOME FROM %1 WHERE NOME LIKE :NOME").arg(tabela),
                {PadraoNome(texto)});
            if (!q->isEmpty()) {
                // The field stores the catalogue's full name, not the typed part; FIRST 1 with no
                // ORDER BY takes just one of the possible matches.
                f.setValue(q->field(2).value());
                r.fieldByName(campoId).setValue(q->field(0).value());
                r.fieldByName(campoCodigo).setValue(q->field(1).value());
                return;
            }
        }
        f.clear();
        r.fieldByName(campoId).clear();
        r.fieldByName(campoCodigo).clear();
    };
}

void RegraFornecedor(TdmA &dm, RecordSet &rs)
{
    const QString colunas = QStringLiteral("ID, CODIGO, CODIGOF, NOME, DESCONTO, ATIVO");

    // By the shop's code or by the supplier's own code: the first row with it.
    const auto porCodigo = [&dm, colunas](const char *coluna) {
        // The column name goes into the SQL text, while the code travels as a parameter; each
        // returned handler captures its own finished statement.
        const QString sql = QStringLiteral("SELECT FIRST 1 %1 FROM FORNECEDOR WHERE %2 = :CODIGO")
                                .arg(colunas, QString::fromLatin1(coluna));
        return [&dm, sql](Field &f, const QString &texto) {
            RecordSet &r = f.dataSet();
            const QVariant codigo = texto.trimmed().isEmpty() ? QVariant() : f.convert(texto);
            if (!codigo.isNull()) {
                const auto q = dm.Pesquisar(sql, {codigo});
                if (!q->isEmpty()) {
                    aplicarFornecedor(r, *q);
                    return;
                }
            }
            limpar(r, {"FORNECEDOR_ID", "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME"});
        };
    };
    rs.fieldByName(QStringLiteral("FORNECEDOR_CODIGO")).onSetText = porCodigo("CODIGO");
    rs.fieldByName(QStringLiteral("FORNECEDOR_CODIGOF")).onSetText = porCodigo("CODIGOF");

    rs.fieldByName(QStringLiteral("FORNECEDOR_NOME")).onSetText = [&dm, colunas](Field &f, const QString &texto) {
        RecordSet &r = f.dataSet();
        if (!texto.isEmpty()) {
            const auto q = dm.Pesquisar(
                QStringLiteral("SELECT FIRST 1 %1 FROM FORNECEDOR WHERE NOME LIKE :NOME").arg(colunas), {PadraoNome(texto)});
            if (!q->isEmpty()) {
                aplicarFornecedor(r, *q);
                return;
            }
        }
        limpar(r, {"FORNECEDOR_ID", "FORNECEDOR_CODIGO", "FORNECEDOR_CODIGOF", "FORNECEDOR_NOME"});
    };
}
