#include "TestDb.h"

#include "db/DbError.h"
#include "db/Schema.h"

#include <QSet>
#include <QTest>

using db::Connection;

class TstSchema : public QObject
{
    Q_OBJECT

    db::ConnectionParams m_params;
    Connection m_conn;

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
        m_params = testdb::createDatabase(QStringLiteral("tst_schema"));
        m_conn.open(m_params);
    }

    void cleanupTestCase()
    {
        m_conn.dropDatabase();
    }

    void splitScript_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("plain") << "CREATE TABLE A (X INTEGER);\n\nINSERT INTO A VALUES (1);"
                               << QStringList{"CREATE TABLE A (X INTEGER)", "INSERT INTO A VALUES (1)"};
        QTest::newRow("semicolon in literal and comments")
            << "INSERT INTO A VALUES ('a;b''c'); -- x; y\n/* z; */ SELECT 1 FROM B"
            << QStringList{"INSERT INTO A VALUES ('a;b''c')", "SELECT 1 FROM B"};
        QTest::newRow("terminator switch")
            << "SET TERM ^ ;\nCREATE TRIGGER T FOR A AS BEGIN X = 1; Y = 2; END^\nSET TERM ; ^\nCOMMIT_NOT;"
            << QStringList{"CREATE TRIGGER T FOR A AS BEGIN X = 1; Y = 2; END", "COMMIT_NOT"};
        QTest::newRow("last statement without terminator") << "SELECT 1;\nSELECT 2"
                                                           << QStringList{"SELECT 1", "SELECT 2"};
    }
    void splitScript()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(db::splitScript(script), statements);
    }

    void recordsItsVersion()
    {
        QVERIFY(db::latestSchemaVersion() >= 2);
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
        QTest::newRow("HISTORICO") << "HISTORICO" << "ID CODIGO NOME CREDITO_DEBITO";
        QTest::newRow("FORNECEDOR") << "FORNECEDOR"
            << "ID CODIGO CODIGOF NOME CONTATO ENDERECO NUMERO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE ATIVO "
               "TIPO_ARQUIVO CADASTRO PAGAMENTO DESCONTO EMAIL SITE OBSERVACAO";
        QTest::newRow("CLIENTE") << "CLIENTE"
            << "ID CODIGO NOME ENDERECO NUMERO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE ATIVO NASCIMENTO "
               "CADASTRO PAGAMENTO LIMITE SALDO EMAIL SITE OBSERVACAO";
        QTest::newRow("VENDEDOR") << "VENDEDOR"
            << "ID CODIGO NOME ENDERECO NUMERO BAIRRO CIDADE UF CEP FONE1 FONE2 FONE3 CNPJ IE ATIVO NASCIMENTO "
               "CADASTRO PAGAMENTO COMISSAO EMAIL SITE OBSERVACAO";
        QTest::newRow("PRODUTO") << "PRODUTO"
            << "ID CODIGO CODIGOF NOME FORNECEDOR_ID EDITORA_ID AUTOR_ID ASSUNTO_ID GRUPO_ID CODIGO_BARRAS ISBN "
               "PRECO DESCONTO MINIMO LOCALIZACAO OBSERVACAO";
        QTest::newRow("EDICAO") << "EDICAO"
            << "ID CODIGO CODIGOF TITULO_CAPA PRODUTO_ID EDICAO_CAPA CODIGO_BARRAS ISBN PRECO LANCAMENTO "
               "RECOLHIMENTO TIPO_RECOLHIMENTO REMESSA ENCALHE VENDA PAGO NOTA_ID CE_ID CAPA OBSERVACAO";
        QTest::newRow("NOTA") << "NOTA" << "ID CODIGO CODIGOF EMISSAO ALTERACAO FECHADA USUARIO OBSERVACAO";
        QTest::newRow("NOTA_ITEM") << "NOTA_ITEM" << "ID ITEM REMESSA NOTA_ID EDICAO_ID";
        QTest::newRow("CE") << "CE" << "ID CODIGO CODIGOF EMISSAO ALTERACAO VENCIMENTO FECHADA USUARIO OBSERVACAO";
        QTest::newRow("CE_ITEM") << "CE_ITEM" << "ID ITEM REMESSA ENCALHE VENDA CE_ID EDICAO_ID";
        QTest::newRow("ENCOMENDA") << "ENCOMENDA"
            << "ID CODIGO PRODUTO_ID CLIENTE_ID VENDEDOR_ID CADASTRO PEDIDO ESTOQUE ENTREGA EMAIL OBSERVACAO";
        QTest::newRow("MOVIMENTO") << "MOVIMENTO"
            << "ID VENDEDOR_ID CLIENTE_ID EDICAO_ID HISTORICO_ID COMPLEMENTO QUANTIDADE VALOR DATA HORA USUARIO";
        QTest::newRow("PESQUISA") << "PESQUISA" << "ID CODIGO NOME JANELA SQL";
        QTest::newRow("PERMISSAO") << "PERMISSAO" << "ID USUARIO PERMITE";
        QTest::newRow("CONFIGURAR") << "CONFIGURAR"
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
        const QStringList actual = column(QStringLiteral(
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
        QVERIFY(r.rows.size() >= 8);
        for (const auto &row : r.rows) {
            QVERIFY2(row[1].toInt() == -4 && row[2].toInt() == 16, qPrintable(row[0].toString()));
        }
    }

    // Maintenance maps each sequence to a table by its name; a stray one breaks it.
    void sequencesAreOnePerTable()
    {
        const QStringList tables = column(QStringLiteral(
            "SELECT RF.RDB$RELATION_NAME FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R "
            "ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME WHERE RF.RDB$FIELD_NAME = 'ID' "
            "AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0 AND R.RDB$VIEW_BLR IS NULL"));
        QSet<QString> expected{QStringLiteral("SEQ_POSICAO")};
        for (const QString &t : tables) {
            expected.insert(QStringLiteral("SEQ_") + t);
        }
        const QStringList sequences = column(QStringLiteral(
            "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
        QCOMPARE(QSet<QString>(sequences.begin(), sequences.end()), expected);
    }

    void constraintAndIndexNames()
    {
        // Every CODIGO is unique under a UK_ constraint.
        const QStringList withCode = column(QStringLiteral(
            "SELECT RF.RDB$RELATION_NAME FROM RDB$RELATION_FIELDS RF JOIN RDB$RELATIONS R "
            "ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
            "WHERE RF.RDB$FIELD_NAME = 'CODIGO' AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
        QVERIFY(withCode.size() >= 14);
        for (const QString &t : withCode) {
            const QString uk = m_conn.scalar(QStringLiteral(
                "SELECT FIRST 1 TRIM(C.RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS C "
                "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                "WHERE C.RDB$RELATION_NAME = :T AND C.RDB$CONSTRAINT_TYPE = 'UNIQUE' AND S.RDB$FIELD_NAME = 'CODIGO'"),
                {{"T", t}}).toString();
            QVERIFY2(uk.startsWith(QStringLiteral("UK_")), qPrintable(t));
        }
        // Constraint names carry their kind; other user indexes start with IN_.
        const auto constraints = m_conn.query(QStringLiteral(
            "SELECT TRIM(C.RDB$CONSTRAINT_NAME), TRIM(C.RDB$CONSTRAINT_TYPE) FROM RDB$RELATION_CONSTRAINTS C "
            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
            "WHERE C.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY', 'UNIQUE', 'FOREIGN KEY') "
            "AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"));
        QVERIFY(constraints.rows.size() > 50);
        const QHash<QString, QString> prefix{{"PRIMARY KEY", "PK_"}, {"UNIQUE", "UK_"}, {"FOREIGN KEY", "FK_"}};
        for (const auto &row : constraints.rows) {
            QVERIFY2(row[0].toString().startsWith(prefix[row[1].toString()]), qPrintable(row[0].toString()));
        }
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
        QTest::newRow("name prefix") << "SELECT ID FROM PRODUTO WHERE NOME STARTING WITH 'Rev'" << "IN_PRODUTO_NOME";
        QTest::newRow("code range") << "SELECT ID FROM EDICAO WHERE CODIGO BETWEEN 10 AND 20" << "UK_EDICAO_CODIGO";
        QTest::newRow("next code") << "SELECT MAX(CODIGO) FROM EDICAO" << "IN_EDICAO_CODIGO_DESC";
        QTest::newRow("movements of a day") << "SELECT ID FROM MOVIMENTO WHERE DATA = CURRENT_DATE"
                                            << "IN_MOVIMENTO_DATA";
    }
    void searchesUseIndexes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, index);
        db::Statement st(m_conn, sql);
        QVERIFY2(st.plan().contains(index), qPrintable(st.plan()));
    }

    void auditRecordsWhoChangedWhat()
    {
        m_conn.execute(QStringLiteral("INSERT INTO ASSUNTO (NOME) VALUES ('Auditado')"));
        const int id = m_conn.scalar(QStringLiteral("SELECT ID FROM ASSUNTO WHERE NOME = 'Auditado'")).toInt();
        m_conn.execute(QStringLiteral("UPDATE ASSUNTO SET NOME = 'Auditado 2' WHERE ID = :ID"), {{"ID", id}});
        m_conn.execute(QStringLiteral("DELETE FROM ASSUNTO WHERE ID = :ID"), {{"ID", id}});
        const auto r = m_conn.query(QStringLiteral(
            "SELECT OPERACAO, USUARIO FROM AUDITORIA WHERE TABELA = 'ASSUNTO' AND REGISTRO_ID = :ID ORDER BY ID"),
            {{"ID", id}});
        QCOMPARE(r.rows.size(), 3);
        QCOMPARE(r.rows[0][0].toString() + r.rows[1][0].toString() + r.rows[2][0].toString(), QStringLiteral("IUD"));
        QCOMPARE(r.rows[2][1].toString(), QStringLiteral("SYSDBA"));
    }

    void upgradeRunsOnlyNewerScripts()
    {
        const int latest = db::latestSchemaVersion();
        QCOMPARE(db::upgradeSchema(m_conn), 0);
        QVector<db::SchemaScript> scripts = db::schemaScripts();
        scripts.append({latest + 1, QStringLiteral("teste.sql"),
                        QStringLiteral("CREATE TABLE NOVA (ID INTEGER NOT NULL);\nALTER TABLE NOVA ADD X INTEGER;")});
        QStringList seen;
        QCOMPARE(db::upgradeSchema(m_conn, scripts, [&](const QString &s) { seen << s; }), 1);
        QCOMPARE(seen, QStringList{"teste.sql"});
        QCOMPARE(db::schemaVersion(m_conn), latest + 1);
        QCOMPARE(db::upgradeSchema(m_conn, scripts), 0);

        // A failing script names itself and leaves the version where it was.
        scripts.append({latest + 2, QStringLiteral("ruim.sql"), QStringLiteral("CREATE TABLE NOVA (ID INTEGER);")});
        try {
            db::upgradeSchema(m_conn, scripts);
            QFAIL("a failing script passed");
        } catch (const db::DbError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("ruim.sql: ")));
        }
        QCOMPARE(db::schemaVersion(m_conn), latest + 1);
    }

    // A script is all or nothing: one that fails half-way leaves neither its
    // objects nor its data, the version stays, and the mended script then runs.
    void failingScriptLeavesNothingBehind()
    {
        const int antes = db::schemaVersion(m_conn);
        const QString banca = m_conn.scalar(QStringLiteral("SELECT NOME_BANCA FROM CONFIGURAR WHERE ID = 1")).toString();
        const QString comeco = QStringLiteral(
            "CREATE TABLE PARCIAL (ID INTEGER NOT NULL);\n"
            "CREATE INDEX IN_PARCIAL_ID ON PARCIAL (ID);\n"
            "UPDATE CONFIGURAR SET NOME_BANCA = 'Parcial' WHERE ID = 1;\n");
        const auto parcial = [&] {
            return m_conn.scalar(QStringLiteral(
                "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'PARCIAL'")).toInt();
        };
        QVector<db::SchemaScript> scripts{
            {antes + 1, QStringLiteral("parcial.sql"), comeco + QStringLiteral("ALTER TABLE NAO_EXISTE ADD X INTEGER;")}};
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::upgradeSchema(m_conn, scripts));
        QCOMPARE(parcial(), 0);
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT NOME_BANCA FROM CONFIGURAR WHERE ID = 1")).toString(), banca);
        QCOMPARE(db::schemaVersion(m_conn), antes);
        QVERIFY(!m_conn.inTransaction());

        scripts[0].text = comeco + QStringLiteral("ALTER TABLE PARCIAL ADD X INTEGER;");
        QCOMPARE(db::upgradeSchema(m_conn, scripts), 1);
        QCOMPARE(parcial(), 1);
        QCOMPARE(m_conn.scalar(QStringLiteral("SELECT NOME_BANCA FROM CONFIGURAR WHERE ID = 1")).toString(),
                 QStringLiteral("Parcial"));
        QCOMPARE(db::schemaVersion(m_conn), antes + 1);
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
        scripts[1].text = QStringLiteral("INSERT INTO ASSUNTO (ID, CODIGO, NOME) VALUES (1, 1, 'Revista');\n"
                                         "INSERT INTO NAO_EXISTE VALUES (1);");
        QVERIFY_THROWS_EXCEPTION(db::DbError, db::upgradeSchema(c, scripts));
        QCOMPARE(db::schemaVersion(c), scripts[0].version);
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM ASSUNTO")).toInt(), 0);

        scripts[1].text = dados;
        QCOMPARE(db::upgradeSchema(c, scripts), scripts.size() - 1);
        QCOMPARE(db::schemaVersion(c), db::latestSchemaVersion());
        QCOMPARE(c.scalar(QStringLiteral("SELECT NOME FROM ASSUNTO WHERE ID = 1")).toString(), QStringLiteral("Revista"));
        c.dropDatabase();
    }
};

QTEST_GUILESS_MAIN(TstSchema)
#include "tst_schema.moc"
