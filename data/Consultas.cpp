/*
 * Describes, once per run, the record sets the program opens. Each Consulta pairs a name with its
 * table, a base SELECT, the columns written back, the computed fields and the column used for
 * lookups by code. montar builds the list and consultas keeps it in a function-local static, so
 * consulta can hand out pointers into it. A second table, built by montarCriterios and read
 * through criteriosPesquisa, gives each search window its criteria: label, edit name, column or
 * LIKE condition, parameter and, where needed, the join that makes the column reachable.
 */
#include "data/Consultas.h"

#include <QHash>

namespace {

// Starts from a value-initialized Consulta, so semLinhas, escritas, calculados and porCodigo keep
// their defaults unless a block below sets them.
Consulta criar(const char *nome, const char *tabela, const QString &base)
{
    Consulta c{};
    c.nome = nome;
    c.tabela = tabela;
    c.base = base;
    return c;
}

// For plain tables: every column, ending in a blank so a clause can follow directly, e.g. "SELECT
// * FROM AUTOR ".
Consulta tabela(const char *nome, const char *tabela)
{
    return criar(nome, tabela, QStringLiteral("SELECT * FROM ") + QLatin1String(tabela) + QLatin1Char(' '));
}

// Gross and net values of the edition counters, computed per row.
const QVector<CampoCalculado> remessa = {{"REMESSA_BRUTO", FieldType::Currency}, {"REMESSA_LIQUIDO", FieldType::Currency}};
// The encalhe and venda counterparts of remessa. The edition and return-call item sets append them
// after the remessa pair, so the currency fields always come in the order remessa, encalhe, venda.
const QVector<CampoCalculado> encalheVenda = {{"ENCALHE_BRUTO", FieldType::Currency},
                                              {"ENCALHE_LIQUIDO", FieldType::Currency},
                                              {"VENDA_BRUTO", FieldType::Currency},
                                              {"VENDA_LIQUIDO", FieldType::Currency}};

// The list order is the order consultas returns. consulta returns the first case-insensitive name
// match, so names must stay distinct ignoring case or later ones become unreachable.
QVector<Consulta> montar()
{
    QVector<Consulta> lista;

    // Eleven tables that need neither joins nor computed fields; each gets tabela's SELECT *
    // statement.
    for (auto [nome, t] : {std::pair{"cdsAssunto", "ASSUNTO"},
                           {"cdsAutor", "AUTOR"},
                           {"cdsEditora", "EDITORA"},
                           {"cdsGrupo", "GRUPO"},
                           {"cdsHistorico", "HISTORICO"},
                           {"cdsFornecedor", "FORNECEDOR"},
                           {"cdsCliente", "CLIENTE"},
                           {"cdsVendedor", "VENDEDOR"},
                           {"cdsNota", "NOTA"},
                           {"cdsCE", "CE"},
                           {"cdsPermissao", "PERMISSAO"}})
        lista.append(tabela(nome, t));

    {
        // Lists its five columns explicitly instead of SELECT *.
        Consulta c = criar("cdsPesquisa", "PESQUISA", QStringLiteral("select ID, CODIGO, NOME, JANELA, SQL from PESQUISA "));
        // A condition that no row satisfies, so a statement ending with it returns the fields but
        // never a row.
        c.semLinhas = "where 1 = 2";
        lista.append(c);
    }

    // The product with the code and name of its supplier (and the supplier's
    // own code), publisher, author, subject and group; all five are required
    // references, hence inner joins.
    {
        Consulta c = criar("cdsProduto", "PRODUTO",
                           QStringLiteral("SELECT P.ID, P.CODIGO, P.CODIGOF, P.NOME, "
                                          "P.FORNECEDOR_ID, F.CODIGO FORNECEDOR_CODIGO, "
                                          "F.CODIGOF FORNECEDOR_CODIGOF, F.NOME FORNECEDOR_NOME, "
                                          "P.EDITORA_ID, D.CODIGO EDITORA_CODIGO, D.NOME EDITORA_NOME, "
                                          "P.AUTOR_ID, U.CODIGO AUTOR_CODIGO, U.NOME AUTOR_NOME, "
                                          "P.ASSUNTO_ID, A.CODIGO ASSUNTO_CODIGO, A.NOME ASSUNTO_NOME, "
                                          "P.GRUPO_ID, G.CODIGO GRUPO_CODIGO, G.NOME GRUPO_NOME, "
                                          "P.CODIGO_BARRAS, P.ISBN, P.PRECO, P.DESCONTO, P.MINIMO, "
                                          "P.LOCALIZACAO, P.OBSERVACAO "
                                          "FROM PRODUTO P "
                                          "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                                          "JOIN EDITORA D ON D.ID = P.EDITORA_ID "
                                          "JOIN AUTOR U ON U.ID = P.AUTOR_ID "
                                          "JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
                                          "JOIN GRUPO G ON G.ID = P.GRUPO_ID "));
        // Only PRODUTO's own columns are listed; the aliased codes and names from the five joins
        // are only read.
        c.escritas = {"ID",       "CODIGO",     "CODIGOF",     "NOME",          "FORNECEDOR_ID", "EDITORA_ID",
                      "AUTOR_ID", "ASSUNTO_ID", "GRUPO_ID",    "CODIGO_BARRAS", "ISBN",          "PRECO",
                      "DESCONTO", "MINIMO",     "LOCALIZACAO", "OBSERVACAO"};
        // Qualified because every joined catalogue also has a CODIGO column, so a bare CODIGO
        // would be ambiguous in this statement.
        c.porCodigo = "P.CODIGO";
        lista.append(c);
    }

    // The edition with its product's codes, name, discount and minimum, and
    // the codes of the delivery note and return call it belongs to (either
    // may be missing). DESCONTO and MINIMO come from PRODUTO unaliased.
    {
        Consulta c = criar(
            "cdsEdicao", "EDICAO",
            QStringLiteral("SELECT E.ID, E.CODIGO, E.CODIGOF, E.TITULO_CAPA, E.PRODUTO_ID, P.DESCONTO, P.MINIMO, "
                           "P.CODIGO PRODUTO_CODIGO, "
                           "P.CODIGOF PRODUTO_CODIGOF, "
                           "P.NOME PRODUTO_NOME, "
                           "E.EDICAO_CAPA, E.CODIGO_BARRAS, E.ISBN, E.PRECO, "
                           "E.LANCAMENTO, E.RECOLHIMENTO, E.TIPO_RECOLHIMENTO, "
                           "E.REMESSA, E.ENCALHE, E.VENDA, E.PAGO, "
                           "E.NOTA_ID, N.CODIGO NOTA_CODIGO, "
                           "E.CE_ID, C.CODIGO CE_CODIGO, "
                           "E.CAPA, E.OBSERVACAO "
                           "FROM EDICAO E "
                           "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                           "LEFT JOIN NOTA N ON N.ID = E.NOTA_ID "
                           "LEFT JOIN CE C ON C.ID = E.CE_ID "));
        // DESCONTO, MINIMO and the product, note and return-call codes come from joined tables and
        // are left out of escritas.
        c.escritas = {"ID",         "CODIGO",      "CODIGOF",       "TITULO_CAPA",
                      "PRODUTO_ID", "EDICAO_CAPA", "CODIGO_BARRAS", "ISBN",
                      "PRECO",      "LANCAMENTO",  "RECOLHIMENTO",  "TIPO_RECOLHIMENTO",
                      "REMESSA",    "ENCALHE",     "VENDA",         "PAGO",
                      "NOTA_ID",    "CE_ID",       "CAPA",          "OBSERVACAO"};
        // The computed fields end up in this order: ESTOQUE and PERDIDO, then REMESSA_BRUTO,
        // REMESSA_LIQUIDO, ENCALHE_BRUTO, ENCALHE_LIQUIDO, VENDA_BRUTO and VENDA_LIQUIDO, eight in
        // all.
        c.calculados = {{"ESTOQUE", FieldType::Integer}, {"PERDIDO", FieldType::Integer}};
        c.calculados += remessa + encalheVenda;
        // E.CODIGO, because PRODUTO, NOTA and CE joined here also have a CODIGO column.
        c.porCodigo = "E.CODIGO";
        lista.append(c);
    }

    // The order with the code and name of its product, customer and seller.
    {
        Consulta c = criar("cdsEncomenda", "ENCOMENDA",
                           QStringLiteral("SELECT O.ID, O.CODIGO, "
                                          "O.PRODUTO_ID, P.CODIGO PRODUTO_CODIGO, P.NOME PRODUTO_NOME, "
                                          "O.CLIENTE_ID, L.CODIGO CLIENTE_CODIGO, L.NOME CLIENTE_NOME, "
                                          "O.VENDEDOR_ID, V.CODIGO VENDEDOR_CODIGO, V.NOME VENDEDOR_NOME, "
                                          "O.CADASTRO, O.PEDIDO, O.ESTOQUE, O.ENTREGA, O.EMAIL, O.OBSERVACAO "
                                          "FROM ENCOMENDA O "
                                          "JOIN PRODUTO P ON P.ID = O.PRODUTO_ID "
                                          "JOIN CLIENTE L ON L.ID = O.CLIENTE_ID "
                                          "JOIN VENDEDOR V ON V.ID = O.VENDEDOR_ID "));
        // O.ESTOQUE is ENCOMENDA's own column and is written; the three joined code and name pairs
        // are not.
        c.escritas = {"ID",     "CODIGO",  "PRODUTO_ID", "CLIENTE_ID", "VENDEDOR_ID", "CADASTRO",
                      "PEDIDO", "ESTOQUE", "ENTREGA",    "EMAIL",      "OBSERVACAO"};
        // Qualified for the same reason as the product's: PRODUTO, CLIENTE and VENDEDOR each have
        // a CODIGO.
        c.porCodigo = "O.CODIGO";
        lista.append(c);
    }

    // The delivery-note item with its note's codes, the whole edition, the
    // edition's product and the product's five catalogue entries, so that
    // one line can create or update note, product and edition when saved.
    // EDICAO_ID is read as E.ID and written to NOTA_ITEM.
    {
        Consulta c = criar(
            "cdsNotaItem", "NOTA_ITEM",
            QStringLiteral(
                "SELECT I.ID, I.ITEM, I.REMESSA, "
                "I.NOTA_ID, N.CODIGO NOTA_CODIGO, N.CODIGOF NOTA_CODIGOF, "
                "E.ID EDICAO_ID, E.CODIGO EDICAO_CODIGO, E.CODIGOF EDICAO_CODIGOF, "
                "E.TITULO_CAPA, E.EDICAO_CAPA, E.CODIGO_BARRAS, E.ISBN, E.PRECO, "
                "E.LANCAMENTO, E.RECOLHIMENTO, E.TIPO_RECOLHIMENTO, E.CAPA, E.OBSERVACAO, "
                "P.ID PRODUTO_ID, P.CODIGO PRODUTO_CODIGO, P.CODIGOF PRODUTO_CODIGOF, "
                "P.NOME PRODUTO_NOME, P.DESCONTO, P.MINIMO, P.LOCALIZACAO, "
                "F.ID FORNECEDOR_ID, F.CODIGO FORNECEDOR_CODIGO, F.CODIGOF FORNECEDOR_CODIGOF, F.NOME FORNECEDOR_NOME, "
                "D.ID EDITORA_ID, D.CODIGO EDITORA_CODIGO, D.NOME EDITORA_NOME, "
                "U.ID AUTOR_ID, U.CODIGO AUTOR_CODIGO, U.NOME AUTOR_NOME, "
                "A.ID ASSUNTO_ID, A.CODIGO ASSUNTO_CODIGO, A.NOME ASSUNTO_NOME, "
                "G.ID GRUPO_ID, G.CODIGO GRUPO_CODIGO, G.NOME GRUPO_NOME "
                "FROM NOTA_ITEM I "
                "JOIN NOTA N ON N.ID = I.NOTA_ID "
                "JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                "JOIN EDITORA D ON D.ID = P.EDITORA_ID "
                "JOIN AUTOR U ON U.ID = P.AUTOR_ID "
                "JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
                "JOIN GRUPO G ON G.ID = P.GRUPO_ID "));
        // Only NOTA_ITEM's columns are listed. EDICAO_ID, read through E.ID, is the one written
        // column that arrives through a join, so the edition is fixed by the join on I.EDICAO_ID.
        c.escritas = {"ID", "ITEM", "REMESSA", "NOTA_ID", "EDICAO_ID"};
        // The statement reads REMESSA but no ENCALHE or VENDA, so only the remessa pair is
        // computed.
        c.calculados = remessa;
        // No porCodigo is set: the item has no CODIGO column of its own in this statement.
        lista.append(c);
    }

    // The movement with the code and name of its seller, customer and
    // history kind (and the kind's credit/debit mark), and its edition with
    // the edition's product. Only seller and kind are required, so every
    // join is an outer one. TOTAL is computed by the record set.
    {
        Consulta c = criar(
            "cdsMovimento", "MOVIMENTO",
            QStringLiteral("SELECT M.ID, "
                           "M.VENDEDOR_ID, V.CODIGO VENDEDOR_CODIGO, V.NOME VENDEDOR_NOME, "
                           "M.CLIENTE_ID, L.CODIGO CLIENTE_CODIGO, L.NOME CLIENTE_NOME, "
                           "P.ID PRODUTO_ID, P.CODIGO PRODUTO_CODIGO, P.CODIGOF PRODUTO_CODIGOF, P.NOME PRODUTO_NOME, "
                           "M.EDICAO_ID, E.CODIGO EDICAO_CODIGO, E.CODIGOF EDICAO_CODIGOF, "
                           "E.TITULO_CAPA, E.EDICAO_CAPA, "
                           "M.HISTORICO_ID, H.CODIGO HISTORICO_CODIGO, H.NOME HISTORICO_NOME, H.CREDITO_DEBITO, "
                           "M.COMPLEMENTO, M.QUANTIDADE, M.VALOR, M.DATA, M.HORA, M.USUARIO "
                           "FROM MOVIMENTO M "
                           "LEFT JOIN VENDEDOR V ON V.ID = M.VENDEDOR_ID "
                           "LEFT JOIN CLIENTE L ON L.ID = M.CLIENTE_ID "
                           "LEFT JOIN EDICAO E ON E.ID = M.EDICAO_ID "
                           "LEFT JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                           "LEFT JOIN HISTORICO H ON H.ID = M.HISTORICO_ID "));
        // PRODUTO_ID comes from P.ID through the edition and is not written. A movement with no
        // EDICAO_ID reads every product and edition column as NULL, and CREDITO_DEBITO is read
        // only.
        c.escritas = {"ID",         "VENDEDOR_ID", "CLIENTE_ID", "EDICAO_ID", "HISTORICO_ID", "COMPLEMENTO",
                      "QUANTIDADE", "VALOR",       "DATA",       "HORA",      "USUARIO"};
        // TOTAL sits between VALOR and DATA in the field order.
        c.calculados = {{"TOTAL", FieldType::Currency}};
        // No porCodigo is set: MOVIMENTO has no code column in this statement.
        lista.append(c);
    }

    // The return-call item with its header's codes, the whole edition, the
    // edition's product and the product's five catalogue entries. EDICAO_ID
    // is read as E.ID and written to CE_ITEM.
    {
        Consulta c = criar(
            "cdsCEItem", "CE_ITEM",
            QStringLiteral(
                "SELECT I.ID, I.ITEM, I.REMESSA, I.ENCALHE, I.VENDA, "
                "I.CE_ID, C.CODIGO CE_CODIGO, C.CODIGOF CE_CODIGOF, "
                "E.ID EDICAO_ID, E.CODIGO EDICAO_CODIGO, E.CODIGOF EDICAO_CODIGOF, "
                "E.TITULO_CAPA, E.EDICAO_CAPA, E.CODIGO_BARRAS, E.ISBN, E.PRECO, "
                "E.LANCAMENTO, E.RECOLHIMENTO, E.TIPO_RECOLHIMENTO, E.CAPA, E.OBSERVACAO, "
                "P.ID PRODUTO_ID, P.CODIGO PRODUTO_CODIGO, P.CODIGOF PRODUTO_CODIGOF, "
                "P.NOME PRODUTO_NOME, P.DESCONTO, P.LOCALIZACAO, "
                "F.ID FORNECEDOR_ID, F.CODIGO FORNECEDOR_CODIGO, F.CODIGOF FORNECEDOR_CODIGOF, F.NOME FORNECEDOR_NOME, "
                "D.ID EDITORA_ID, D.CODIGO EDITORA_CODIGO, D.NOME EDITORA_NOME, "
                "U.ID AUTOR_ID, U.CODIGO AUTOR_CODIGO, U.NOME AUTOR_NOME, "
                "A.ID ASSUNTO_ID, A.CODIGO ASSUNTO_CODIGO, A.NOME ASSUNTO_NOME, "
                "G.ID GRUPO_ID, G.CODIGO GRUPO_CODIGO, G.NOME GRUPO_NOME "
                "FROM CE_ITEM I "
                "JOIN CE C ON C.ID = I.CE_ID "
                "JOIN EDICAO E ON E.ID = I.EDICAO_ID "
                "JOIN PRODUTO P ON P.ID = E.PRODUTO_ID "
                "JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID "
                "JOIN EDITORA D ON D.ID = P.EDITORA_ID "
                "JOIN AUTOR U ON U.ID = P.AUTOR_ID "
                "JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID "
                "JOIN GRUPO G ON G.ID = P.GRUPO_ID "));
        // Compared with the note item, this statement also reads ENCALHE and VENDA but not MINIMO.
        // CE_ID and EDICAO_ID are the item's references, the latter read through E.ID.
        c.escritas = {"ID", "ITEM", "REMESSA", "ENCALHE", "VENDA", "CE_ID", "EDICAO_ID"};
        // ERRO is a computed text of 100 characters and comes first.
        c.calculados = {{"ERRO", FieldType::String, 100, true}};
        // The result is ERRO followed by REMESSA_BRUTO, REMESSA_LIQUIDO, ENCALHE_BRUTO,
        // ENCALHE_LIQUIDO, VENDA_BRUTO and VENDA_LIQUIDO, seven computed fields.
        c.calculados += remessa + encalheVenda;
        lista.append(c);
    }

    // Last in the list, a plain table like those of the first block.
    lista.append(tabela("cdsGenerico", "GENERICO"));
    return lista;
}

} // namespace

// Built on the first call and kept for the run; the language makes this initialization happen once
// even when the first calls run concurrently.
const QVector<Consulta> &consultas()
{
    static const QVector<Consulta> lista = montar();
    return lista;
}

// Linear search ignoring case, so "CDSPRODUTO" finds cdsProduto. The pointer refers into the
// static list and stays valid; an unknown name gives nullptr.
const Consulta *consulta(const QString &nome)
{
    for (const Consulta &c : consultas())
        if (nome.compare(QLatin1String(c.nome), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

namespace {

using Tipo = CriterioPesquisa::Tipo;

// The product's catalogues, by code; `juncoes` when the window's statement
// does not join them already (each joined only when one of its edits is
// filled, in this order).
QVector<CriterioPesquisa> catalogos(const char *fornecedor, const char *editora, const char *autor, const char *assunto,
                                    const char *grupo, bool juncoes)
{
    // With juncoes false every criterion gets an empty join text, for statements that already join
    // F, D, U, A and G.
    const auto j = [juncoes](const char *juncao) { return juncoes ? juncao : ""; };
    // Each catalogue filters by a range over its alias's CODIGO, with a parameter named like that
    // code's alias in the item and product statements.
    return {{Tipo::Faixa, fornecedor, "eFornecedor", "F.CODIGO", "FORNECEDOR_CODIGO",
             j("JOIN FORNECEDOR F ON F.ID = P.FORNECEDOR_ID ")},
            {Tipo::Faixa, editora, "eEditora", "D.CODIGO", "EDITORA_CODIGO", j("JOIN EDITORA D ON D.ID = P.EDITORA_ID ")},
            {Tipo::Faixa, autor, "eAutor", "U.CODIGO", "AUTOR_CODIGO", j("JOIN AUTOR U ON U.ID = P.AUTOR_ID ")},
            {Tipo::Faixa, assunto, "eAssunto", "A.CODIGO", "ASSUNTO_CODIGO", j("JOIN ASSUNTO A ON A.ID = P.ASSUNTO_ID ")},
            {Tipo::Faixa, grupo, "eGrupo", "G.CODIGO", "GRUPO_CODIGO", j("JOIN GRUPO G ON G.ID = P.GRUPO_ID ")}};
}

// The product's and the edition's codes and names, as the item and movement
// windows show them.
QVector<CriterioPesquisa> produtoEEdicao(const char *codigoEdicao, const char *tituloCapa)
{
    // Codes are ranges; names are a ready LIKE condition over P.NOME or E.TITULO_CAPA with the
    // parameter NOME or TITULO_CAPA.
    return {{Tipo::Faixa, "Código Produto", "eProdutoCodigo", "P.CODIGO", "PRODUTO_CODIGO"},
            {Tipo::Faixa, "Códigof Produto", "eProdutoCodigof", "P.CODIGOF", "PRODUTO_CODIGOF"},
            {Tipo::Nome, "&Nome Produto", "eProdutoNome", "P.NOME LIKE :NOME ", "NOME"},
            {Tipo::Faixa, codigoEdicao, "eEdicaoCodigo", "E.CODIGO", "EDICAO_CODIGO"},
            {Tipo::Faixa, "Códigof Edição", "eEdicaoCodigof", "E.CODIGOF", "EDICAO_CODIGOF"},
            {Tipo::Nome, tituloCapa, "eEdicaoTituloCapa", "E.TITULO_CAPA LIKE :TITULO_CAPA ", "TITULO_CAPA"}};
}

// The lines' document (note or return call), then what the lines refer to.
QVector<CriterioPesquisa> itens(const char *codigo, const char *codigof, const char *objeto, const char *objetof,
                                const char *coluna, const char *colunaf, const char *parametro, const char *parametrof)
{
    // The two document ranges come first, then the six product and edition criteria, then the five
    // catalogues: thirteen criteria in all.
    QVector<CriterioPesquisa> c = {{Tipo::Faixa, codigo, objeto, coluna, parametro},
                                   {Tipo::Faixa, codigof, objetof, colunaf, parametrof}};
    c += produtoEEdicao("Có&digo Edição", "Tít&ulo Capa");
    // No joins, because the note and return-call item statements already join all five catalogues
    // under these aliases.
    c += catalogos("Fo&rnecedor", "&Editora", "&Autor", "Assunto", "&Grupo", false);
    return c;
}

QHash<QString, QVector<CriterioPesquisa>> montarCriterios()
{
    QHash<QString, QVector<CriterioPesquisa>> t;
    // Three product criteria plus the five catalogues without joins, since cdsProduto's statement
    // joins all five.
    t.insert(QStringLiteral("fProduto"),
             QVector<CriterioPesquisa>{{Tipo::Faixa, "&Código Produto", "eCodigo", "P.CODIGO", "CODIGO"},
                                       {Tipo::Faixa, "Có&digof Produto", "eCodigof", "P.CODIGOF", "CODIGOF"},
                                       {Tipo::Nome, "No&me Produto", "eNome", "P.NOME LIKE :NOME ", "NOME"}}
                 + catalogos("For&necedor", "&Editora", "&Autor", "Ass&unto", "&Grupo", false));
    // Catalogues with joins, since cdsEdicao's statement reaches PRODUTO P but none of the
    // catalogues. The note and return-call ranges use N and C, which that statement left-joins.
    t.insert(QStringLiteral("fEdicao"),
             QVector<CriterioPesquisa>{
                 {Tipo::Faixa, "&Produto Código", "eProdutoCodigo", "P.CODIGO", "PRODUTO_CODIGO"},
                 {Tipo::Faixa, "Produto Códigof", "eProdutoCodigof", "P.CODIGOF", "PRODUTO_CODIGOF"},
                 {Tipo::Nome, "&Nome Produto", "eProdutoNome", "P.NOME LIKE :NOME ", "NOME"},
                 {Tipo::Faixa, "&Edição Código", "eEdicaoCodigo", "E.CODIGO", "EDICAO_CODIGO"},
                 {Tipo::Faixa, "Edição Códigof", "eEdicaoCodigof", "E.CODIGOF", "EDICAO_CODIGOF"},
                 {Tipo::Nome, "Título Capa", "eEdicaoTituloCapa", "E.TITULO_CAPA LIKE :TITULO_CAPA ", "TITULO_CAPA"}}
                 + catalogos("&Fornecedor", "E&ditora", "&Autor", "Ass&unto", "&Grupo", true)
                 + QVector<CriterioPesquisa>{{Tipo::Faixa, "N&ota", "eNota", "N.CODIGO", "NOTA_CODIGO"},
                                             {Tipo::Faixa, "C&hamada Encalhe", "eCE", "C.CODIGO", "CE_CODIGO"}});
    // The product and edition criteria of produtoEEdicao with other shortcut marks, plus seller,
    // customer and history. The catalogues come with their joins because cdsMovimento's statement
    // joins none; those joins are inner joins on P, so a filled catalogue edit keeps only
    // movements whose edition's product has a matching entry.
    t.insert(QStringLiteral("fMovimento"),
             QVector<CriterioPesquisa>{
                 {Tipo::Faixa, "&Código Produto", "eProdutoCodigo", "P.CODIGO", "PRODUTO_CODIGO"},
                 {Tipo::Faixa, "Códigof Produto", "eProdutoCodigof", "P.CODIGOF", "PRODUTO_CODIGOF"},
                 {Tipo::Nome, "&Nome Produto", "eProdutoNome", "P.NOME LIKE :NOME ", "NOME"},
                 {Tipo::Faixa, "Có&digo Edição", "eEdicaoCodigo", "E.CODIGO", "EDICAO_CODIGO"},
                 {Tipo::Faixa, "Códigof Edição", "eEdicaoCodigof", "E.CODIGOF", "EDICAO_CODIGOF"},
                 {Tipo::Nome, "Tít&ulo Capa", "eEdicaoTituloCapa", "E.TITULO_CAPA LIKE :TITULO_CAPA ", "TITULO_CAPA"},
                 {Tipo::Faixa, "&Vendedor", "eVendedor", "V.CODIGO", "VENDEDOR_CODIGO"},
                 {Tipo::Faixa, "Cliente", "eCliente", "L.CODIGO", "CLIENTE_CODIGO"},
                 {Tipo::Faixa, "&Histórico", "eHistorico", "H.CODIGO", "HISTORICO_CODIGO"}}
                 + catalogos("Fornecedor", "&Editora", "&Autor", "Assunto", "&Grupo", true));
    // Note items and return-call items share one layout through itens and differ only in labels,
    // edit names, the N or C alias and parameter names.
    t.insert(QStringLiteral("fNotaItem"), itens("&Código Nota", "Códigof Nota", "eNotaCodigo", "eNotaCodigof", "N.CODIGO",
                                                "N.CODIGOF", "NOTA_CODIGO", "NOTA_CODIGOF"));
    t.insert(QStringLiteral("fCEItem"), itens("&Código Chamada", "Códigof Chamada", "eCECodigo", "eCECodigof", "C.CODIGO",
                                              "C.CODIGOF", "CE_CODIGO", "CE_CODIGOF"));
    return t;
}

} // namespace

// The lookup is case-sensitive, unlike consulta's. A window without criteria, e.g. "fCliente",
// gets the shared empty list.
const QVector<CriterioPesquisa> &criteriosPesquisa(const QString &janela)
{
    static const QHash<QString, QVector<CriterioPesquisa>> tabela = montarCriterios();
    // Static, so the returned reference stays valid after the call.
    static const QVector<CriterioPesquisa> nenhum;
    const auto it = tabela.constFind(janela);
    return it == tabela.cend() ? nenhum : *it;
}
