#include "data/Generico.h"

#include "data/ModuloDados.h"
#include "data/Consultas.h"
#include "base/Erro.h"
#include "data/Transacao.h"
#include "base/Ui.h"
#include "dataset/Field.h"
#include "dataset/Provider.h"
#include "dataset/RecordSet.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/SqlText.h"
#include "db/Statement.h"

#include <QRegularExpression>

namespace generico {

namespace {

// The text with literals, quoted names and comments blanked out (same
// length), for the scanners that look at keywords and separators only.
QString semLiterais(const QString &sql)
{
    QString plano = sql;
    for (qsizetype i = 0; i < sql.size();) {
        qsizetype fim = i;
        if (db::sqlSpanAt(sql, i, fim) == db::SqlSpan::Plain) {
            ++i;
            continue;
        }
        for (qsizetype j = i; j < fim; ++j) {
            plano[j] = u' ';
        }
        i = fim;
    }
    return plano;
}

bool comeca(const QString &plano, const char *padrao)
{
    const QRegularExpression re(QStringLiteral("^\\s*") + QLatin1String(padrao) + QStringLiteral("\\b"),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(plano).hasMatch();
}

// A piece named in a message: its first characters on one line.
QString resumo(const QString &parte)
{
    QString texto = parte.simplified();
    if (texto.size() > 60) {
        texto = texto.left(57) + QStringLiteral("...");
    }
    return texto;
}

// The one table every column of the query that comes from a table comes
// from; empty when they come from several (or none): the rows are then
// read only.
QString tabelaDa(db::Connection &conexao, const QString &sql)
{
    db::Statement st(conexao);
    st.prepare(sql);
    QString tabela;
    for (const db::Column &c : st.columns()) {
        if (c.relation.isEmpty()) {
            continue;
        }
        if (!tabela.isEmpty() && tabela != c.relation) {
            return QString();
        }
        tabela = c.relation;
    }
    return tabela;
}

void abrirConsulta(TdmA &dm, const QString &sql)
{
    RecordSet &rs = *dm.cdsGenerico;
    rs.close();
    rs.setIndexFieldNames(QString());
    rs.params.clear();
    rs.baseSql.clear();
    // Fields are defined for the table of this query: the same columns from
    // another table (or computed) are written elsewhere (or not at all).
    rs.clearFields();
    rs.provider->table = tabelaDa(dm.Conexao(), sql);
    rs.commandText = sql;
    rs.open();
    for (int i = 0; i < rs.fieldCount(); ++i) {
        Field &f = rs.field(i);
        if (f.type() == FieldType::Currency) {
            f.editFormat = QStringLiteral("0.00");
            f.displayFormat = QStringLiteral(",##0.00");
        }
    }
}

int executarScript(db::Connection &conexao, const QStringList &pecas)
{
    int total = 0;
    EmUmaTransacao(conexao, [&] {
        total = 0;
        for (qsizetype i = 0; i < pecas.size(); ++i) {
            try {
                db::Statement st(conexao, pecas[i]);
                st.execute();
                total += st.rowsAffected();
            } catch (const db::DbError &e) {
                if (e.isLockConflict()) {
                    throw; // undone and run again whole
                }
                throw Erro(QStringLiteral("A instrução %1 (%2) falhou; nada foi gravado:\n%3")
                               .arg(i + 1)
                               .arg(resumo(pecas[i]), e.message()));
            }
        }
    });
    return total;
}

} // namespace

Tipo tipoDe(const QString &sql)
{
    const QString plano = semLiterais(sql);
    // WITH opens a SELECT of common table expressions.
    if (comeca(plano, "SELECT") || comeca(plano, "WITH")) {
        return Tipo::Consulta;
    }
    if (comeca(plano, "EXECUTE\\s+BLOCK")) {
        static const QRegularExpression suspend(QStringLiteral("\\bSUSPEND\\b"), QRegularExpression::CaseInsensitiveOption);
        return suspend.match(plano).hasMatch() ? Tipo::Consulta : Tipo::Bloco;
    }
    return Tipo::Script;
}

QStringList partes(const QString &sql)
{
    const QString plano = semLiterais(sql);
    QStringList lista;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i <= plano.size(); ++i) {
        if (i < plano.size() && plano[i] != u';') {
            continue;
        }
        // A piece of comments only is blank once they are blanked out.
        if (!plano.mid(inicio, i - inicio).trimmed().isEmpty()) {
            lista << sql.mid(inicio, i - inicio).trimmed();
        }
        inicio = i + 1;
    }
    return lista;
}

Resultado executar(TdmA &dm, int id)
{
    db::Connection &conexao = dm.Conexao();
    // SET GENERATOR and ALTER SEQUENCE would need the right to alter the
    // sequence; GEN_ID needs only its USAGE, which REINICIAR_POSICAO holds
    // from structure version 5 on (and every user before).
    if (dm.DireitosNoBanco()) {
        conexao.execute(QStringLiteral("EXECUTE PROCEDURE REINICIAR_POSICAO"));
    } else {
        conexao.query(QStringLiteral("SELECT GEN_ID(SEQ_POSICAO, -GEN_ID(SEQ_POSICAO, 0)) FROM RDB$DATABASE"));
    }
    const auto lido = dm.Pesquisar(QStringLiteral("SELECT SQL FROM PESQUISA WHERE ID = :ID"), {id});
    if (lido->isEmpty()) {
        throw Erro(QStringLiteral("Pesquisa não encontrada."));
    }
    const QString sql = lido->field(0).asString();

    Resultado r;
    r.tipo = tipoDe(sql);
    ui::CursorEspera espera;
    RecordSet &rs = *dm.cdsGenerico;
    rs.close();
    rs.setIndexFieldNames(QString());
    switch (r.tipo) {
    case Tipo::Consulta:
        abrirConsulta(dm, sql);
        break;
    case Tipo::Bloco:
        // Its body holds ";" of its own: it runs whole.
        executarScript(conexao, {sql});
        break;
    case Tipo::Script:
        r.registros = executarScript(conexao, partes(sql));
        break;
    }
    return r;
}

Aviso aviso(const Resultado &r)
{
    switch (r.tipo) {
    case Tipo::Consulta:
        break;
    case Tipo::Bloco:
        return {QStringLiteral("Concluído"), QStringLiteral("Concluído com sucesso.")};
    case Tipo::Script:
        return {QStringLiteral("Total"), QString::number(r.registros) + QStringLiteral(" registro processado.")};
    }
    return {};
}

void fechar(TdmA &dm)
{
    RecordSet &rs = *dm.cdsGenerico;
    rs.close();
    for (const Consulta &c : consultas()) {
        if (rs.objectName() == QLatin1String(c.nome)) {
            rs.provider->table = QString::fromLatin1(c.tabela);
            rs.commandText = c.vazia();
        }
    }
}

} // namespace generico
