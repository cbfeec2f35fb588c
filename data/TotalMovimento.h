#pragma once

#include "base/Currency.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class RecordSet;

// The movement totals report: the account movements of a period, optionally
// of one seller, summed per group of a chosen dimension (the number of
// movements, the quantity, the cash effect, the copies sold on the account,
// the part owed to the suppliers and the newsstand's profit).
namespace totalmov {

// A dimension to group by: its caption in the dialog and on paper, and the
// fixed pieces of the statement (the group's code and name, the FROM part,
// whether that part already joins the seller as V).
struct Agrupamento {
    QString rotulo;
    QString codigoNome;
    QString de;
    bool juntaVendedor = false;
};

// The ten dimensions in the dialog's order: "Assunto", "Autor", "Cliente",
// "Edição", "Editora", "Fornecedor", "Grupo", "Histórico", "Produto",
// "Vendedor".
const QList<Agrupamento> &Agrupamentos();
inline constexpr int AgruparPadrao = 7; // "Histórico"

struct Filtro {
    int agrupar = AgruparPadrao;
    std::optional<qint64> vendedor; // the seller's CODIGO; none: every seller
    std::optional<QDate> inicio;
    std::optional<QDate> fim;
};

// The grouped statement, built from the fixed pieces only: the chosen
// values go in as the parameters below. Its columns: CODIGO, NOME,
// LANCAMENTO, QUANTIDADE, CAIXA, FIADO, FORNECEDOR, LUCRO. The supplier's
// part and the profit are rounded to four decimals movement by movement
// before they are summed, so that a large shop's sums stay within the
// four-decimal currency (summed at the ten decimals their product has,
// they overflow above about 922 million).
QString Sql(const Filtro &filtro);
QVariantMap Parametros(const Filtro &filtro);

// The sums of the groups.
struct Totais {
    int grupos = 0;
    qint64 lancamento = 0;
    qint64 quantidade = 0;
    Currency caixa, fiado, fornecedor, lucro;
};

// The columns of a row of the statement, found once.
struct Colunas {
    explicit Colunas(const RecordSet &rs);
    int codigo, nome, lancamento, quantidade, caixa, fiado, fornecedor, lucro;
};

// Adds the current row of the statement to the totals.
void Somar(Totais &t, const RecordSet &rs, const Colunas &c);

// The roll version, 48 columns, from the first row of `rs` to the last:
// `cabecalho` (the roll heading), the seller when one was chosen, the column
// heads, one line per group, the totals (the cash total is the sum of the
// cash column alone). The roll channel adds its opening and its ending.
QStringList LinhasBobina(RecordSet &rs, const QStringList &cabecalho, const QString &rotulo, const QString &vendedorCodigo,
                         const QString &vendedorNome);

} // namespace totalmov
