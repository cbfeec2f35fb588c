/*
 * Business rules of the edition record set. RegrasEdicao sets formats, defaults, read-only marks
 * and required product fields. It hooks a database look-up, driven by the Buscas table, onto each
 * product field, dates a new edition and recalculates stock and gross and net values. The look-ups
 * run only while a record is being inserted, and they fill the product's ID, codes, name, bar
 * code, ISBN and price. The free functions hold the arithmetic and bar-code rules that the
 * calculated fields, the look-ups and ProdutoNaEdicao share.
 */
#include "data/RegrasEdicao.h"

#include "data/ModuloDados.h"
#include "dataset/Field.h"
#include "data/Rotinas.h"
#include "dataset/RecordSet.h"

#include <QDate>

#include <algorithm>

// There is no floor at zero: remessa 50, encalhe 10, venda 30, pago 32 gives 50 − 10 − 32 = 8, and
// more returns or sales than deliveries give a negative count.
int EstoqueEdicao(int remessa, int encalhe, int venda, int pago)
{
    return remessa - encalhe - std::max(venda, pago);
}

// Example: venda 30, pago 32 gives 2; venda 32, pago 30 gives 0.
int PerdidoEdicao(int venda, int pago)
{
    return pago > venda ? pago - venda : 0;
}

Currency PrecoLiquido(Currency preco, Currency desconto)
{
    // preco × (100 − desconto) / 100: the product of two four-decimal values
    // is exact with eight decimals, the division by 100 makes ten; one
    // rounding to four at the end.
    const std::int64_t fator = (Currency::fromInt(100) - desconto).raw();
    // Example: preco 10.0000 (raw 100000) and desconto 25.0000 give fator 750000 and produto
    // 75000000000, which read at ten decimals is 7.5000.
    std::int64_t produto = 0;
    // When the raw product does not fit in 64 bits, the Currency operators compute the same
    // formula instead.
    if (__builtin_mul_overflow(preco.raw(), fator, &produto)) {
        return preco * (Currency::fromInt(100) - desconto) / 100;
    }
    return Currency::fromScaled(produto, 10);
}

QString CodigoBarrasDigitado(const QString &barrasProduto, const QString &edicaoCapa)
{
    const QString capa = edicaoCapa.trimmed();
    // Only a code beginning with "977" takes the add-on; an empty or blank cover number returns
    // the product's code unchanged.
    if (!capa.isEmpty() && barrasProduto.startsWith(QLatin1String("977"))) {
        return barrasProduto + CompletarZeros(capa, 5);
    }
    return barrasProduto;
}

QString CodigoBarrasEscolhido(const QString &barrasProduto, const QString &edicaoCapa)
{
    const QString capa = edicaoCapa.trimmed();
    // Unlike CodigoBarrasDigitado, any non-blank cover number is appended, whatever the code
    // begins with.
    return capa.isEmpty() ? barrasProduto : barrasProduto + CompletarZeros(capa, 5);
}

void ProdutoNaEdicao(RecordSet &edicao, const RecordSet &produto, bool completo)
{
    const auto de = [&produto](const char *n) { return produto.fieldByName(QString::fromLatin1(n)).value(); };
    const auto em = [&edicao](const char *n) -> Field & { return edicao.fieldByName(QString::fromLatin1(n)); };
    em("PRODUTO_ID").setValue(de("ID"));
    em("PRODUTO_CODIGO").setValue(de("CODIGO"));
    em("PRODUTO_CODIGOF").setValue(de("CODIGOF"));
    em("PRODUTO_NOME").setValue(de("NOME"));
    if (completo) {
        // The add-on uses the edition's EDICAO_CAPA as it stands at this call, so a cover number
        // set afterwards does not reach the bar code.
        em("CODIGO_BARRAS").setValue(CodigoBarrasEscolhido(de("CODIGO_BARRAS").toString(), em("EDICAO_CAPA").asString()));
        em("ISBN").setValue(de("ISBN"));
        em("PRECO").setValue(QVariant::fromValue(produto.fieldByName(QStringLiteral("PRECO")).asCurrency()));
    }
}

