/*
 * Checks RotuloCampo, which builds a field's label from its record set name and its upper-case,
 * underscore-separated column name. rotulo_data lists record set, column and expected label for
 * each case, and rotulo compares the function's result with the expected label row by row.
 */
#include "data/Rotulos.h"

#include <QObject>
#include <QTest>

class TstRotulos : public QObject
{
    Q_OBJECT

private slots:
    void rotulo_data();
    void rotulo();
};

void TstRotulos::rotulo_data()
{
    QTest::addColumn<QString>("recordSet");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("label");

    // Tag, record set and column are plain ASCII read as Latin-1; the label is read as UTF-8 for
    // its accents.
    auto row = [](const char *tag, const char *cds, const char *column, const char *label) {
        QTest::newRow(tag) << QString::fromLatin1(cds) << QString::fromLatin1(column) << QString::fromUtf8(label);
    };

    // Words translated one by one, accents included.
    row("produto codigo", "cdsNotaItem", "PRODUTO_CODIGO", "Produto Código");
    row("remessa liquido", "cdsEdicao", "REMESSA_LIQUIDO", "Remessa Líquido");
    row("nota id", "cdsEdicao", "NOTA_ID", "Nota ID");
    row("ce id", "cdsCEItem", "CE_ID", "CE ID");
    row("ce codigo", "cdsEdicao", "CE_CODIGO", "CE Código");
    row("total bruto", "cdsMovimento", "TOTAL_BRUTO", "Total Bruto");
    row("venda liquido", "cdsCEItem", "VENDA_LIQUIDO", "Venda Líquido");
    row("encalhe bruto", "cdsEdicao", "ENCALHE_BRUTO", "Encalhe Bruto");
    row("credito debito", "cdsHistorico", "CREDITO_DEBITO", "Crédito Débito");
    row("titulo capa", "cdsEdicao", "TITULO_CAPA", "Título Capa");
    row("edicao capa", "cdsEdicao", "EDICAO_CAPA", "Edição Capa");
    row("codigo barras", "cdsProduto", "CODIGO_BARRAS", "Código Barras");
    row("historico nome", "cdsMovimento", "HISTORICO_NOME", "Histórico Nome");
    row("tipo arquivo", "cdsFornecedor", "TIPO_ARQUIVO", "Tipo Arquivo");
    row("tipo recolhimento", "cdsNotaItem", "TIPO_RECOLHIMENTO", "Tipo Recolhimento");
    row("single word", "cdsMovimento", "USUARIO", "Usuário");
    row("localizacao", "cdsProduto", "LOCALIZACAO", "Localização");
    row("lancamento", "cdsEdicao", "LANCAMENTO", "Lançamento");
    row("minimo", "cdsProduto", "MINIMO", "Mínimo");
    row("preco", "cdsProduto", "PRECO", "Preço");
    row("endereco", "cdsCliente", "ENDERECO", "Endereço");
    row("comissao", "cdsVendedor", "COMISSAO", "Comissão");
    row("numero", "cdsNota", "NUMERO", "Número");

    // Words that end in a letter or a digit of their own.
    row("codigof", "cdsProduto", "CODIGOF", "Códigof");
    row("produto codigof", "cdsEdicao", "PRODUTO_CODIGOF", "Produto Códigof");
    row("fone1", "cdsCliente", "FONE1", "Fone1");
    row("fone2", "cdsFornecedor", "FONE2", "Fone2");
    row("fone3", "cdsVendedor", "FONE3", "Fone3");

    // Fields without a label show the column name.
    for (const char *c : {"ID", "UF", "CEP", "CNPJ", "IE", "ISBN", "SQL"})
        row(c, "cdsFornecedor", c, c);
    // An acronym keeps its upper case also as the second word of a name.
    row("acronym inside a name", "cdsCliente", "CLIENTE_CNPJ", "Cliente CNPJ");

    // The one departure from the rule, limited to that record set and field.
    row("ce item fornecedor nome", "cdsCEItem", "FORNECEDOR_NOME", "Fernecedor Nome");
    // These rows pin the departure to one record set and one field: another field of cdsCEItem,
    // and the same field in other record sets, follow the rule.
    row("ce item fornecedor codigo", "cdsCEItem", "FORNECEDOR_CODIGO", "Fornecedor Código");
    row("nota item fornecedor nome", "cdsNotaItem", "FORNECEDOR_NOME", "Fornecedor Nome");
    row("produto fornecedor nome", "cdsProduto", "FORNECEDOR_NOME", "Fornecedor Nome");

    // Words outside the vocabulary keep their letters, first one upper case.
    row("unknown word", "cdsGenerico", "ETIQUETA", "Etiqueta");
    row("unknown word inside", "cdsGenerico", "PRODUTO_ETIQUETA_VALOR", "Produto Etiqueta Valor");
    // A digit stays after an unknown word, as it does after a known one.
    row("unknown with digit", "cdsCliente", "FONE4", "Fone4");
}

void TstRotulos::rotulo()
{
    QFETCH(QString, recordSet);
    QFETCH(QString, column);
    QFETCH(QString, label);
    // The whole label is compared, case and accents included.
    QCOMPARE(RotuloCampo(recordSet, column), label);
}

QTEST_GUILESS_MAIN(TstRotulos)
#include "tst_rotulos.moc"
