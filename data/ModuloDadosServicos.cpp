// Query services of the data module that windows call instead of making
// their own queries.

#include "data/ModuloDados.h"

#include "dataset/Provider.h"
#include "base/Formatos.h"
#include "base/Prompt.h"
#include "base/Ui.h"

std::unique_ptr<RecordSet> TdmA::Pesquisar(const QString &sql, const QVariantList &valores)
{
    // The look-ups of the rules run the same few statements over and over:
    // each keeps its provider, and so its prepared statement.
    if (m_pesquisas.size() > 64) {
        m_pesquisas.clear();
    }
    auto &provedor = m_pesquisas[sql];
    if (!provedor) {
        provedor = std::make_unique<Provider>(m_conexao, QString());
    }
    auto rs = std::make_unique<RecordSet>(QStringLiteral("cdsPesquisar"));
    rs->commandText = sql;
    provedor->open(*rs, valores);
    return rs; // detached: the rows stay with the caller
}

void TdmA::Contar(const QString &sql)
{
    const auto rs = Pesquisar(sql);
    const qint64 total = rs->isEmpty() || rs->fieldCount() == 0 ? 0 : rs->field(0).asLargeInt();
    if (m_prompt) {
        // Grouped as every other number the user reads: "10.031".
        m_prompt->informacao(QStringLiteral("Total Registro"), fmt::numero(u",0", total));
    }
}

bool TdmA::Pesquisa(const QString &janela, QList<QPair<QString, int>> &lista)
{
    ui::CursorEspera espera;
    const auto rs = Pesquisar(QStringLiteral("SELECT ID, NOME FROM PESQUISA WHERE JANELA = :JANELA ORDER BY NOME"), {janela});
    if (rs->isEmpty()) {
        return false;
    }
    lista.clear();
    for (rs->first(); !rs->eof(); rs->next()) {
        lista.append({rs->field(1).asString(), rs->field(0).asInteger()});
    }
    return true;
}

int TdmA::CodigoPesquisa(int id)
{
    if (id <= 0) {
        return 0;
    }
    const auto rs = Pesquisar(QStringLiteral("SELECT CODIGO FROM PESQUISA WHERE ID = :ID"), {id});
    return rs->isEmpty() ? 0 : rs->field(0).asInteger();
}

void TdmA::ForEach(RecordSet &rs, const std::function<void()> &procedimento)
{
    const IndexDef indice = rs.currentIndex();
    const QString nomeIndice = rs.indexName();
    const QVariant id = rs.findField(QStringLiteral("ID")) ? rs.fieldByName(QStringLiteral("ID")).value() : QVariant();
    rs.disableControls();
    ui::CursorEspera espera;
    const auto restaurar = [&]() {
        if (!nomeIndice.isEmpty()) {
            rs.setIndexName(nomeIndice);
        } else {
            rs.setIndexFieldNames(indice.fields);
        }
        if (!id.isNull()) {
            rs.locate(QStringLiteral("ID"), {id});
        }
        rs.enableControls();
    };
    try {
        // Physical order, so a procedure that changes sorted fields still
        // visits every row once.
        rs.setIndexFieldNames(QString());
        for (rs.first(); !rs.eof(); rs.next()) {
            procedimento();
        }
    } catch (...) {
        restaurar();
        throw;
    }
    restaurar();
}