namespace {

// One product look-up: the statement, its parameter from the typed text,
// and the product columns the edition takes besides PRODUTO_ID.
struct Busca {
    const char *campo;
    const char *sql;
    bool nome; // LIKE on the first 28 characters; the field becomes the full name
    const char *outros[2];
};

// One entry for each product field of the edition: by code, by distributor code and by name.
// RegrasEdicao hooks each entry onto its field's onSetText.
const Busca Buscas[] = {
    {"PRODUTO_CODIGO",
     "SELECT ID, CODIGOF, NOME, CODIGO_BARRAS, ISBN, PRECO FROM PRODUTO WHERE CODIGO = :CODIGO",
     false,
     {"PRODUTO_CODIGOF", "PRODUTO_NOME"}},
    {"PRODUTO_CODIGOF",
     "SELECT ID, CODIGO, NOME, CODIGO_BARRAS, ISBN, PRECO FROM PRODUTO WHERE CODIGOF = :CODIGOF",
     false,
     {"PRODUTO_CODIGO", "PRODUTO_NOME"}},
    {"PRODUTO_NOME",
     "SELECT FIRST 1 ID, CODIGO, CODIGOF, NOME, CODIGO_BARRAS, ISBN, PRECO FROM PRODUTO WHERE NOME LIKE :NOME",
     true,
     {"PRODUTO_CODIGO", "PRODUTO_CODIGOF"}},
};

// The product column behind an edition's product field.
QString colunaProduto(const char *campo)
{
    return QString::fromLatin1(campo).mid(8); // "PRODUTO_CODIGOF" -> "CODIGOF"
}

void buscarProduto(TdmA &dm, const Busca &b, Field &f, const QString &texto)
{
    RecordSet &rs = f.dataSet();
    // Only a record being inserted looks up a product. In any other state the handler returns
    // without storing the typed text, so a saved edition keeps its product fields.
    if (rs.state() != DataState::Insert) {
        return;
    }
    // Clears the typed field, PRODUTO_ID and both outros, so a failed look-up leaves no fields
    // from an earlier product.
    const auto limpar = [&]() {
        f.clear();
        rs.fieldByName("PRODUTO_ID").clear();
        rs.fieldByName(b.outros[0]).clear();
        rs.fieldByName(b.outros[1]).clear();
    };
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        limpar();
        return;
    }
    // By name, the parameter is the first 28 characters wrapped in %; by code, it is the text
    // converted to the field's type, and the field also keeps that value.
    const QVariant parametro = b.nome ? QVariant(u'%' + t.left(28) + u'%') : f.convert(t);
    const auto produto = dm.Pesquisar(QString::fromLatin1(b.sql), {parametro});
    if (produto->isEmpty()) {
        limpar();
        return;
    }
    const auto de = [&produto](const QString &n) -> Field & { return produto->fieldByName(n); };
    // A name search stores the full name of the first product that matches, not the fragment
    // typed.
    f.setValue(b.nome ? de(QStringLiteral("NOME")).value() : parametro);
    rs.fieldByName("PRODUTO_ID").setValue(de(QStringLiteral("ID")).value());
    for (const char *outro : b.outros) {
        rs.fieldByName(outro).setValue(de(colunaProduto(outro)).value());
    }
    Field &barras = rs.fieldByName("CODIGO_BARRAS");
    const QString barrasProduto = de(QStringLiteral("CODIGO_BARRAS")).asString();
    // A bar code already on the edition is kept; only an empty one takes the product's, with the
    // cover add-on when the code begins with 977.
    if (barras.asString().isEmpty() && !barrasProduto.isEmpty()) {
        barras.setValue(CodigoBarrasDigitado(barrasProduto, rs.fieldByName("EDICAO_CAPA").asString()));
    }
    rs.fieldByName("ISBN").setValue(de(QStringLiteral("ISBN")).value());
    rs.fieldByName("PRECO").setValue(QVariant::fromValue(de(QStringLiteral("PRECO")).asCurrency()));
}

} // namespace

