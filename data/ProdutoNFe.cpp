/*
 * Builds the issuer's product text from an editions record set, one block per row, and hands the
 * finished bytes to GravarArquivo. The bar code goes through EanProdutoNFe and the price through
 * Currency's own text.
 */
#include "data/ProdutoNFe.h"

#include "data/Rotinas.h"
#include "base/Currency.h"
#include "dataset/RecordSet.h"


QString EanProdutoNFe(const QString &codigoBarras)
{
    // The cut to 13 comes before SomenteNumeros, so digits after the 13th character never count:
    // "12345678ABC" keeps "12345678" (8 digits, kept), while "123-4567" gives 7 digits and an
    // empty EAN.
    const QString digitos = SomenteNumeros(codigoBarras.left(13));
    const auto n = digitos.size();
    return n == 8 || n == 12 || n == 13 ? digitos : QString();
}

QByteArray TextoProdutoNFe(const RecordSet &edicoes)
{
    const auto coluna = [&](const char *nome) { return edicoes.fieldByName(QString::fromLatin1(nome)).index(); };
    const int codigo = coluna("CODIGO");
    const int nome = coluna("PRODUTO_NOME");
    const int barras = coluna("CODIGO_BARRAS");
    const int preco = coluna("PRECO");

    const int total = edicoes.recordCount();
    QString texto = QStringLiteral("PRODUTO|%1|\r\n").arg(total);
    for (int i = 0; i < total; ++i) {
        const QString ean = EanProdutoNFe(edicoes.valueAt(i, barras).toString());
        // Currency's own text: a full stop and four decimals, whatever the
        // regional formats say.
        const QString valor = currencyOf(edicoes.valueAt(i, preco)).toString();
        texto += QStringLiteral("A|1.02|\r\n");
        // QString::arg fills every occurrence of each marker, so %3 and %4 put the EAN and the
        // price into both of their places; an empty EAN leaves both places empty.
        texto += QStringLiteral("I|%1|%2|%3||||UN|%4|%3|UN|%4|1.0000|\r\n")
                     .arg(RemoverAcentos(edicoes.valueAt(i, codigo).toString()),
                          RemoverAcentos(edicoes.valueAt(i, nome).toString()), ean, valor);
        texto += QStringLiteral("M|0|1|\r\n");
        texto += QStringLiteral("N|41|0|||||||\r\n");
    }
    // RemoverAcentos leaves printable ASCII only.
    return texto.toLatin1();
}

void GravarProdutoNFe(const RecordSet &edicoes, const QString &arquivo)
{
    GravarArquivo(arquivo, TextoProdutoNFe(edicoes));
}
