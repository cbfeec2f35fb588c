/*
 * Checks the database schema that the program's scripts build and upgrade, on a Firebird test
 * database, by querying the RDB$ system tables and running real statements. The helper functions
 * in the anonymous namespace turn query results into lists of text lines, so whole snapshots of
 * structure, collations and data can be compared with QCOMPARE. The TstSchema slots share one
 * connection, opened in initTestCase, and QtTest runs them in declaration order. Later slots
 * depend on that order: failingScriptLeavesNothingBehind starts from the version that
 * upgradeRunsOnlyNewerScripts left behind. The last two slots each create and drop a database of
 * their own.
 */
#include "TestDb.h"

#include "data/DemoData.h"
#include "base/Currency.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/Statement.h"

#include <QSet>
#include <QTest>

using db::Connection;

namespace {

// The names and titles people search for: they compare and sort with the
// collation WIN_PTBR (case and accents ignored, "Álbum" among the A's).
const QList<QPair<QString, QString>> ColunasPtBr{
    {"ASSUNTO", "NOME"},    {"AUTOR", "NOME"},   {"EDITORA", "NOME"},  {"GRUPO", "NOME"},   {"HISTORICO", "NOME"},
    {"FORNECEDOR", "NOME"}, {"CLIENTE", "NOME"}, {"VENDEDOR", "NOME"}, {"PRODUTO", "NOME"}, {"EDICAO", "TITULO_CAPA"},
};

// Runs a query and gives one line per row, with the row's values joined by single spaces. Nulls
// become "<null>" and Currency values use their own toString. Every other value is converted to
// text and trimmed, so the padding that CHAR columns of the system tables carry does not enter the
// comparison.
QStringList linhas(Connection &c, const QString &sql, const QVariantMap &params = {})
{
    QStringList out;
    for (const auto &row : c.query(sql, params).rows) {
        QStringList campos;
        for (const QVariant &v : row) {
            // Nulls get a marker so that they stay distinct from empty strings, which would
            // otherwise print the same.
            if (v.isNull()) {
                campos << QStringLiteral("<null>");
            } else if (v.metaType().id() == qMetaTypeId<Currency>()) {
                campos << v.value<Currency>().toString();
            } else {
                if (!v.canConvert<QString>()) {
                    // qFail only marks the test as failed. The loop goes on and still appends the
                    // value's text.
                    QTest::qFail(v.metaType().name(), __FILE__, __LINE__); // a value that could hide a difference
                }
                campos << v.toString().trimmed();
            }
        }
        // Joining with a space means two different rows could in principle print the same. The
        // snapshots rely on column values not making that happen.
        out << campos.join(u' ');
    }
    return out;
}

// "TABELA.COLUNA COLACAO" of every column of the program's tables that has a
// collation other than its character set's own.
QStringList colacoes(Connection &c)
{
    // The collation id is taken from the column and then from its domain. An id of 0 is the
    // character set's default, so those columns are left out by the WHERE clause. The result is
    // ordered by the "TABELA.COLUNA" text.
    return linhas(
        c, QStringLiteral(
               "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), TRIM(CO.RDB$COLLATION_NAME) "
               "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
               "JOIN RDB$COLLATIONS CO ON CO.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
               " AND CO.RDB$COLLATION_ID = COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) "
               "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND COALESCE(RF.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) <> 0 "
               "ORDER BY 1"));
}

// Builds the list that colacoes should return when every searched column has WIN_PTBR.
QStringList colacoesEsperadas()
{
    QStringList out;
    for (const auto &[tabela, coluna] : ColunasPtBr) {
        out << tabela + u'.' + coluna + QStringLiteral(" WIN_PTBR");
    }
    // The sort matches the ORDER BY 1 of colacoes. Every entry is an upper-case ASCII name, so
    // both orders agree.
    out.sort();
    return out;
}

// Everything of the structure but the collations: columns with their
// position, type, size, character set, scale, NOT NULL and default;
// constraints (NOT NULL ones aside: their names are made up by the server,
// and the columns' NOT NULL stands for them); indexes with their columns and state; triggers with their
// kind, order and state; privileges.
QStringList estrutura(Connection &c)
{
    // Column facts come first, with the length taken from CHARACTER_LENGTH when it is set and from
    // FIELD_LENGTH otherwise. The default source is cast to VARCHAR so that it prints as text.
    QStringList out = linhas(
        c, QStringLiteral("SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), RF.RDB$FIELD_POSITION, "
                          "F.RDB$FIELD_TYPE, COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), F.RDB$CHARACTER_SET_ID, "
                          "F.RDB$FIELD_SCALE, COALESCE(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
                          "CAST(COALESCE(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) AS VARCHAR(200)) "
                          "FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                          "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                          "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    // Constraint lines are appended after all the column lines. Each kind of object keeps its own
    // ORDER BY, so the whole list is deterministic.
    out << linhas(
        c, QStringLiteral("SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$CONSTRAINT_TYPE), TRIM(C.RDB$RELATION_NAME), "
                          "TRIM(C.RDB$INDEX_NAME) FROM RDB$RELATION_CONSTRAINTS C JOIN RDB$RELATIONS R "
                          "ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 "
                          "AND C.RDB$CONSTRAINT_TYPE <> 'NOT NULL' ORDER BY 1"));
    // There is one line per index segment, ordered by index name and then by segment position. A
    // change in the column order of an index therefore shows up.
    out << linhas(
        c, QStringLiteral(
               "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), COALESCE(I.RDB$UNIQUE_FLAG, 0), "
               "COALESCE(I.RDB$INDEX_TYPE, 0), COALESCE(I.RDB$INDEX_INACTIVE, 0), TRIM(S.RDB$FIELD_NAME), "
               "S.RDB$FIELD_POSITION FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = I.RDB$INDEX_NAME "
               "WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1, 7"));
    // Triggers are listed with type, sequence and inactive flag.
    out << linhas(
        c, QStringLiteral(
               "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, RDB$TRIGGER_SEQUENCE, "
               "COALESCE(RDB$TRIGGER_INACTIVE, 0) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
    // Privileges on system objects are left out by their name prefixes, so only grants on the
    // program's own objects are compared.
    out << linhas(
        c, QStringLiteral("SELECT TRIM(RDB$USER), TRIM(RDB$PRIVILEGE), TRIM(RDB$RELATION_NAME), TRIM(RDB$FIELD_NAME), "
                          "RDB$GRANT_OPTION FROM RDB$USER_PRIVILEGES WHERE RDB$RELATION_NAME NOT STARTING WITH 'RDB$' "
                          "AND RDB$RELATION_NAME NOT STARTING WITH 'MON$' AND RDB$RELATION_NAME NOT STARTING WITH 'SEC$' "
                          "ORDER BY 1, 2, 3, 4"));
    return out;
}

// Every row of every table of the program, each value as text, in key order.
QStringList dados(Connection &c)
{
    // Views are excluded by RDB$VIEW_BLR IS NULL, so only stored rows are read.
    QStringList out;
    const QStringList tabelas = linhas(
        c, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                          "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    for (const QString &tabela : tabelas) {
        // Column names come in position order, so each row's values line up with the header line
        // written below.
        QStringList colunas = linhas(
            c,
            QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                           "ORDER BY RDB$FIELD_POSITION"),
            {{"T", tabela}});
        colunas.removeOne(QStringLiteral("VERSAO_BANCO_DADOS")); // moves with every upgrade
        // A header line per table makes a moved, added or dropped column show as a difference even
        // in an empty table.
        out << tabela + u' ' + colunas.join(u' ');
        // Rows are ordered by ID so that two snapshots of the same data list them in the same
        // order.
        out << linhas(c, QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(colunas.join(u','), tabela));
    }
    return out;
}

// The searches people make on these columns, on rows made for them in the
// subjects and editions of any database with the current structure:
// case and accents are ignored by =, LIKE, CONTAINING and STARTING WITH, the
// name index still serves a prefix, and ORDER BY puts accented words among
// their letters.
void verificarBuscas(Connection &c)
{
    // Codes for the test rows start one past the highest existing code, or at 1 in an empty table.
    // With a highest code of 40, the seven names get codes 41 to 47.
    const int primeiro = c.scalar(QStringLiteral("SELECT COALESCE(MAX(CODIGO), 0) + 1 FROM ASSUNTO")).toInt();
    const QStringList nomes{"Zoologia", "Álbum de Figurinhas", "Jardim e Horta", "Ação", "Banca", "acaso", "album"};
    for (int i = 0; i < nomes.size(); ++i) {
        c.execute(QStringLiteral("INSERT INTO ASSUNTO (CODIGO, NOME) VALUES (:C, :N)"),
                  {{"C", primeiro + i}, {"N", nomes[i]}});
    }
    // The CODIGO >= :DE filter limits every check to the seven rows inserted here, whatever the
    // table already held.
    const QVariantMap faixa{{"DE", primeiro}};
    const auto achados = [&](const QString &condicao) {
        QStringList r = linhas(c, QStringLiteral("SELECT NOME FROM ASSUNTO WHERE CODIGO >= :DE AND ") + condicao, faixa);
        r.sort();
        return r;
    };
    // Each pattern differs from the stored name only in case or accents, so a match shows that the
    // column's collation ignores both.
    QCOMPARE(achados(QStringLiteral("NOME LIKE '%jardim%'")), QStringList{"Jardim e Horta"});
    QCOMPARE(achados(QStringLiteral("NOME LIKE '%FIGURINHAS%'")), QStringList{"Álbum de Figurinhas"});
    QCOMPARE(achados(QStringLiteral("NOME CONTAINING 'acao'")), QStringList{"Ação"});
    QCOMPARE(achados(QStringLiteral("NOME STARTING WITH 'ALB'")), (QStringList{"album", "Álbum de Figurinhas"}));
    // With = only the exact word matches. "Álbum de Figurinhas" has more text and is not returned.
    QCOMPARE(achados(QStringLiteral("NOME = 'ALBUM'")), QStringList{"album"});
    // Only ORDER BY uses the server's collation, and the expected order puts the accented words
    // among their base letters.
    QCOMPARE(linhas(c, QStringLiteral("SELECT NOME FROM ASSUNTO WHERE CODIGO >= :DE ORDER BY NOME"), faixa),
             (QStringList{"Ação", "acaso", "album", "Álbum de Figurinhas", "Banca", "Jardim e Horta", "Zoologia"}));
    // A Statement is only prepared here, and its plan is read to check that a prefix search on the
    // name uses the name index.
    db::Statement prefixo(c, QStringLiteral("SELECT ID FROM ASSUNTO WHERE NOME STARTING WITH 'alb'"));
    QVERIFY2(prefixo.plan().contains(QStringLiteral("IN_ASSUNTO_NOME")), qPrintable(prefixo.plan()));
    db::Statement titulo(c, QStringLiteral("SELECT ID FROM EDICAO WHERE TITULO_CAPA STARTING WITH 'coracao'"));
    QVERIFY2(titulo.plan().contains(QStringLiteral("IN_EDICAO_TITULO_CAPA")), qPrintable(titulo.plan()));
    // The inserted rows are deleted so that the database ends as it started, which matters when
    // the caller compares data snapshots around this call.
    c.execute(QStringLiteral("DELETE FROM ASSUNTO WHERE CODIGO >= :DE"), faixa);
}

} // namespace

// Test class whose slots share one connection to a database made for the run. Because the slots
// run in declaration order, the versions and objects left by one slot are the starting point of
// the next.
class TstSchema : public QObject
{
    Q_OBJECT

    db::ConnectionParams m_params;
    // Opened in initTestCase and used by every slot except the last two, which make their own
    // databases.
    Connection m_conn;

    // Returns the first value of each row, trimmed, for queries on the system tables, whose names
    // come padded.
    QStringList column(const QString &sql)
    {
        QStringList out;
        for (const auto &row : m_conn.query(sql).rows) {
            out << row[0].toString().trimmed();
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        // createDatabase prepares the test database, and the connection is opened on it before any
        // slot runs.
        m_params = testdb::createDatabase(QStringLiteral("tst_schema"));
        m_conn.open(m_params);
    }

    // Drops the shared database after the last slot, including the tables and rows that the
    // upgrade slots added.
    void cleanupTestCase() { m_conn.dropDatabase(); }

    void splitScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // Blank lines between statements produce no empty statement.
        QTest::newRow("plain") << "CREATE TABLE A (X INTEGER);\n\nINSERT INTO A VALUES (1);"
                               << QStringList{"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"};
        // A semicolon inside a quoted literal, or in a line or block comment, must not split the
        // statement, and a doubled quote stays inside the literal.
        QTest::newRow("semicolon in literal and comments")
            << "INSERT INTO A VALUES ('a;b''c'); -- x; y\n/* z; */ SELECT 1 FROM B"
            << QStringList{"INSERT INTO A VALUES ('a;b''c')", "SELECT 1 FROM B"};
        // While the terminator is ^ the semicolons inside the trigger body are kept. The SET TERM
        // lines themselves are not returned as statements.
        QTest::newRow("terminator switch")
            << "SET TERM ^ ;\nCREATE TRIGGER T FOR A AS BEGIN X = 1; Y = 2; END^\nSET TERM ; ^\nCOMMIT_NOT;"
            << QStringList{"CREATE TRIGGER T FOR A AS BEGIN X = 1; Y = 2; END", "COMMIT_NOT"};
        // Text after the last terminator is still returned as a statement.
        QTest::newRow("last statement without terminator") << "SELECT 1;\nSELECT 2" << QStringList{"SELECT 1", "SELECT 2"};
    }
    void splitScript()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(db::splitScript(script), statements);
    }

    void recordsItsVersion()
    {
        // At least two scripts exist. The slots that rewrite the first two scripts need this.
        QVERIFY(db::latestSchemaVersion() >= 2);
        // A freshly created database records the latest version.
        QCOMPARE(db::schemaVersion(m_conn), db::latestSchemaVersion());
    }

    // Other parts of the program read these columns by position (exports,
    // listings, "SELECT *"), so the order is part of the contract.
    void tablesAndColumnsInOrder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("columns");
        const QString catalogue = QStringLiteral("ID CODIGO NOME");
        for (const char *t : {"ASSUNTO", "AUTOR", "EDITORA", "GRUPO"}) {
            QTest::newRow(t) << QString::fromLatin1(t) << catalogue;
        }
        QTest::newRow("HISTORICO") << "HISTORICO"
                                   << "ID CODIGO NOME CREDITO_DEBITO";
        QTest::newRow("FORNECEDOR")
            << "FORNECEDOR"
            << "ID CODIGO CODIGOF NOME CONTATO ENDERECO NUMERO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE ATIVO "
               "TIPO_ARQUIVO CADASTRO PAGAMENTO DESCONTO EMAIL SITE OBSERVACAO";
        QTest::newRow("CLIENTE")
            << "CLIENTE"
            << "ID CODIGO NOME ENDERECO NUMERO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE ATIVO NASCIMENTO "
               "CADASTRO PAGAMENTO LIMITE SALDO EMAIL SITE OBSERVACAO";
        QTest::newRow("VENDEDOR")
            << "VENDEDOR"
            << "ID CODIGO NOME ENDERECO NUMERO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE ATIVO NASCIMENTO "
               "CADASTRO PAGAMENTO COMISSAO EMAIL SITE OBSERVACAO";
        QTest::newRow("PRODUTO")
            << "PRODUTO"
            << "ID CODIGO CODIGOF NOME FORNECEDOR_ID EDITORA_ID AUTOR_ID ASSUNTO_ID GRUPO_ID CODIGO_BARRAS ISBN "
               "PRECO DESCONTO MINIMO LOCALIZACAO OBSERVACAO";
        QTest::newRow("EDICAO") << "EDICAO"
                                << "ID CODIGO CODIGOF TITULO_CAPA PRODUTO_ID EDICAO_CAPA CODIGO_BARRAS ISBN PRECO LANCAMENTO "
                                   "RECOLHIMENTO TIPO_RECOLHIMENTO REMESSA ENCALHE VENDA PAGO NOTA_ID CE_ID CAPA OBSERVACAO";
        QTest::newRow("NOTA") << "NOTA"
                              << "ID CODIGO CODIGOF EMISSAO ALTERACAO FECHADA USUARIO OBSERVACAO";
        QTest::newRow("NOTA_ITEM") << "NOTA_ITEM"
                                   << "ID ITEM REMESSA NOTA_ID EDICAO_ID";
        QTest::newRow("CE") << "CE"
                            << "ID CODIGO CODIGOF EMISSAO ALTERACAO VENCIMENTO FECHADA USUARIO OBSERVACAO";
        QTest::newRow("CE_ITEM") << "CE_ITEM"
                                 << "ID ITEM REMESSA ENCALHE VENDA CE_ID EDICAO_ID";
        QTest::newRow("ENCOMENDA")
            << "ENCOMENDA"
            << "ID CODIGO PRODUTO_ID CLIENTE_ID VENDEDOR_ID CADASTRO PEDIDO ESTOQUE ENTREGA EMAIL OBSERVACAO";
        QTest::newRow("MOVIMENTO")
            << "MOVIMENTO"
            << "ID VENDEDOR_ID CLIENTE_ID EDICAO_ID HISTORICO_ID COMPLEMENTO QUANTIDADE VALOR DATA HORA USUARIO";
        QTest::newRow("PESQUISA") << "PESQUISA"
                                  << "ID CODIGO NOME JANELA SQL";
        QTest::newRow("PERMISSAO") << "PERMISSAO"
                                   << "ID USUARIO PERMITE";
        QTest::newRow("CONFIGURAR")
            << "CONFIGURAR"
            << "ID NOME_BANCA CONTATO ENDERECO NUMERO COMPLEMENTO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE "
               "EMAIL SITE SERVIDOR_SMTP LOGIN SENHA PORTA SSL MENSAGEM1 MENSAGEM2 MENSAGEM3 MENSAGEM4 PASTA_BACKUP "
               "PASTA_DOCUMENTOS PASTA_CAPA FECHAR_NOTA FECHAR_CE DICAS EXPURGO VERSAO_BANCO_DADOS "
               "ETIQUETA_MARGEM_ESQUERDA ETIQUETA_MARGEM_DIREITA ETIQUETA_MARGEM_SUPERIOR ETIQUETA_MARGEM_INFERIOR "
               "ETIQUETA_LARGURA ETIQUETA_ALTURA ETIQUETA_ESPACO ETIQUETA_FONTE";
    }
    void tablesAndColumnsInOrder()
    {
        QFETCH(QString, table);
        QFETCH(QString, columns);
        // The table name is put straight into the SQL, and column() trims the padded field names
        // before they are joined.
        const QStringList actual = column(
            QStringLiteral(
                "SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = '%1' ORDER BY RDB$FIELD_POSITION")
                .arg(table));
        QCOMPARE(actual.join(u' '), columns);
    }

    void moneyIsExactWithFourDecimals()
    {
        const auto r = m_conn.query(QStringLiteral(
            "SELECT TRIM(RF.RDB$RELATION_NAME) || '.' || TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_SCALE, F.RDB$FIELD_TYPE "
            "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
            "WHERE RF.RDB$FIELD_NAME IN ('PRECO', 'DESCONTO', 'LIMITE', 'SALDO', 'COMISSAO', 'VALOR')"));
        // Eight columns with these names appear in the expected column lists: PRECO twice,
        // DESCONTO twice, LIMITE, SALDO, COMISSAO and VALOR. This requires at least that many
        // rows.
        QVERIFY(r.rows.size() >= 8);
        for (const auto &row : r.rows) {
            // Every column with one of these names must have field scale -4 and field type 16. The
            // failure message names the offending column.
            QVERIFY2(row[1].toInt() == -4 && row[2].toInt() == 16, qPrintable(row[0].toString()));
        }
    }

    // Maintenance maps each sequence to a table by its name; a stray one breaks it.
    void sequencesAreOnePerTable()
    {
        // Only real tables that have an ID column get a sequence, so views are excluded.
        const QStringList tables = column(
            QStringLiteral("SELECT RF.RDB$RELATION_NAME FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R "
                           "ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE RF.RDB$FIELD_NAME = 'ID' "
                           "AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"));
        // SEQ_POSICAO is the one sequence that belongs to no table.
        QSet<QString> expected{QStringLiteral("SEQ_POSICAO")};
        for (const QString &t : tables) {
            expected.insert(QStringLiteral("SEQ_") + t);
        }
        const QStringList sequences = column(
            QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        // The lists are compared as sets, so their order is ignored. Any missing or extra sequence
        // fails the test.
        QCOMPARE(QSet<QString>(sequences.begin(), sequences.end()), expected);
    }

    void constraintAndIndexNames()
    {
        // Every CODIGO is unique under a UK_ constraint.
        const QStringList withCode = column(
            QStringLiteral("SELECT RF.RDB$RELATION_NAME FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R "
                           "ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                           "WHERE RF.RDB$FIELD_NAME = 'CODIGO' AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
        // Fourteen tables carry CODIGO in the expected column lists, so this count guards against
        // the query finding nothing.
        QVERIFY(withCode.size() >= 14);
        for (const QString &t : withCode) {
            // This picks a UNIQUE constraint whose index covers CODIGO. If none exists the result
            // is null, the string is empty, and the startsWith check fails with the table's name.
            const QString uk =
                m_conn
                    .scalar(
                        QStringLiteral(
                            "SELECT FIRST 1 TRIM(C.RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                            "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                            "WHERE C.RDB$RELATION_NAME = :T AND C.RDB$CONSTRAINT_TYPE = 'UNIQUE' AND S.RDB$FIELD_NAME = 'CODIGO'"),
                        {{"T", t}})
                    .toString();
            QVERIFY2(uk.startsWith(QStringLiteral("UK_")), qPrintable(t));
        }
        // Constraint names carry their kind; other user indexes start with IN_.
        const auto constraints = m_conn.query(
            QStringLiteral("SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS C "
                           "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
                           "WHERE C.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') "
                           "AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
        // More than fifty constraints are expected, so an empty result cannot pass the loop
        // without checking anything.
        QVERIFY(constraints.rows.size() > 50);
        // The IN list of the query only admits these three kinds, so every row finds its prefix in
        // the hash.
        const QHash<QString, QString> prefix{{"PRIMARY KEY", "PK_"}, {"UNIQUE", "UK_"}, {"FOREIGN KEY", "FK_"}};
        for (const auto &row : constraints.rows) {
            QVERIFY2(row[0].toString().startsWith(prefix[row[1].toString()]), qPrintable(row[0].toString()));
        }
        // These are indexes that back no constraint, for example the name, bar code and date
        // indexes named in searchesUseIndexes_data.
        const QStringList plain = column(QStringLiteral(
            "SELECT I.RDB$INDEX_NAME FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0 AND NOT EXISTS "
            "(SELECT 1 FROM RDB$RELATION_CONSTRAINTS C WHERE C.RDB$INDEX_NAME = I.RDB$INDEX_NAME)"));
        QVERIFY(plain.size() > 20);
        for (const QString &i : plain) {
            QVERIFY2(i.startsWith(QStringLiteral("IN_")), qPrintable(i));
        }
    }

    // The searches of the windows need their indexes: a bar code and a code
    // range over editions are looked up through them, not by reading the table.
    void searchesUseIndexes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("index");
        QTest::newRow("bar code") << "SELECT ID FROM EDICAO WHERE CODIGO_BARRAS = '97712345678901234'"
                                  << "IN_EDICAO_CODIGO_BARRAS";
        QTest::newRow("name prefix") << "SELECT ID FROM PRODUTO WHERE NOME STARTING WITH 'Rev'"
                                     << "IN_PRODUTO_NOME";
        // A range on CODIGO is served by the index of the unique constraint, so no separate index
        // is needed.
        QTest::newRow("code range") << "SELECT ID FROM EDICAO WHERE CODIGO BETWEEN 10 AND 20"
                                    << "UK_EDICAO_CODIGO";
        // MAX(CODIGO) is expected to use a descending index instead of reading every edition.
        QTest::newRow("next code") << "SELECT MAX(CODIGO) FROM EDICAO"
                                   << "IN_EDICAO_CODIGO_DESC";
        QTest::newRow("movements of a day") << "SELECT ID FROM MOVIMENTO WHERE DATA = CURRENT_DATE"
                                            << "IN_MOVIMENTO_DATA";
    }
    void searchesUseIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        db::Statement st(m_conn, sql);
        // The test only checks that the plan text mentions the index. The plan is printed when it
        // does not.
        QVERIFY2(st.plan().contains(index), qPrintable(st.plan()));
    }

    // New databases have the collation from their first script.
    void searchedNamesIgnoreCaseAndAccents()
    {
        // The column collations are checked first, and then the searches that depend on them.
        QCOMPARE(colacoes(m_conn), colacoesEsperadas());
        verificarBuscas(m_conn);
    }

    void auditRecordsWhoChangedWhat()
    {
        // No ID or CODIGO is given, so the row's values come from the server's triggers. The row
        // is then found by its name.
        m_conn.execute(QStringLiteral("INSERT INTO ASSUNTO (NOME) VALUES ('Auditado')"));
        const int id = m_conn.scalar(QStringLiteral("SELECT ID FROM ASSUNTO WHERE NOME = 'Auditado'")).toInt();
        m_conn.execute(QStringLiteral("UPDATE ASSUNTO SET NOME = 'Auditado 2' WHERE ID = :ID"), {{"ID", id}});
        m_conn.execute(QStringLiteral("DELETE FROM ASSUNTO WHERE ID = :ID"), {{"ID", id}});
        const auto r = m_conn.query(
            QStringLiteral(
                "SELECT OPERACAO, USUARIO FROM AUDITORIA WHERE TABELA = 'ASSUNTO' AND REGISTRO_ID = :ID ORDER BY ID"),
            {{"ID", id}});
        QCOMPARE(r.rows.size(), 3);
        // The audit rows come in ID order, one per operation, so their operation letters joined
        // make "IUD".
        QCOMPARE(r.rows[0][0].toString() + r.rows[1][0].toString() + r.rows[2][0].toString(), QStringLiteral("IUD"));
        // The delete is recorded under SYSDBA, the user of the connection.
        QCOMPARE(r.rows[2][1].toString(), QStringLiteral("SYSDBA"));
    }

    void upgradeRunsOnlyNewerScripts()
    {
        const int latest = db::latestSchemaVersion();
        // The database is already at the latest version, so nothing runs.
        QCOMPARE(db::upgradeSchema(m_conn), 0);
        QVector<db::SchemaScript> scripts = db::schemaScripts();
        // An extra script, one version past the last, exercises the upgrade with a list supplied
        // by the caller.
        scripts.append({latest + 1, QStringLiteral("teste.sql"),
                        QStringLiteral("CREATE TABLE NOVA (ID INTEGER NOT NULL);\nALTER TABLE NOVA ADD X INTEGER;")});
        QStringList seen;
        // The callback receives the name of each script as it runs, and the return value counts
        // the scripts that ran.
        QCOMPARE(db::upgradeSchema(m_conn, scripts, [&](const QString &s) { seen << s; }), 1);
        QCOMPARE(seen, QStringList{"teste.sql"});
        QCOMPARE(db::schemaVersion(m_conn), latest + 1);
        // Running the same list again runs nothing, because the version recorded is now latest +
        // 1.
        QCOMPARE(db::upgradeSchema(m_conn, scripts), 0);

        // A failing script names itself and leaves the version where it was.
        scripts.append({latest + 2, QStringLiteral("ruim.sql"), QStringLiteral("CREATE TABLE NOVA (ID INTEGER);")});
        try {
            db::upgradeSchema(m_conn, scripts);
            QFAIL("a failing script passed");
        } catch (const db::DbError &e) {
            // The error message starts with the script's name and a colon.
            QVERIFY(e.message().startsWith(QStringLiteral("ruim.sql: ")));
        }
        // The table NOVA from the earlier script stays, and so does its version.
        QCOMPARE(db::schemaVersion(m_conn), latest + 1);
    }

    // A script is all or nothing: one that fails half-way leaves neither its
    // objects nor its data, the version stays, and the mended script then runs.
    void failingScriptLeavesNothingBehind()
    {
        // Read from the database, because the previous slot left it at latest + 1.
        const int antes = db::schemaVersion(m_conn);
        const QString banca = m_conn.scalar(QStringLiteral("SELECT NOME_BANCA FROM CONFIGURAR WHERE ID = 1")).toString();
        // The shared opening creates a table and an index and changes data. After a failure, all
        // three must be gone.
        const QString comeco = QStringLiteral("CREATE TABLE PARCIAL (ID INTEGER NOT NULL);\n"
                                              "CREATE INDEX IN_PARCIAL_ID ON PARCIAL (ID);\n"
                                              "UPDATE CONFIGURAR SET NOME_BANCA = 'Parcial' WHERE ID = 1;\n");
        const auto parcial = [&] {
            return m_conn.scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PARCIAL'"))
                .toInt();
        };
        QVector<db::SchemaScript> scripts{
            {antes + 1, QStringLiteral("parcial.sql"), comeco + QStringLiteral("ALTER TABLE NAO_EXISTE ADD X INTEGER;")}};
        // The last statement names a missing table, so the script fails after its first three
        // statements have run.
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::upgradeSchema(m_conn, scripts));
        QCOMPARE(parcial(), 0);
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT NOME_BANCA FROM CONFIGURAR WHERE ID = 1")).toString(), banca);
        QCOMPARE(db::schemaVersion(m_conn), antes);
        // No transaction may be left open after the failure.
        QVERIFY(!m_conn.inTransaction());

        // Only the last statement is changed, so the same version now runs whole.
        scripts[0].text = comeco + QStringLiteral("ALTER TABLE PARCIAL ADD X INTEGER;");
        QCOMPARE(db::upgradeSchema(m_conn, scripts), 1);
        QCOMPARE(parcial(), 1);
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT NOME_BANCA FROM CONFIGURAR WHERE ID = 1")).toString(),
                 QStringLiteral("Parcial"));
        QCOMPARE(db::schemaVersion(m_conn), antes + 1);
    }

    // A database made by the scripts of version 2, before the searched names
    // had the collation WIN_PTBR, and filled with the demonstration
    // newsstand: the upgrade gives those columns the collation and leaves
    // everything else as it was, every row and value, the indexes (active,
    // and used), the triggers and the privileges.
    void upgradeGivesOldNamesTheCollation()
    {
        // A separate database file is used, and any copy left by an earlier run is dropped first.
        const db::ConnectionParams p = testdb::params(QStringLiteral("tst_schema_antigo.fdb"));
        testdb::dropDatabase(p);
        Connection c;
        c.create(p);
        // The scripts as they were: the first one without the collation clauses.
        QVector<db::SchemaScript> antigos;
        // s is a copy, so removing the collation clauses does not change the scripts that the
        // other slots read.
        for (db::SchemaScript s : db::schemaScripts()) {
            if (s.version <= 2) {
                s.text.remove(QStringLiteral(" COLLATE WIN_PTBR"));
                antigos << s;
            }
        }
        // Both old scripts run, and afterwards no column has a collation of its own.
        QCOMPARE(db::upgradeSchema(c, antigos), 2);
        QCOMPARE(colacoes(c), QStringList());
        // Demo data fills the old database, so the upgrade runs on tens of thousands of rows.
        fillDemoData(c, 1);
        const QStringList estruturaAntes = estrutura(c);
        const QStringList dadosAntes = dados(c);
        QVERIFY(dadosAntes.size() > 30000);
        // Mixed-case product names must exist for the later UPPER check to prove anything.
        QVERIFY(c.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTO WHERE NOME <> UPPER(NOME)")).toInt() > 0);

        // The audit ID before the upgrade marks where the rows written by scripts 3 and 4 begin.
        const QVariantMap auditado{{"ID", c.scalar(QStringLiteral("SELECT MAX(ID) FROM AUDITORIA"))}};
        QVector<db::SchemaScript> colacao;
        for (const db::SchemaScript &s : db::schemaScripts()) {
            if (s.version <= 4) {
                colacao << s;
            }
        }
        // Of the scripts up to version 4, only 3 and 4 are newer, so two run.
        QCOMPARE(db::upgradeSchema(c, colacao), 2);

        // The audit trail tells of the version each script recorded, and of
        // nothing else: the copy of the names wrote no row there.
        QStringList versoes;
        // One "CONFIGURAR U" line is expected for each of versions 3 and 4.
        for (int v = 3; v <= 4; ++v) {
            versoes << QStringLiteral("CONFIGURAR U");
        }
        QCOMPARE(linhas(c, QStringLiteral("SELECT TABELA, OPERACAO FROM AUDITORIA WHERE ID > :ID ORDER BY ID"), auditado),
                 versoes);
        // Deleting these audit rows lets the data snapshot after the upgrade equal the one taken
        // before it.
        c.execute(QStringLiteral("DELETE FROM AUDITORIA WHERE ID > :ID"), auditado);

        QCOMPARE(db::schemaVersion(c), 4);
        QCOMPARE(colacoes(c), colacoesEsperadas());
        QCOMPARE(estrutura(c), estruturaAntes);
        QCOMPARE(dados(c), dadosAntes);
        // With IS DISTINCT FROM, a null counts as equal to itself. A count of 0 means every value
        // compares equal to its upper-case form under the new collation.
        for (const auto &[tabela, coluna] : ColunasPtBr) {
            QCOMPARE(
                c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS DISTINCT FROM UPPER(%2)").arg(tabela, coluna))
                    .toInt(),
                0);
        }
        verificarBuscas(c);

        // The triggers of the tables that changed still fill keys and codes,
        // audit, and keep the stock figures.
        const int auditoria = c.scalar(QStringLiteral("SELECT COUNT(*) FROM AUDITORIA")).toInt();
        // No ID or codes are given, so the triggers must fill them. The name is then looked up
        // without accents and in lower case.
        c.execute(QStringLiteral("INSERT INTO PRODUTO (NOME, FORNECEDOR_ID, EDITORA_ID, AUTOR_ID, ASSUNTO_ID, GRUPO_ID) "
                                 "VALUES ('Coleção Nova', 1, 1, 1, 1, 1)"));
        const auto produto = c.query(QStringLiteral("SELECT ID, CODIGO, CODIGOF FROM PRODUTO WHERE NOME = 'colecao nova'"))
                                 .rows;
        QCOMPARE(produto.size(), 1);
        // GEN_ID with an increment of 0 reads the sequence without advancing it, so the new ID
        // must be its current value.
        QCOMPARE(produto[0][0].toInt(), c.scalar(QStringLiteral("SELECT GEN_ID(SEQ_PRODUTO, 0) FROM RDB$DATABASE")).toInt());
        QCOMPARE(produto[0][1].toInt(), c.scalar(QStringLiteral("SELECT MAX(CODIGO) FROM PRODUTO")).toInt());
        // CODIGOF is expected to equal CODIGO.
        QCOMPARE(produto[0][2], produto[0][1]);
        c.execute(QStringLiteral("INSERT INTO EDICAO (TITULO_CAPA, PRODUTO_ID, EDICAO_CAPA, LANCAMENTO, RECOLHIMENTO) "
                                 "VALUES ('Coração', :P, '1', CURRENT_DATE, CURRENT_DATE)"),
                  {{"P", produto[0][0]}});
        // The title was stored as 'Coração' and is found as 'CORACAO'.
        const QVariant edicao = c.scalar(QStringLiteral("SELECT ID FROM EDICAO WHERE TITULO_CAPA = 'CORACAO'"));
        QVERIFY(!edicao.isNull());
        // A note item with REMESSA 7 is added to the first note, and the triggers must carry the 7
        // into the edition.
        c.execute(QStringLiteral("INSERT INTO NOTA_ITEM (REMESSA, NOTA_ID, EDICAO_ID) "
                                 "VALUES (7, (SELECT MIN(ID) FROM NOTA), :E)"),
                  {{"E", edicao}});
        QCOMPARE(c.scalar(QStringLiteral("SELECT REMESSA FROM EDICAO WHERE ID = :E"), {{"E", edicao}}).toInt(), 7);
        // The last four audit rows are the product insert, the edition insert, the edition update
        // caused by the note item, and the note item insert, in that order.
        QCOMPARE(linhas(c, QStringLiteral("SELECT TABELA, OPERACAO FROM AUDITORIA WHERE ID > "
                                          "(SELECT MAX(ID) - 4 FROM AUDITORIA) ORDER BY ID")),
                 (QStringList{"PRODUTO I", "EDICAO I", "EDICAO U", "NOTA_ITEM I"}));
        // Exactly four rows were added, so nothing else was audited.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM AUDITORIA")).toInt(), auditoria + 4);

        // The rest of the upgrade takes the key sequences from every user
        // (only the row numbers of the saved queries stay theirs) and moves
        // the SMTP password out of the configuration row every user reads.
        c.execute(QStringLiteral("UPDATE CONFIGURAR SET SENHA = 'c2VncmVkbw==' WHERE ID = 1"));
        // The password update is committed before the remaining scripts run.
        c.commit();
        // Every script after version 4 runs.
        QCOMPARE(db::upgradeSchema(c), db::latestSchemaVersion() - 4);
        // PUBLIC keeps a privilege on exactly one object of type 14, SEQ_POSICAO.
        QCOMPARE(linhas(c, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = 'PUBLIC' "
                                          "AND RDB$OBJECT_TYPE = 14")),
                 QStringList{QStringLiteral("SEQ_POSICAO")});
        // The value set above has left the configuration row and now sits in SENHA_SMTP.
        QVERIFY(c.scalar(QStringLiteral("SELECT SENHA FROM CONFIGURAR WHERE ID = 1")).isNull());
        QCOMPARE(c.scalar(QStringLiteral("SELECT SENHA FROM SENHA_SMTP")).toString(), QStringLiteral("c2VncmVkbw=="));
        c.dropDatabase();
    }

    // The first script makes the tables, the configuration row among them;
    // when a later one fails on a new database, an upgrade goes on from there
    // instead of making the tables again.
    void newDatabaseResumesAfterTheScriptThatFailed()
    {
        const db::ConnectionParams p = testdb::params(QStringLiteral("tst_schema_nova.fdb"));
        testdb::dropDatabase(p);
        Connection c;
        c.create(p);
        QVector<db::SchemaScript> scripts = db::schemaScripts();
        QVERIFY(scripts.size() >= 2);
        const QString dados = scripts[1].text;
        // This insert would succeed, but the statement after it fails, so the insert must be
        // rolled back with it.
        scripts[1].text = QStringLiteral("INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (1, 1, 'Revista');\n"
                                         "INSERT INTO NAO_EXISTE VALUES (1);");
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::upgradeSchema(c, scripts));
        // The first script was committed, so the version stays at that script's number.
        QCOMPARE(db::schemaVersion(c), scripts[0].version);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO")).toInt(), 0);

        scripts[1].text = dados;
        // The first script is not run again, so every other script runs once.
        QCOMPARE(db::upgradeSchema(c, scripts), scripts.size() - 1);
        QCOMPARE(db::schemaVersion(c), db::latestSchemaVersion());
        QCOMPARE(c.scalar(QStringLiteral("SELECT NOME FROM ASSUNTO WHERE ID = 1")).toString(), QStringLiteral("Revista"));
        c.dropDatabase();
    }
};

// main runs the slots with a non-GUI application object.
QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