void RegrasEdicao(TdmA &dm, RecordSet &rs)
{
    // Applies the adjustment only when the record set has the field, so a set that lacks some of
    // these fields is still configured for the rest.
    const auto com = [&](const char *n, auto &&ajuste) {
        if (Field *f = rs.findField(n)) {
            ajuste(*f);
        }
    };

    for (const char *n : {"PRODUTO_CODIGO", "PRODUTO_CODIGOF", "PRODUTO_NOME"}) {
        com(n, [](Field &f) { f.required = true; });
    }
    com("PRECO", [](Field &f) {
        f.displayFormat = QStringLiteral(",##0.00");
        f.editFormat = QStringLiteral("0.00");
        f.defaultValue = QVariant::fromValue(Currency());
    });
    com("DESCONTO", [](Field &f) {
        f.readOnly = true;
        f.defaultValue = QVariant::fromValue(Currency());
    });
    com("MINIMO", [](Field &f) {
        f.readOnly = true;
        f.defaultValue = 0;
    });
    for (const char *n : {"REMESSA", "ENCALHE", "VENDA", "PAGO"}) {
        com(n, [](Field &f) { f.defaultValue = 0; });
    }
    com("TIPO_RECOLHIMENTO", [](Field &f) {
        f.defaultValue = QStringLiteral("T");
        f.pickList = {QStringLiteral("Parcial"), QStringLiteral("Total")};
    });
    for (const char *n : {"LANCAMENTO", "RECOLHIMENTO"}) {
        com(n, [](Field &f) { f.editMask = QStringLiteral("99/99/9999;1; "); });
    }
    for (const char *n :
         {"REMESSA_BRUTO", "REMESSA_LIQUIDO", "ENCALHE_BRUTO", "ENCALHE_LIQUIDO", "VENDA_BRUTO", "VENDA_LIQUIDO"}) {
        com(n, [](Field &f) { f.displayFormat = QStringLiteral(",##0.00"); });
    }

    for (const Busca &b : Buscas) {
        // The handler captures dm and the Buscas entry by reference; the entry is static, but dm
        // must outlive the record set's handlers.
        com(b.campo, [&dm, &b](Field &f) {
            f.onSetText = [&dm, &b](Field &fld, const QString &texto) { buscarProduto(dm, b, fld, texto); };
        });
    }

    rs.onNewRecord = [](RecordSet &r) {
        r.fieldByName(QStringLiteral("LANCAMENTO")).setValue(QDate::currentDate());
        r.fieldByName(QStringLiteral("RECOLHIMENTO")).setValue(QDate::currentDate());
    };

    // Example: PRECO 2.50, DESCONTO 30 and REMESSA 40 give REMESSA_BRUTO 100.00, a net price of
    // 1.75 and REMESSA_LIQUIDO 70.00. The net price is computed once and then multiplied by each
    // quantity.
    rs.onCalcFields = [](RecordSet &r) {
        const auto f = [&r](const char *n) -> Field & { return r.fieldByName(QString::fromLatin1(n)); };
        const int remessa = f("REMESSA").asInteger();
        const int encalhe = f("ENCALHE").asInteger();
        const int venda = f("VENDA").asInteger();
        const int pago = f("PAGO").asInteger();
        const Currency preco = f("PRECO").asCurrency();
        const Currency liquido = PrecoLiquido(preco, f("DESCONTO").asCurrency());
        f("ESTOQUE").setValue(EstoqueEdicao(remessa, encalhe, venda, pago));
        f("PERDIDO").setValue(PerdidoEdicao(venda, pago));
        f("REMESSA_BRUTO").setValue(QVariant::fromValue(preco * remessa));
        f("ENCALHE_BRUTO").setValue(QVariant::fromValue(preco * encalhe));
        f("VENDA_BRUTO").setValue(QVariant::fromValue(preco * venda));
        f("REMESSA_LIQUIDO").setValue(QVariant::fromValue(liquido * remessa));
        f("ENCALHE_LIQUIDO").setValue(QVariant::fromValue(liquido * encalhe));
        f("VENDA_LIQUIDO").setValue(QVariant::fromValue(liquido * venda));
    };
}
